// Load generator for the standings pages of frothex-server on loopback: 64 keep-alive connections
// on libcurl's multi interface GET the page of a 100-row table, the same page naming its entity
// tag (a 304 without a body, what the pub's screen costs between results), the table's JSON, and
// the server's fixed "Not Found" text for scale, turn about; prints requests per second of each.
// Run by hand: build/bench/frothex_standings_bench [SECONDS_PER_ROUND] [ROWS]
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LoadDriver.h"
#include "ServerProcess.h"
#include "store/SqliteStore.h"

namespace {

constexpr int kConnections = 64;
constexpr int kRounds = 4;
constexpr int kClientThreads = 4;

// The page's entity tag from one plain GET; empty when there was none.
std::string EntityTag(const std::string& url) {
    std::string reply, headers;
    if (!FetchOnce(url, "", reply, &headers)) return {};
    const std::size_t at = headers.find("ETag: ");
    if (at == std::string::npos) return {};
    const std::size_t end = headers.find('\r', at);
    return headers.substr(at + 6, end - at - 6);
}

struct Measured {
    const char* name;
    LoadTarget target;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.5;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100;
    char folder[] = "/tmp/frothex-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string db = std::string(folder) + "/server.sqlite3";

    std::int64_t tour = 0;
    {
        CSqliteStore store(db);
        tour = AddBenchTable(store, rows, 2);  // pairs of ties
    }

    CServerProcess server(db, std::string(folder) + "/server.err");
    const std::string base = BaseUrl(server);
    if (base.empty()) return 1;

    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string page = base + "/t/" + std::to_string(tour);
    const std::string tag = EntityTag(page);
    if (tag.empty()) {
        std::fprintf(stderr, "the table page has no entity tag\n");
        return 1;
    }
    const std::vector<Measured> measured = {
        {"fixed text", {base + "/fixed", "", "", 404, "Not Found"}},
        {"/t/ID page", {page, "", "", 200, "</html>\n"}},
        {"/t/ID 304", {page, "", tag, 304, ""}},
        {"/api/tournaments/ID",
         {base + "/api/tournaments/" + std::to_string(tour), "", "", 200, "]}\n"}},
    };
    std::vector<LoadRound> totals(measured.size());
    // Short rounds, turn about, so that other work on the machine weighs on all alike.
    for (int turn = 0; turn < kRounds; ++turn) {
        std::printf("round %d:", turn + 1);
        for (std::size_t i = 0; i < measured.size(); ++i) {
            const LoadRound r = Drive({measured[i].target}, seconds, kConnections, kClientThreads);
            std::printf(" %s %.0f req/s;", measured[i].name, r.PerSecond());
            totals[i].Append(r);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    long wrong = 0;
    std::printf("connections %d, table of %d rows:\n", kConnections, rows);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const double rate = totals[i].PerSecond();
        std::printf("  %-20s %9ld requests %8.0f req/s  %.2f of the fixed text\n", measured[i].name,
                    totals[i].requests, rate, rate / totals[0].PerSecond());
        wrong += totals[i].wrong;
    }
    std::printf("wrong replies %ld\n", wrong);

    server.Stop();
    curl_global_cleanup();
    std::filesystem::remove_all(folder);
    return wrong == 0 ? 0 : 1;
}
