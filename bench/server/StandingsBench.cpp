// Load generator for the standings pages of frothex-server on loopback: 64 keep-alive connections
// on libcurl's multi interface GET the page of a 100-row table, the same page naming its entity
// tag (a 304 without a body, what the pub's screen costs between results), the table's JSON, and
// the server's fixed "Not Found" text for scale, turn about; prints requests per second of each.
// Run by hand: build/bench/frothex_standings_bench [SECONDS_PER_ROUND]
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SqliteStore.h"

namespace {

constexpr int kConnections = 64;
constexpr int kRows = 100;
constexpr int kRounds = 4;
constexpr int kClientThreads = 4;
constexpr long kMaxRequests = 50'000'000;

struct Transfer {
    CURL* easy = nullptr;
    std::string reply;
    std::string headers;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Round {
    long requests = 0;
    long wrong = 0;
    double seconds = 0;
};

struct Target {
    const char* name;
    std::string url;
    std::string ifNoneMatch;  // empty: none
    long status;
    std::string bodyEnd;  // every reply's body must end so (empty: must be empty)
};

bool Right(const Target& target, CURLcode result, long status, const std::string& body) {
    if (result != CURLE_OK || status != target.status) return false;
    if (target.bodyEnd.empty()) return body.empty();
    return body.size() >= target.bodyEnd.size() &&
           body.compare(body.size() - target.bodyEnd.size(), target.bodyEnd.size(),
                        target.bodyEnd) == 0;
}

// Keeps the given number of GETs in flight for the given time; every reply is checked.
Round DriveOne(const Target& target, double seconds, int connections) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long{connections});
    const std::string header = "If-None-Match: " + target.ifNoneMatch;
    curl_slist* headers =
        target.ifNoneMatch.empty() ? nullptr : curl_slist_append(nullptr, header.c_str());
    std::vector<Transfer> transfers(connections);
    for (auto& t : transfers) {
        t.easy = curl_easy_init();
        curl_easy_setopt(t.easy, CURLOPT_URL, target.url.c_str());
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t.reply);
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, 30L);
        curl_multi_add_handle(multi, t.easy);
    }
    Round round;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    int running = connections;
    bool stopping = false;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            ++round.requests;
            if (!Right(target, msg->data.result, status, t->reply)) ++round.wrong;
            t->reply.clear();
            curl_multi_remove_handle(multi, t->easy);
            stopping = stopping || std::chrono::steady_clock::now() >= end ||
                       round.requests >= kMaxRequests;
            if (!stopping) {
                curl_multi_add_handle(multi, t->easy);
                ++running;
            }
        }
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& t : transfers)
        curl_easy_cleanup(t.easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return round;
}

// kConnections in all, spread over kClientThreads multi handles so that the client keeps up.
Round Drive(const Target& target, double seconds) {
    std::vector<Round> rounds(kClientThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClientThreads; ++i)
        threads.emplace_back(
            [&, i] { rounds[i] = DriveOne(target, seconds, kConnections / kClientThreads); });
    Round all;
    for (int i = 0; i < kClientThreads; ++i) {
        threads[i].join();
        all.requests += rounds[i].requests;
        all.wrong += rounds[i].wrong;
        all.seconds = std::max(all.seconds, rounds[i].seconds);
    }
    return all;
}

// The page's entity tag from one plain GET; empty when there was none.
std::string EntityTag(const std::string& url) {
    Transfer t;
    t.easy = curl_easy_init();
    curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t.reply);
    curl_easy_setopt(t.easy, CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(t.easy, CURLOPT_HEADERDATA, &t.headers);
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, 30L);
    const CURLcode rc = curl_easy_perform(t.easy);
    curl_easy_cleanup(t.easy);
    const std::size_t at = t.headers.find("ETag: ");
    if (rc != CURLE_OK || at == std::string::npos) return {};
    const std::size_t end = t.headers.find('\r', at);
    return t.headers.substr(at + 6, end - at - 6);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.5;
    char folder[] = "/tmp/frothex-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string db = std::string(folder) + "/server.sqlite3";

    std::int64_t tour = 0;
    {
        CSqliteStore store(db);
        tour = store.AddTournament("Bench Cup", std::time(nullptr) - 3600,
                                   std::time(nullptr) + 86400, 77);
        for (int i = 0; i < kRows; ++i) {
            // These players never log in; their rows only fill the table.
            store.AddAccount("p" + std::to_string(i), "-", "Player" + std::to_string(i));
            ResultClaim claim;
            claim.tournamentId = tour;
            claim.accountId = store.FindAccount("p" + std::to_string(i))->id;
            claim.score = static_cast<std::uint32_t>(1000 + (i / 2) * 37);  // pairs of ties
            claim.days = 0.01 * i;
            claim.log = "A10/A6FF/0/";
            store.KeepBest(claim);
        }
    }

    int out[2];
    if (pipe(out) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        execl(FROTHEX_SERVER_BINARY, FROTHEX_SERVER_BINARY, "--db", db.c_str(), "serve", "--listen",
              "127.0.0.1:0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
        line += c;
    const std::string prefix = "listening on ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        std::fprintf(stderr, "the server did not start: %s\n", line.c_str());
        return 1;
    }
    const std::string base =
        "http://" + line.substr(prefix.size(), line.size() - prefix.size() - 1);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string page = base + "/t/" + std::to_string(tour);
    const std::string tag = EntityTag(page);
    if (tag.empty()) {
        std::fprintf(stderr, "the table page has no entity tag\n");
        return 1;
    }
    const std::vector<Target> targets = {
        {"fixed text", base + "/fixed", "", 404, "Not Found"},
        {"/t/ID page", page, "", 200, "</html>\n"},
        {"/t/ID 304", page, tag, 304, ""},
        {"/api/tournaments/ID", base + "/api/tournaments/" + std::to_string(tour), "", 200, "]}\n"},
    };
    std::vector<Round> totals(targets.size());
    // Short rounds, turn about, so that other work on the machine weighs on all alike.
    for (int turn = 0; turn < kRounds; ++turn) {
        std::printf("round %d:", turn + 1);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const Round r = Drive(targets[i], seconds);
            std::printf(" %s %.0f req/s;", targets[i].name, r.requests / r.seconds);
            totals[i].requests += r.requests;
            totals[i].wrong += r.wrong;
            totals[i].seconds += r.seconds;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    long wrong = 0;
    std::printf("connections %d, table of %d rows:\n", kConnections, kRows);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double rate = totals[i].requests / totals[i].seconds;
        std::printf("  %-20s %9ld requests %8.0f req/s  %.2f of the fixed text\n", targets[i].name,
                    totals[i].requests, rate, rate / (totals[0].requests / totals[0].seconds));
        wrong += totals[i].wrong;
    }
    std::printf("wrong replies %ld\n", wrong);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    curl_global_cleanup();
    std::filesystem::remove_all(folder);
    return wrong == 0 ? 0 : 1;
}
