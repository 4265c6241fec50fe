#include "web/StandingsView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "store/Latin1Text.h"
#include "store/TextRules.h"
#include "web/WebText.h"

namespace {

// Closing: over, but results whose game ended in time may still come; over is final.
enum TourState { kNotStarted = 0, kRunning = 1, kOver = 2, kClosing = 3 };

const char* const kHtml = "text/html; charset=utf-8";
const char* const kJson = "application/json; charset=utf-8";
constexpr std::size_t kMaxCachedPages = 3000;

int StateOf(std::int64_t start, std::int64_t end, std::int64_t grace, std::int64_t now) {
    if (now < start) return kNotStarted;
    if (now < end) return kRunning;
    return now < end + grace ? kClosing : kOver;
}

int StateOf(const TournamentRecord& t, std::int64_t now) {
    return StateOf(t.start, t.end, t.grace, now);
}

const char* StateWord(int state) {
    static const char* const kWords[] = {"not started", "running", "over", "closing"};
    return kWords[state];
}

const char* StateKey(int state) {
    static const char* const kKeys[] = {"upcoming", "running", "over", "closing"};
    return kKeys[state];
}

// Only digits, as the list's links write them; "007" or "1x" name no tournament.
bool ParseId(const std::string& text, std::int64_t& id) {
    if (text.empty() || text.size() > 18 || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    id = std::stoll(text);
    return true;
}

// Equal scores share a rank, and the next score takes the rank its position gives it (1, 2, 2, 4).
std::vector<int> Ranks(const std::vector<ResultRecord>& rows) {
    std::vector<int> ranks(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        ranks[i] =
            i > 0 && rows[i].score == rows[i - 1].score ? ranks[i - 1] : static_cast<int>(i + 1);
    return ranks;
}

// The second a result was played: the game sends days since the start with six decimals.
std::int64_t PlayedAt(const TournamentRecord& t, double days) {
    return t.start + static_cast<std::int64_t>(std::floor(days * 86400.0 + 0.5));
}

// The page's script writes the date again in the viewer's time zone; this is what shows without it.
std::string TimeTag(std::int64_t seconds) {
    const std::string iso = FormatIsoTime(seconds);
    return "<time datetime=\"" + iso + "\">" + iso.substr(0, 10) + " " + iso.substr(11, 5) +
           " UTC</time>";
}

std::string Players(int n) {
    return std::to_string(n) + (n == 1 ? " player" : " players");
}

std::string PageStart(const std::string& title, const char* bodyClass) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" +
           EscapeHtml(title) +
           "</title>\n<link rel=\"icon\" type=\"image/png\" href=\"/web/icon.png\">\n"
           "<link rel=\"stylesheet\" href=\"/web/standings.css\">\n"
           "<script src=\"/web/standings.js\" defer></script>\n</head>\n<body class=\"" +
           bodyClass +
           "\">\n<header><a class=\"sign\" href=\"/\"><span>Frothex</span></a>"
           "<a class=\"play\" href=\"/play/\">Play</a></header>\n";
}

const char* const kPageEnd = "</body>\n</html>\n";

std::string DatesLine(const TournamentRecord& t, int state) {
    return "<span class=\"state " + std::string(StateKey(state)) + "\">" + StateWord(state) +
           "</span> <span class=\"dates\">" + TimeTag(t.start) + " &ndash; " + TimeTag(t.end) +
           "</span> <span class=\"players\">" + Players(t.players) + "</span>";
}

std::string RowsHtml(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                     std::size_t limit) {
    if (rows.empty()) return "<p class=\"empty\">No results yet.</p>\n";
    const std::vector<int> ranks = Ranks(rows);
    std::string out;
    out.reserve(160 + std::min(rows.size(), limit) * 170);
    out +=
        "<table class=\"standings\">\n<thead><tr><th class=\"rank\">Rank</th>"
        "<th class=\"alias\">Player</th><th class=\"score\">Score</th>"
        "<th class=\"played\">Played</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
        const bool shared = (i > 0 && ranks[i - 1] == ranks[i]) ||
                            (i + 1 < rows.size() && ranks[i + 1] == ranks[i]);
        out += "<tr";
        if (ranks[i] <= 3) out += " class=\"top" + std::to_string(ranks[i]) + "\"";
        out += "><td class=\"rank\">" + std::to_string(ranks[i]) + (shared ? "=" : "") +
               "</td><td class=\"alias\">" + EscapeHtml(AsTheGameShows(rows[i].alias)) +
               "</td><td class=\"score\">" + std::to_string(rows[i].score) +
               "</td><td class=\"played\">" + TimeTag(PlayedAt(t, rows[i].days)) + "</td></tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

std::string TableHtml(const TournamentRecord& t, const std::vector<ResultRecord>& rows, int state,
                      bool screen) {
    std::string out =
        PageStart(AsTheGameShows(t.title) + " \xC2\xB7 Frothex", screen ? "screen" : "table");
    out += screen ? "<main data-refresh=\"30\">\n" : "<main>\n";
    out += "<h1>" + EscapeHtml(AsTheGameShows(t.title)) + "</h1>\n";
    if (screen) {
        out += "<p class=\"left\"";
        if (state == kRunning) {
            out += " data-end=\"" + FormatIsoTime(t.end) + "\">ends " + TimeTag(t.end);
        } else if (state == kNotStarted) {
            out += ">starts " + TimeTag(t.start);
        } else if (state == kClosing) {
            out += ">ended " + TimeTag(t.end) + ", final " + TimeTag(t.end + t.grace);
        } else {
            out += ">over since " + TimeTag(t.end);
        }
        out += "</p>\n" + RowsHtml(t, rows, CStandingsView::kScreenRows);
        out += "<p class=\"info\">" + Players(t.players) + "</p>\n";
        // The script writes the address the screen itself was opened with.
        out += "<p class=\"play-address\">Play: <span data-play-address>/play/</span></p>\n";
    } else {
        out += "<p class=\"info\">" + DatesLine(t, state) + "</p>\n" + RowsHtml(t, rows, SIZE_MAX);
        out += "<p class=\"links\"><a href=\"/t/" + std::to_string(t.id) +
               "?screen=1\">Pub screen</a> <a href=\"/\">All tournaments</a></p>\n";
    }
    return out + "</main>\n" + kPageEnd;
}

std::string TournamentJsonFields(const TournamentRecord& t, int state) {
    return "\"id\":" + std::to_string(t.id) + ",\"title\":" + JsonString(AsTheGameShows(t.title)) +
           ",\"start\":\"" + FormatIsoTime(t.start) + "\",\"end\":\"" + FormatIsoTime(t.end) +
           "\",\"state\":\"" + StateKey(state) + "\",\"players\":" + std::to_string(t.players);
}

std::string TableJsonText(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                          int state) {
    std::string out = "{" + TournamentJsonFields(t, state) + ",\"rows\":[";
    const std::vector<int> ranks = Ranks(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += ",";
        out += "{\"rank\":" + std::to_string(ranks[i]) +
               ",\"alias\":" + JsonString(AsTheGameShows(rows[i].alias)) +
               ",\"score\":" + std::to_string(rows[i].score) + ",\"played\":\"" +
               FormatIsoTime(PlayedAt(t, rows[i].days)) + "\"}";
    }
    return out + "]}\n";
}

WebReply Reply(int status, const char* type, std::string body) {
    WebReply reply;
    reply.status = status;
    reply.contentType = type;
    reply.etag = ContentTag(body);
    reply.body = std::make_shared<const CWebBody>(std::move(body));
    return reply;
}

WebReply NotFound(bool json) {
    if (json) return Reply(404, kJson, "{\"error\":\"no such tournament\"}\n");
    std::string out = PageStart("No such tournament \xC2\xB7 Frothex", "missing");
    out +=
        "<main>\n<h1>No such tournament</h1>\n<p class=\"info\">There is no tournament at this "
        "address.</p>\n<p class=\"links\"><a href=\"/\">All tournaments</a></p>\n</main>\n";
    return Reply(404, kHtml, out + kPageEnd);
}

// Running tournaments first (the one ending soonest on top), then those closing, then those still
// to come, then the ones that are over, the latest first.
std::vector<TournamentRecord> ListOrder(std::vector<TournamentRecord> list, std::int64_t now) {
    std::stable_sort(list.begin(), list.end(),
                     [now](const TournamentRecord& a, const TournamentRecord& b) {
                         const int sa = StateOf(a, now);
                         const int sb = StateOf(b, now);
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
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TournamentRecord& x, const TournamentRecord& y) {
                          return x.id == y.id && x.title == y.title && x.start == y.start &&
                                 x.end == y.end && x.grace == y.grace && x.players == y.players;
                      });
}

WebReply ListReplyHtml(const std::vector<TournamentRecord>& list, const std::vector<int>& states) {
    std::string out = PageStart("Frothex tournaments", "index");
    out += "<main>\n<h1>Tournaments</h1>\n";
    if (list.empty())
        out += "<p class=\"empty\">No tournaments yet.</p>\n";
    else
        out += "<ul class=\"tournaments\">\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TournamentRecord& t = list[i];
        out += "<li class=\"" + std::string(StateKey(states[i])) + "\"><a href=\"/t/" +
               std::to_string(t.id) + "\"><span class=\"title\">" +
               EscapeHtml(AsTheGameShows(t.title)) + "</span> " + DatesLine(t, states[i]) +
               "</a></li>\n";
    }
    if (!list.empty()) out += "</ul>\n";
    return Reply(200, kHtml, out + "</main>\n" + kPageEnd);
}

WebReply ListReplyJson(const std::vector<TournamentRecord>& list, const std::vector<int>& states) {
    std::string out = "{\"tournaments\":[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ",";
        out += "{" + TournamentJsonFields(list[i], states[i]) + "}";
    }
    return Reply(200, kJson, out + "]}\n");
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
        if (cached.reply.body && cached.states == states && SameList(cached.list, list))
            return cached.reply;
    }
    CachedList made;
    made.reply = kind == Kind::kJson ? ListReplyJson(list, states) : ListReplyHtml(list, states);
    made.list = list;
    made.states = std::move(states);
    std::lock_guard<std::mutex> lock(cacheMutex_);
    cached = std::move(made);
    return cached.reply;
}

WebReply CStandingsView::TablePage(const std::string& idText, bool screen, std::int64_t now) {
    return CachedTable(screen ? Kind::kScreen : Kind::kPage, idText, now);
}

WebReply CStandingsView::TableJson(const std::string& idText, std::int64_t now) {
    return CachedTable(Kind::kJson, idText, now);
}

WebReply CStandingsView::CachedTable(Kind kind, const std::string& idText, std::int64_t now) {
    std::int64_t id = 0;
    if (!ParseId(idText, id)) return NotFound(kind == Kind::kJson);
    const std::string key = std::to_string(static_cast<int>(kind)) + ":" + idText;
    // Read before the rows, so a page is never kept under a version newer than its rows.
    const std::uint64_t version = store_.TablesVersion();
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto found = pages_.find(key);
        if (found != pages_.end() && found->second.version == version &&
            found->second.state ==
                StateOf(found->second.start, found->second.end, found->second.grace, now))
            return found->second.reply;
    }
    const auto t = store_.FindTournament(id);
    const auto rows = t ? store_.Table(id) : std::nullopt;
    if (!rows) return NotFound(kind == Kind::kJson);
    TournamentRecord shown = *t;
    // The count of the same snapshot as the rows.
    shown.players = static_cast<int>(rows->size());
    const int state = StateOf(*t, now);

    CachedPage page;
    page.version = version;
    page.state = state;
    page.start = t->start;
    page.end = t->end;
    page.grace = t->grace;
    if (kind == Kind::kJson) {
        page.reply = Reply(200, kJson, TableJsonText(shown, *rows, state));
    } else {
        page.reply = Reply(200, kHtml, TableHtml(shown, *rows, state, kind == Kind::kScreen));
    }
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    pages_[key] = page;
    return page.reply;
}
