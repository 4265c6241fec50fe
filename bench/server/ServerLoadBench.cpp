// Load generator for frothex-server on loopback: 64 keep-alive connections on libcurl's multi
// interface post getTourTable for a table of 100 rows, then the same posts to a path the server
// answers with its fixed "Not Found" text, turn about; prints requests per second of both and
// their ratio. Run by hand: build/bench/frothex_server_bench [SECONDS_PER_ROUND]
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LoginGate.h"
#include "SqliteStore.h"

namespace {

constexpr int kConnections = 64;
constexpr int kRows = 100;
constexpr int kRounds = 4;
constexpr int kClientThreads = 4;

struct Transfer {
    CURL* easy = nullptr;
    std::string reply;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->reply.append(data, size * count);
    return size * count;
}

struct Round {
    long requests = 0;
    long wrong = 0;
    double seconds = 0;
};

// Keeps the given number of posts in flight for the given time; every reply is checked.
Round DriveOne(const std::string& url, const std::string& body, const std::string& expectEnd,
               long expectStatus, double seconds, int connections) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long{connections});
    std::vector<Transfer> transfers(connections);
    for (auto& t : transfers) {
        t.easy = curl_easy_init();
        curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, 30L);
        curl_multi_add_handle(multi, t.easy);
    }
    Round round;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    int running = connections;
    bool stopping = false;
    const long kMaxRequests = 50'000'000;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            const bool right = msg->data.result == CURLE_OK && status == expectStatus &&
                               t->reply.size() >= expectEnd.size() &&
                               t->reply.compare(t->reply.size() - expectEnd.size(),
                                                expectEnd.size(), expectEnd) == 0;
            ++round.requests;
            if (!right) ++round.wrong;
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
    return round;
}

// kConnections in all, spread over kClientThreads multi handles so that the client keeps up.
Round Drive(const std::string& url, const std::string& body, const std::string& expectEnd,
            long expectStatus, double seconds) {
    std::vector<Round> rounds(kClientThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClientThreads; ++i)
        threads.emplace_back([&, i] {
            rounds[i] = DriveOne(url, body, expectEnd, expectStatus, seconds,
                                 kConnections / kClientThreads);
        });
    Round all;
    for (int i = 0; i < kClientThreads; ++i) {
        threads[i].join();
        all.requests += rounds[i].requests;
        all.wrong += rounds[i].wrong;
        all.seconds = std::max(all.seconds, rounds[i].seconds);
    }
    return all;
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
        store.AddAccount("bench", CLoginGate::HashPassword("pw"), "Bench");
        tour = store.AddTournament("Bench Cup", std::time(nullptr) - 3600,
                                   std::time(nullptr) + 86400, 77);
        for (int i = 0; i < kRows; ++i) {
            // These players never log in; their rows only fill the table.
            store.AddAccount("p" + std::to_string(i), "-", "Player" + std::to_string(i));
            ResultClaim claim;
            claim.tournamentId = tour;
            claim.accountId = store.FindAccount("p" + std::to_string(i))->id;
            claim.score = static_cast<std::uint32_t>(1000 + i * 37);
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
    const std::string tableBody =
        "login=bench&pass=pw&cmd=getTourTable&tour=" + std::to_string(tour) + "&productid=7";
    // One request first, alone, so that the login's Argon2id verification is not measured.
    {
        Transfer first;
        first.easy = curl_easy_init();
        curl_easy_setopt(first.easy, CURLOPT_URL, (base + "/qorvel/qoGamePort.jsp").c_str());
        curl_easy_setopt(first.easy, CURLOPT_POSTFIELDS, tableBody.c_str());
        curl_easy_setopt(first.easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(first.easy, CURLOPT_WRITEDATA, &first);
        curl_easy_setopt(first.easy, CURLOPT_TIMEOUT, 30L);
        const CURLcode rc = curl_easy_perform(first.easy);
        curl_easy_cleanup(first.easy);
        if (rc != CURLE_OK || first.reply.find("STATE=OK%") == std::string::npos) {
            std::fprintf(stderr, "the first getTourTable failed: %s\n", first.reply.c_str());
            return 1;
        }
    }

    Round table, fixed;
    // Short rounds, turn about, so that other work on the machine weighs on both alike.
    for (int turn = 0; turn < kRounds; ++turn) {
        Round f = Drive(base + "/fixed", tableBody, "Not Found", 404, seconds);
        Round t = Drive(base + "/qorvel/qoGamePort.jsp", tableBody, "STATE=OK%", 200, seconds);
        std::fflush(stdout);
        std::printf("round %d: fixed text %.0f req/s, getTourTable (%d rows) %.0f req/s\n",
                    turn + 1, f.requests / f.seconds, kRows, t.requests / t.seconds);
        fixed.requests += f.requests;
        fixed.wrong += f.wrong;
        fixed.seconds += f.seconds;
        table.requests += t.requests;
        table.wrong += t.wrong;
        table.seconds += t.seconds;
    }
    const double fixedRate = fixed.requests / fixed.seconds;
    const double tableRate = table.requests / table.seconds;
    std::printf(
        "connections %d; fixed text: %ld requests, %.0f req/s; getTourTable: %ld requests, "
        "%.0f req/s; wrong replies %ld\n",
        kConnections, fixed.requests, fixedRate, table.requests, tableRate,
        fixed.wrong + table.wrong);
    std::printf("ratio getTourTable / fixed text: %.2f (target 0.50)\n", tableRate / fixedRate);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    curl_global_cleanup();
    std::filesystem::remove_all(folder);
    return fixed.wrong + table.wrong == 0 ? 0 : 1;
}
