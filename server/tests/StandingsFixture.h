#pragma once
// A store with four tournaments for the standings pages (running with twelve results and ties,
// running and empty, over with one result, not yet started) written straight into the file, and
// the real server on it, with a GET that may name an entity tag.

#include <memory>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "store/SqliteStore.h"

struct WebAnswer {
    int status = 0;  // 0: no answer
    std::string body;
    std::string contentType;
    std::string etag;
    std::string policy;   // Content-Security-Policy
    std::string nosniff;  // X-Content-Type-Options
};

// A row of the running tournament as stored, and as the pages must show it.
struct StandingRow {
    std::string alias;
    unsigned score;
    double days;
    std::string rank;    // as the page writes it, "2=" for a shared rank
    std::string played;  // the UTC second, as the JSON writes it
};

// Rank, alias and score of every row of a page's table, in the order the page has them, as text.
std::vector<std::string> TableRows(const std::string& html);

// The standings tests fill the store through CSqliteStore, so they run on the SQLite file.
class StandingsTest : public SqliteServerTest {
protected:
    void SetUp() override;

    WebAnswer Get(const std::string& path, const std::string& ifNoneMatch = "");
    // A better result for one of the running tournament's players, written while the server runs.
    void Improve(const std::string& alias, unsigned score, double days);

    static const std::vector<StandingRow>& Rows();
    static std::vector<std::string> ExpectedRows(std::size_t limit);

    std::unique_ptr<CSqliteStore> store_;
};
