// Load generator for frothex-server on loopback: 64 keep-alive connections on libcurl's multi
// interface post getTourTable for a table of 100 rows, then the same posts to a path the server
// answers with its fixed "Not Found" text, turn about; prints requests per second of both and
// their ratio. It does so on a SQLite file, on PostgreSQL with one server process and on
// PostgreSQL with two processes sharing the database (the connections split between them), and
// prints how the stores compare. The PostgreSQL server is one of our own in a temporary folder.
// Run by hand: build/bench/frothex_server_bench [SECONDS_PER_ROUND]
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LoadDriver.h"
#include "PgCluster.h"
#include "ServerProcess.h"
#include "port/LoginGate.h"
#include "store/PgStore.h"
#include "store/SqliteStore.h"

namespace {

constexpr int kConnections = 64;
constexpr int kRows = 100;
constexpr int kRounds = 4;
constexpr int kClientThreads = 4;
constexpr const char* kPortPath = "/qorvel/qoGamePort.jsp";

// The bench account and a tournament of kRows results; returns the tournament's id.
std::int64_t Fill(CStore& store) {
    store.AddAccount("bench", CLoginGate::HashPassword("pw"), "Bench");
    return AddBenchTable(store, kRows, 1);
}

struct Figure {
    double table = 0;  // getTourTable requests per second
    double fixed = 0;  // fixed text requests per second
    long wrong = -1;   // -1: not measured
};

// kRounds rounds of both routes against the servers, each already past its first login.
Figure Measure(const char* name, const std::vector<std::string>& bases, std::int64_t tour,
               double seconds, double target) {
    const std::string tableBody =
        "login=bench&pass=pw&cmd=getTourTable&tour=" + std::to_string(tour) + "&productid=7";
    // One request to each server first, alone, so that the login's Argon2id verification is not
    // measured.
    for (const std::string& base : bases) {
        std::string reply;
        if (!FetchOnce(base + kPortPath, tableBody, reply) ||
            reply.find("STATE=OK%") == std::string::npos) {
            std::fprintf(stderr, "%s: the first getTourTable failed: %s\n", name, reply.c_str());
            return {};
        }
    }
    // Each client thread on the servers in turn.
    auto targets = [&](const std::string& path, long status, const std::string& bodyEnd) {
        std::vector<LoadTarget> all;
        for (const std::string& base : bases)
            all.push_back({base + path, tableBody, "", status, bodyEnd});
        return all;
    };
    const std::vector<LoadTarget> fixedTargets = targets("/fixed", 404, "Not Found");
    const std::vector<LoadTarget> tableTargets = targets(kPortPath, 200, "STATE=OK%");

    LoadRound table, fixed;
    // Short rounds, turn about, so that other work on the machine weighs on both alike.
    for (int turn = 0; turn < kRounds; ++turn) {
        const LoadRound f = Drive(fixedTargets, seconds, kConnections, kClientThreads);
        const LoadRound t = Drive(tableTargets, seconds, kConnections, kClientThreads);
        std::printf("%s round %d: fixed text %.0f req/s, getTourTable (%d rows) %.0f req/s\n", name,
                    turn + 1, f.PerSecond(), kRows, t.PerSecond());
        std::fflush(stdout);
        fixed.Append(f);
        table.Append(t);
    }
    Figure figure;
    figure.fixed = fixed.PerSecond();
    figure.table = table.PerSecond();
    figure.wrong = fixed.wrong + table.wrong;
    std::printf(
        "%s: connections %d; fixed text: %ld requests, %.0f req/s; getTourTable: %ld requests, "
        "%.0f req/s; wrong replies %ld; ratio getTourTable / fixed text: %.2f (target %.2f)\n",
        name, kConnections, fixed.requests, figure.fixed, table.requests, figure.table,
        figure.wrong, figure.table / figure.fixed, target);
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
        const CServerProcess server(db, std::string(folder) + "/sqlite.err");
        const std::string base = BaseUrl(server);
        if (!base.empty()) sqlite = Measure("sqlite", {base}, tour, seconds, 0.80);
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
            const CServerProcess one(db, std::string(folder) + "/one.err");
            const std::string oneBase = BaseUrl(one);
            if (!oneBase.empty())
                pgOne = Measure("postgres, 1 process", {oneBase}, tour, seconds, 0.60);
            const CServerProcess two(db, std::string(folder) + "/two.err");
            const std::string twoBase = BaseUrl(two);
            if (!oneBase.empty() && !twoBase.empty())
                pgTwo = Measure("postgres, 2 processes", {oneBase, twoBase}, tour, seconds, 0.60);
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
