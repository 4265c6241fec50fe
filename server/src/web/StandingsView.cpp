/*
 * Answers requests for the list, a table, the screen and the JSON by checking the address's text,
 * then taking a kept reply or making a new one. Table requests parse the id and counts, build a
 * key and hand CachedTable a function that renders a snapshot, called when no kept entry fits the
 * store's version and the tournament's state. The list is read from the store at each request, and
 * its reply is made again when it differs. A find request reads the rows each time. cacheMutex_
 * guards the kept replies and is not held while the store is read or a page is rendered.
 */
#include "web/StandingsView.h"

#include <algorithm>

#include "store/Latin1Text.h"
#include "web/StandingsHtml.h"
#include "web/StandingsJson.h"
#include "web/TourState.h"
#include "web/WebText.h"

namespace {

const char* const kHtml = "text/html; charset=utf-8";
const char* const kJson = "application/json; charset=utf-8";
// Counts entries over all tournaments, screens and JSON slices included; CachedTable empties the
// whole map on reaching it.
constexpr std::size_t kMaxCachedPages = 3000;

// Only digits, as the list's links write them; "007" or "1x" name no tournament.
bool ParseId(const std::string& text, std::int64_t& id) {
    // Eighteen digits stay below 10^18, so std::stoll can't overflow and throw. With no leading
    // zero each id has one spelling, which lets callers put the text itself in a cache key.
    if (text.empty() || text.size() > 18 || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    id = std::stoll(text);
    return true;
}

// A count as a query writes it: digits, no leading zero, at most max.
bool ParseCount(const std::string& text, std::size_t max, std::size_t& value) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const unsigned long long n = std::stoull(text);
    if (n > max) return false;
    value = static_cast<std::size_t>(n);
    return true;
}

WebReply Reply(int status, const char* type, std::string body) {
    WebReply reply;
    reply.status = status;
    reply.contentType = type;
    // The tag must be taken before the next line moves body away.
    reply.etag = ContentTag(body);
    reply.body = std::make_shared<const CWebBody>(std::move(body));
    return reply;
}

WebReply NotFound(bool json) {
    if (json) return Reply(404, kJson, JsonError("no such tournament"));
    return Reply(404, kHtml,
                 MissingHtml("No such tournament", "There is no tournament at this address.", "/",
                             "All tournaments"));
}

WebReply NoSuchPage(std::int64_t id, const std::string& why) {
    return Reply(
        404, kHtml,
        MissingHtml("No such page", why, "/t/" + std::to_string(id), "The table's first page"));
}

std::size_t PageCount(std::size_t rows) {
    // Rounds up, and an empty table still has one page: 0 rows give 1, 100 give 1, 101 give 2.
    return std::max<std::size_t>(1, (rows + kTablePageRows - 1) / kTablePageRows);
}

// The row of the player named so (letters in either case, accents written apart or not) as the
// table shows the name, else of the first whose name holds the text; rows.size() when none does.
std::size_t FindRow(const std::vector<ResultRecord>& rows, const std::string& asked) {
    const std::string wanted = AliasKey(asked);
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const ResultRecord& row : rows)
        names.push_back(AliasKey(AsTheGameShows(row.alias)));
    // A full pass for the exact name comes first, so a player lower down wins over a partial match
    // above: with Joanna over Ann, asking for ann finds Ann.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return i;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].find(wanted) != std::string::npos) return i;
    return rows.size();
}

// Running tournaments first (the one ending soonest on top), then those closing, then those still
// to come, then the ones that are over, the latest first.
std::vector<TournamentRecord> ListOrder(std::vector<TournamentRecord> list, std::int64_t now) {
    std::stable_sort(list.begin(), list.end(),
                     [now](const TournamentRecord& a, const TournamentRecord& b) {
                         // now is one captured value, so a tournament has the same state in every
                         // comparison; a clock read here could break the ordering the sort needs.
                         const int sa = StateOf(a, now);
                         const int sb = StateOf(b, now);
                         // Indexed by state: running (1) sorts at 0, closing (3) at 1, not started
                         // (0) at 2, over (2) at 3.
                         static const int kOrder[] = {2, 0, 3, 1};
                         if (sa != sb) return kOrder[sa] < kOrder[sb];
                         if (sa == kRunning) return a.end < b.end;
                         if (sa == kNotStarted) return a.start < b.start;
                         return a.end > b.end;
                     });
    return list;
}

// Everything of a tournament that its line in the list shows.
bool SameList(const std::vector<TournamentRecord>& a, const std::vector<TournamentRecord>& b) {
    // With both ends given, lists of different lengths compare unequal instead of reading past the
    // shorter.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TournamentRecord& x, const TournamentRecord& y) {
                          return x.id == y.id && x.title == y.title && x.start == y.start &&
                                 x.end == y.end && x.grace == y.grace && x.players == y.players;
                      });
}

}  // namespace

WebReply CStandingsView::IndexPage(std::int64_t now) {
    return CachedListReply(Kind::kPage, now);
}

WebReply CStandingsView::TournamentsJson(std::int64_t now) {
    return CachedListReply(Kind::kJson, now);
}

WebReply CStandingsView::CachedListReply(Kind kind, std::int64_t now) {
    const std::vector<TournamentRecord> list = ListOrder(store_.Tournaments(std::nullopt), now);
    std::vector<int> states;
    states.reserve(list.size());
    for (const TournamentRecord& t : list)
        states.push_back(StateOf(t, now));
    CachedList& cached = kind == Kind::kJson ? listJson_ : indexPage_;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // Without the body test, an empty list would match the entry not yet filled and return a
        // null body. States are compared too, since time alone moves them while the list stays
        // equal.
        if (cached.reply.body && cached.states == states && SameList(cached.list, list))
            return cached.reply;
    }
    CachedList made;
    made.reply = kind == Kind::kJson ? Reply(200, kJson, ListJson(list, states))
                                     : Reply(200, kHtml, ListHtml(list, states));
    made.list = list;
    made.states = std::move(states);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    cached = std::move(made);
    return cached.reply;
}

WebReply CStandingsView::TablePage(const std::string& idText, const TableAsk& ask,
                                   std::int64_t now) {
    std::int64_t id = 0;
    if (!ParseId(idText, id)) return NotFound(false);
    // A find wins over a page number given with it, which is then not even checked.
    if (!ask.find.empty()) return FindReply(id, ask.find, now);
    std::size_t page = 1;
    if (!ask.page.empty() && (!ParseCount(ask.page, 1000000000, page) || page == 0))
        return NoSuchPage(id, "Pages are numbered 1, 2, 3 and on; \"" + ask.page + "\" is none.");
    // Built from the parsed number, so no page and page 1 share an entry: "page:5:1" for
    // tournament 5.
    const std::string key = "page:" + idText + ":" + std::to_string(page);
    return CachedTable(Kind::kPage, key, id, now, [id, page](const TableSnapshot& table) {
        const std::size_t pages = PageCount(table.rows.size());
        // The row count is known only from the snapshot, so the check sits in here: 250 rows make
        // 3 pages, and page 4 gets a 404.
        if (page > pages)
            return NoSuchPage(id, "This table has " + std::to_string(pages) +
                                      (pages == 1 ? " page." : " pages."));
        TablePageParts parts{table.shown, table.rows, table.ranks, table.state, page, pages, {}};
        return Reply(200, kHtml, TablePageHtml(parts));
    });
}

WebReply CStandingsView::FindReply(std::int64_t id, const std::string& asked, std::int64_t now) {
    const std::optional<TableSnapshot> table = LoadTable(id, now);
    if (!table) return NotFound(false);
    // The page says back what was asked: as UTF-8, whatever bytes the address held.
    const std::string find = ToUtf8(CodePoints32(asked));
    const std::size_t row = FindRow(table->rows, find);
    if (row == table->rows.size()) {
        TablePageParts parts{table->shown, table->rows, table->ranks,
                             table->state, 1,           PageCount(table->rows.size()),
                             find};
        return Reply(200, kHtml, TablePageHtml(parts));
    }
    // row counts from 0 and the anchor from 1: row 250 is on page 3 with #r251, while row 99 is on
    // page 1 and gets the address without ?page=.
    const std::size_t page = row / kTablePageRows + 1;
    WebReply reply;
    reply.status = 303;
    reply.contentType = kHtml;
    reply.location = "/t/" + std::to_string(id) +
                     (page > 1 ? "?page=" + std::to_string(page) : "") + "#r" +
                     std::to_string(row + 1);
    reply.body = std::make_shared<const CWebBody>(std::string());
    return reply;
}

WebReply CStandingsView::ScreenPage(const std::string& idText, const std::string& joinAddress,
                                    std::int64_t now) {
    std::int64_t id = 0;
    if (!ParseId(idText, id)) return NotFound(false);
    // The page contains joinAddress, so the key does too; otherwise two addresses would share one
    // screen. The lambda may hold it by reference because CachedTable calls it before returning.
    return CachedTable(Kind::kPage, "screen:" + idText + ":" + joinAddress, id, now,
                       [&joinAddress](const TableSnapshot& table) {
                           return Reply(200, kHtml,
                                        ScreenHtml(table.shown, table.rows, table.ranks,
                                                   table.state, kScreenRows, joinAddress));
                       });
}

WebReply CStandingsView::TableJson(const std::string& idText, const TableAsk& ask,
                                   std::int64_t now) {
    std::int64_t id = 0;
    if (!ParseId(idText, id)) return NotFound(true);
    std::size_t offset = 0;
    if (!ask.offset.empty() && !ParseCount(ask.offset, 1000000000, offset))
        return Reply(400, kJson, JsonError("offset is a whole number from 0 on"));
    std::optional<std::size_t> limit;
    if (!ask.limit.empty()) {
        std::size_t n = 0;
        if (!ParseCount(ask.limit, kMaxJsonLimit, n) || n == 0)
            return Reply(
                400, kJson,
                JsonError("limit is a whole number from 1 to " + std::to_string(kMaxJsonLimit)));
        limit = n;
    }
    // Parsed values again: a missing offset and offset 0 share an entry, and "all" can't clash
    // with a number.
    const std::string key = "json:" + idText + ":" + std::to_string(offset) + ":" +
                            (limit ? std::to_string(*limit) : "all");
    return CachedTable(Kind::kJson, key, id, now, [offset, limit](const TableSnapshot& table) {
        return Reply(
            200, kJson,
            TableJsonText(table.shown, table.rows, table.ranks, table.state, offset, limit));
    });
}

std::optional<CStandingsView::TableSnapshot> CStandingsView::LoadTable(std::int64_t id,
                                                                       std::int64_t now) {
    const auto t = store_.FindTournament(id);
    auto rows = t ? store_.Table(id) : std::nullopt;
    if (!rows) return std::nullopt;
    TableSnapshot table;
    table.shown = *t;
    // Replaces the record's own count, which came from a separate read, so the number shown agrees
    // with the rows even if a result was added in between.
    table.shown.players = static_cast<int>(rows->size());
    table.rows = std::move(*rows);
    table.ranks = Ranks(table.rows);
    table.state = StateOf(*t, now);
    return table;
}

WebReply CStandingsView::CachedTable(Kind kind, const std::string& key, std::int64_t id,
                                     std::int64_t now, const MakeReply& make) {
    // Read before the rows, so a page is never kept under a version newer than its rows.
    const std::uint64_t version = store_.TablesVersion();
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto found = pages_.find(key);
        // The state is worked out anew from the dates kept in the entry, so a page made while
        // running stops matching at the end though the version has not moved, and a hit reads
        // neither the tournament nor its rows.
        if (found != pages_.end() && found->second.version == version &&
            found->second.state ==
                StateOf(found->second.start, found->second.end, found->second.grace, now))
            return found->second.reply;
    }
    // Runs without the lock, so a slow read doesn't hold up replies already kept. Two threads may
    // make the same page; the later one stays.
    const std::optional<TableSnapshot> table = LoadTable(id, now);
    if (!table) return NotFound(kind == Kind::kJson);
    CachedPage page;
    page.version = version;
    page.state = table->state;
    page.start = table->shown.start;
    page.end = table->shown.end;
    page.grace = table->shown.grace;
    page.reply = make(*table);
    // A page past the last is not kept: any number of them may be asked for.
    if (page.reply.status != 200) return page.reply;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    // Emptying everything also drops entries of old versions, which are otherwise replaced only
    // when their own key is asked for again.
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    pages_[key] = page;
    return page.reply;
}
