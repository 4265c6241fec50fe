// Load generator for frothex-server on loopback: 64 keep-alive connections on libcurl's multi
// interface post getTourTable for a table of 100 rows, then the same posts to a path the server
// answers with its fixed "Not Found" text, turn about; prints requests per second of both and
// their ratio. It does so on a SQLite file, on PostgreSQL with one server process and on
// PostgreSQL with two processes sharing the database (the connections split between them), and
// prints how the stores compare. The PostgreSQL server is one of our own in a temporary folder.
// Run by hand: build/bench/frothex_server_bench [SECONDS_PER_ROUND]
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
#include "PgCluster.h"
#include "PgStore.h"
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

// kConnections in all, spread over kClientThreads multi handles so that the client keeps up, and
// over the servers' base addresses.
Round Drive(const std::vector<std::string>& bases, const std::string& path, const std::string& body,
            const std::string& expectEnd, long expectStatus, double seconds) {
    std::vector<Round> rounds(kClientThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClientThreads; ++i)
        threads.emplace_back([&, i] {
            rounds[i] = DriveOne(bases[i % bases.size()] + path, body, expectEnd, expectStatus,
                                 seconds, kConnections / kClientThreads);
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

// The bench account and a tournament of kRows results; returns the tournament's id.
std::int64_t Fill(CStore& store) {
    store.AddAccount("bench", CLoginGate::HashPassword("pw"), "Bench");
    const std::int64_t tour =
        store.AddTournament("Bench Cup", std::time(nullptr) - 3600, std::time(nullptr) + 86400, 77);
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
    return tour;
}

struct Server {
    pid_t pid = -1;
    std::string base;  // http://HOST:PORT
};

Server StartServer(const std::string& db) {
    Server server;
    int out[2];
    if (pipe(out) != 0) return server;
    server.pid = fork();
    if (server.pid == 0) {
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
    close(out[0]);
    const std::string prefix = "listening on ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        std::fprintf(stderr, "the server did not start: %s\n", line.c_str());
        return server;
    }
    server.base = "http://" + line.substr(prefix.size(), line.size() - prefix.size() - 1);
    return server;
}

void StopServer(const Server& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
}

struct Figure {
    double table = 0;  // getTourTable requests per second
    double fixed = 0;  // fixed text requests per second
    long wrong = -1;   // -1: not measured
};

// kRounds rounds of both routes against the servers, each already past its first login.
Figure Measure(const char* name, const std::vector<std::string>& bases, std::int64_t tour,
               double seconds) {
    const std::string tableBody =
        "login=bench&pass=pw&cmd=getTourTable&tour=" + std::to_string(tour) + "&productid=7";
    // One request to each server first, alone, so that the login's Argon2id verification is not
    // measured.
    for (const std::string& base : bases) {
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
            std::fprintf(stderr, "%s: the first getTourTable failed: %s\n", name,
                         first.reply.c_str());
            return {};
        }
    }

    Round table, fixed;
    // Short rounds, turn about, so that other work on the machine weighs on both alike.
    for (int turn = 0; turn < kRounds; ++turn) {
        Round f = Drive(bases, "/fixed", tableBody, "Not Found", 404, seconds);
        Round t = Drive(bases, "/qorvel/qoGamePort.jsp", tableBody, "STATE=OK%", 200, seconds);
        std::printf("%s round %d: fixed text %.0f req/s, getTourTable (%d rows) %.0f req/s\n", name,
                    turn + 1, f.requests / f.seconds, kRows, t.requests / t.seconds);
        std::fflush(stdout);
        fixed.requests += f.requests;
        fixed.wrong += f.wrong;
        fixed.seconds += f.seconds;
        table.requests += t.requests;
        table.wrong += t.wrong;
        table.seconds += t.seconds;
    }
    Figure figure;
    figure.fixed = fixed.requests / fixed.seconds;
    figure.table = table.requests / table.seconds;
    figure.wrong = fixed.wrong + table.wrong;
    std::printf(
        "%s: connections %d; fixed text: %ld requests, %.0f req/s; getTourTable: %ld requests, "
        "%.0f req/s; wrong replies %ld; ratio getTourTable / fixed text: %.2f (target 0.50)\n",
        name, kConnections, fixed.requests, figure.fixed, table.requests, figure.table,
        figure.wrong, figure.table / figure.fixed);
    std::fflush(stdout);
    return figure;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.5;
    char folder[] = "/tmp/frothex-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    Figure sqlite, pgOne, pgTwo;
    {
        const std::string db = std::string(folder) + "/server.sqlite3";
        std::int64_t tour = 0;
        {
            CSqliteStore store(db);
            tour = Fill(store);
        }
        const Server server = StartServer(db);
        if (!server.base.empty()) sqlite = Measure("sqlite", {server.base}, tour, seconds);
        StopServer(server);
    }
    {
        CPgCluster cluster;
        if (!cluster.CreateDatabase("bench")) {
            std::fprintf(stderr, "PostgreSQL did not start: %s\n", cluster.Problem().c_str());
        } else {
            const std::string db = cluster.Uri("bench");
            std::int64_t tour = 0;
            {
                CPgStore store(db);
                tour = Fill(store);
            }
            const Server one = StartServer(db);
            if (!one.base.empty())
                pgOne = Measure("postgres, 1 process", {one.base}, tour, seconds);
            const Server two = StartServer(db);
            if (!one.base.empty() && !two.base.empty())
                pgTwo = Measure("postgres, 2 processes", {one.base, two.base}, tour, seconds);
            StopServer(two);
            StopServer(one);
        }
    }
    if (sqlite.wrong >= 0 && pgOne.wrong >= 0 && pgTwo.wrong >= 0)
        std::printf(
            "getTourTable req/s: sqlite %.0f, postgres 1 process %.0f, postgres 2 processes %.0f; "
            "postgres 1 process / sqlite %.2f, postgres 2 processes / sqlite %.2f, "
            "2 processes / 1 process %.2f\n",
            sqlite.table, pgOne.table, pgTwo.table, pgOne.table / sqlite.table,
            pgTwo.table / sqlite.table, pgTwo.table / pgOne.table);

    curl_global_cleanup();
    std::filesystem::remove_all(folder);
    const bool allRight = sqlite.wrong == 0 && pgOne.wrong == 0 && pgTwo.wrong == 0;
    return allRight ? 0 : 1;
}
