/*
 * Fills a SQLite store with tournaments, accounts and results, starts the server on it and lets
 * tests compare the pages it serves with the rows that went in. Rows() is the one table behind it
 * all: SetUp stores it, ExpectedRows formats it and Improve finds an account by its position
 * there. TableRows cuts the same text out of a page's HTML, so both sides compare as plain
 * strings. SetUp has to run before Get and Improve, which need its server and its store.
 */
#include "StandingsFixture.h"

#include <httplib.h>

#include <regex>

#include "store/TextRules.h"

namespace {

// The result is dereferenced unchecked, so pass only well-formed times.
std::int64_t At(const char* iso) {
    return *ParseIsoTime(iso);
}

}  // namespace

const std::vector<StandingRow>& StandingsTest::Rows() {
    // Ties: equal scores share a rank, the earlier result first; the next rank skips.
    static const std::vector<StandingRow> kRows = {
        {"Ann", 5000, 1.0, "1", "2026-01-02T00:00:00Z"},
        {"Tom & \"Jerry\"", 4000, 0.5, "2=", "2026-01-01T12:00:00Z"},
        {"O'Neil", 4000, 2.25, "2=", "2026-01-03T06:00:00Z"},
        {"Bea", 3000, 3.0, "4", "2026-01-04T00:00:00Z"},
        {"Cy", 2500, 4.0, "5", "2026-01-05T00:00:00Z"},
        {"Di", 2400, 5.0, "6", "2026-01-06T00:00:00Z"},
        {"Ed", 2300, 6.0, "7", "2026-01-07T00:00:00Z"},
        {"Flo", 2200, 7.0, "8", "2026-01-08T00:00:00Z"},
        {"Gus", 2100, 8.0, "9", "2026-01-09T00:00:00Z"},
        {"Hal", 2000, 9.0, "10=", "2026-01-10T00:00:00Z"},
        {"Ivy", 2000, 9.5, "10=", "2026-01-10T12:00:00Z"},
        {"Jo", 0, 10.0, "12", "2026-01-11T00:00:00Z"},
    };
    return kRows;
}

// Rows come out as "1|Ann|5000", the form TableRows gives. A limit above the table's size yields
// the whole table, and 0 yields nothing.
std::vector<std::string> StandingsTest::ExpectedRows(std::size_t limit) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < Rows().size() && i < limit; ++i)
        rows.push_back(Rows()[i].rank + "|" + Rows()[i].alias + "|" +
                       std::to_string(Rows()[i].score));
    return rows;
}

namespace {

// A browser writes back only the escapes it needs, so cells compare as the text they stand for.
std::string Unescaped(std::string text) {
    // The ampersand comes last: replaced first, "&amp;lt;" would turn into "&lt;" and then wrongly
    // into "<".
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& e : kEntities)
        text = std::regex_replace(text, std::regex(e.first), e.second);
    return text;
}

}  // namespace

std::vector<std::string> TableRows(const std::string& html) {
    // The three cells must follow the row tag with nothing between them and hold no tags of their
    // own; a row built otherwise is left out of the result.
    static const std::regex kRow(
        "<tr[^>]*><td class=\"rank\">([^<]*)</td><td class=\"alias\">([^<]*)</td>"
        "<td class=\"score\">([^<]*)</td>");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kRow);
         it != std::sregex_iterator(); ++it)
        rows.push_back(Unescaped((*it)[1].str() + "|" + (*it)[2].str() + "|" + (*it)[3].str()));
    return rows;
}

void StandingsTest::SetUp() {
    store_ = std::make_unique<CSqliteStore>(DbPath());
    const std::int64_t cup = store_->AddTournament(
        "Fish & \"Chips\" 'n' Ale", At("2026-01-01T00:00:00Z"), At("2034-03-20T00:00:00Z"), 11, 0);
    // Improve writes to tournament 1 by number, so the running cup must get that id.
    ASSERT_EQ(cup, 1);
    store_->AddTournament("Empty Cup", At("2026-06-01T00:00:00Z"), At("2034-08-18T00:00:00Z"), 12,
                          0);
    const std::int64_t old = store_->AddTournament("Old Cup", At("2020-01-01T00:00:00Z"),
                                                   At("2020-01-02T00:00:00Z"), 13, 0);
    store_->AddTournament("Summer Cup", At("2037-06-01T00:00:00Z"), At("2037-06-02T12:00:00Z"), 14,
                          0);
    std::int64_t account = 0;
    // The loop's count serves as the account id in the claim, so the store must number accounts
    // from 1 in the order of Rows().
    for (const StandingRow& r : Rows()) {
        ASSERT_EQ(store_->AddAccount("login" + std::to_string(++account), "no hash", r.alias),
                  StoreOutcome::kDone);
        ResultClaim claim{cup, account, r.score, r.days, "A11E/", 0, ""};
        ASSERT_EQ(store_->KeepBest(claim), StoreOutcome::kDone);
    }
    // Account 1 is Ann, the first row.
    ResultClaim late{old, 1, 900, 0.5, "A11E/", 0, ""};
    ASSERT_EQ(store_->KeepBest(late), StoreOutcome::kDone);
    StartServer();
}

WebAnswer StandingsTest::Get(const std::string& path, const std::string& ifNoneMatch) {
    httplib::Client client("127.0.0.1", server_->Port());
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    httplib::Headers headers;
    if (!ifNoneMatch.empty()) headers.emplace("If-None-Match", ifNoneMatch);
    auto res = client.Get(path.c_str(), headers);
    // Without a response the answer keeps status 0, which a test can check like any other status.
    if (!res) return {};
    return {res->status,
            res->body,
            res->get_header_value("Content-Type"),
            res->get_header_value("ETag"),
            res->get_header_value("Content-Security-Policy"),
            res->get_header_value("X-Content-Type-Options")};
}

// The account id is the row's index plus one: Bea, at index 3, is account 4. Rows() itself stays
// as it was, so ExpectedRows still gives the old score afterwards.
void StandingsTest::Improve(const std::string& alias, unsigned score, double days) {
    for (std::size_t i = 0; i < Rows().size(); ++i) {
        if (Rows()[i].alias != alias) continue;
        ResultClaim claim{1, static_cast<std::int64_t>(i + 1), score, days, "A11E/", 0, ""};
        ASSERT_EQ(store_->KeepBest(claim), StoreOutcome::kDone);
        return;
    }
    FAIL() << "no player " << alias;
}
