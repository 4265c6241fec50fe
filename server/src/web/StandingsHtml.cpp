/*
 * Builds whole HTML pages as strings: the list of tournaments, one page of a tournament's table,
 * the pub's screen and a page for something missing. Each one opens with PageStart, adds its parts
 * in reading order and closes with kPageEnd. Callers bring the records along with their states and
 * ranks, which are read by the same index as the list or the rows and so must match them in length
 * and order. Titles and aliases pass through AsTheGameShows and then EscapeHtml.
 */
#include "web/StandingsHtml.h"

#include <algorithm>

#include "store/Latin1Text.h"
#include "store/TextRules.h"
#include "web/JoinCode.h"
#include "web/TourState.h"
#include "web/WebText.h"

namespace {

const char* const kPageEnd = "</body>\n</html>\n";

// The page's script writes the date again in the viewer's time zone; this is what shows without it.
// Brief: month, day and time only, for the pub's screen, whose heading says the dates are UTC.
std::string TimeTag(std::int64_t seconds, bool brief = false) {
    // The cuts rely on the fixed places of the ISO form: "2026-12-21T14:05:00Z" gives "12-21
    // 14:05" when brief, otherwise "2026-12-21 14:05 UTC".
    const std::string iso = FormatIsoTime(seconds);
    if (brief)
        return "<time datetime=\"" + iso + "\">" + iso.substr(5, 5) + " " + iso.substr(11, 5) +
               "</time>";
    return "<time datetime=\"" + iso + "\">" + iso.substr(0, 10) + " " + iso.substr(11, 5) +
           " UTC</time>";
}

std::string Players(int n) {
    return std::to_string(n) + (n == 1 ? " player" : " players");
}

// Escapes the title itself, so callers pass plain text; bodyClass goes in as it is. The body stays
// open until kPageEnd.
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

// ListHtml puts this line inside a link, so it must not hold a link of its own.
std::string DatesLine(const TournamentRecord& t, int state) {
    return "<span class=\"state " + std::string(StateKey(state)) + "\">" + StateWord(state) +
           "</span> <span class=\"dates\">" + TimeTag(t.start) + " &ndash; " + TimeTag(t.end) +
           "</span> <span class=\"players\">" + Players(t.players) + "</span>";
}

// Rows from..to of the table; each row's id is its place in the whole table, so a link can
// point at it.
std::string RowsHtml(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                     const std::vector<int>& ranks, std::size_t from, std::size_t to,
                     bool briefDates = false) {
    if (rows.empty()) return "<p class=\"empty\">No results yet.</p>\n";
    // Cut to the row count before ranks[to - 1] is read below. That last rank stands for the
    // widest one shown, which counts on ranks not falling down the table.
    to = std::min(to, rows.size());
    std::string out;
    // The inner min keeps the unsigned difference from wrapping when from lies past the last row:
    // from 200 and to 150 give 0 rows. Such a page shows the table's head alone.
    out.reserve(160 + (to - std::min(from, to)) * 190);
    // Four-digit ranks with their "=" need a wider column where it is fixed.
    out += to > 0 && ranks[to - 1] >= 1000 ? "<table class=\"standings long-ranks\">"
                                           : "<table class=\"standings\">";
    out +=
        "\n<thead><tr><th class=\"rank\">Rank</th>"
        "<th class=\"alias\">Player</th><th class=\"score\">Score</th>"
        "<th class=\"played\">Played</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = from; i < to; ++i) {
        // The id counts places, not ranks: two players who share rank 1 get r1 and r2.
        out += "<tr id=\"r" + std::to_string(i + 1) + "\"";
        // Goes by rank, so ties can mark more than three rows: ranks 1, 2, 3, 3 mark four.
        if (ranks[i] <= 3) out += " class=\"top" + std::to_string(ranks[i]) + "\"";
        out += "><td class=\"rank\">" + std::to_string(ranks[i]) +
               (SharedRank(ranks, i) ? "=" : "") + "</td><td class=\"alias\">" +
               EscapeHtml(AsTheGameShows(rows[i].alias)) + "</td><td class=\"score\">" +
               std::to_string(rows[i].score) + "</td><td class=\"played\">" +
               TimeTag(PlayedAt(t, rows[i].days), briefDates) + "</td></tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

// The base and the text go in unescaped, since the text may hold entities such as the arrows of
// PageLinks.
std::string PageLink(const std::string& base, std::size_t page, const std::string& text,
                     const char* rel = nullptr) {
    std::string out = "<a href=\"" + base + "?page=" + std::to_string(page) + "\"";
    if (rel) out += std::string(" rel=\"") + rel + "\"";
    return out + ">" + text + "</a>";
}

// The first and last page, the pages around this one, and the steps back and on.
std::string PageLinks(const std::string& base, std::size_t page, std::size_t pages) {
    if (pages <= 1) return {};
    std::string out = "<nav class=\"pages\" aria-label=\"Pages\">";
    if (page > 1) out += PageLink(base, page - 1, "&lsaquo; Previous", "prev") + " ";
    std::size_t last = 0;
    for (std::size_t p = 1; p <= pages; ++p) {
        // Written as a sum because page - 2 would wrap below zero on the first pages. Page 6 of 20
        // gives 1, a gap, 4 to 8, a gap, 20.
        const bool near = p + 2 >= page && p <= page + 2;
        if (p != 1 && p != pages && !near) continue;
        // last is the page written before this one, 0 at the start; a gap stands wherever at least
        // one number was skipped.
        if (last && p > last + 1) out += "<span class=\"gap\">&hellip;</span> ";
        if (p == page)
            out += "<strong aria-current=\"page\">" + std::to_string(p) + "</strong> ";
        else
            out += PageLink(base, p, std::to_string(p)) + " ";
        last = p;
    }
    if (page < pages) out += PageLink(base, page + 1, "Next &rsaquo;", "next");
    return out + "</nav>\n";
}

// The form asks for base?find=..., and a name that was not found is put back into the field to be
// corrected.
std::string FindForm(const std::string& base, const std::string& asked) {
    return "<form class=\"find\" action=\"" + base +
           "\" method=\"get\" role=\"search\"><label for=\"find\">Find a player</label> "
           "<input id=\"find\" name=\"find\" type=\"search\" maxlength=\"64\" required value=\"" +
           EscapeHtml(asked) + "\"> <button type=\"submit\">Find</button></form>\n";
}

std::string LeftLine(const TournamentRecord& t, int state) {
    // The tag is left open here: each branch below closes it, and only a running tournament adds
    // its end as data before that.
    std::string out = "<p class=\"left\"";
    if (state == kRunning) {
        out += " data-end=\"" + FormatIsoTime(t.end) + "\">ends " + TimeTag(t.end);
    } else if (state == kNotStarted) {
        out += ">starts " + TimeTag(t.start);
    } else if (state == kClosing) {
        // The results become final once the grace seconds are over: an end at 14:00 with a grace
        // of 600 shows 14:10.
        out += ">ended " + TimeTag(t.end) + ", final " + TimeTag(t.end + t.grace);
    } else {
        out += ">over since " + TimeTag(t.end);
    }
    return out + "</p>\n";
}

// A long address wraps where a slash ends a part, not inside a host or a number.
std::string BreakAfterSlashes(const std::string& text) {
    // Takes text that is already escaped, or the <wbr> tags would be escaped as well. "a//b/c"
    // becomes "a//<wbr>b/<wbr>c": the first of two slashes gets no break.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '/' && (i + 1 == text.size() || text[i + 1] != '/')) out += "<wbr>";
    }
    return out;
}

std::string JoinPanel(const std::string& address, int players) {
    std::string out = "<aside class=\"join\">\n";
    if (!address.empty()) {
        // The link stays on this server by its path; the text is what a phone's user types.
        const std::size_t host = address.find("//");
        // The search starts behind the "//", so the slash it finds begins the path and not the
        // host. An address without a path links to "/".
        const std::size_t path = address.find('/', host == std::string::npos ? 0 : host + 2);
        // If the address is too long for a QR code, JoinCodeSvg adds nothing and the written
        // address still shows.
        out += "<p class=\"join-ask\">Play and see the table on your phone</p>\n" +
               JoinCodeSvg(address) + "\n<p class=\"join-address\"><a href=\"" +
               EscapeHtml(path == std::string::npos ? "/" : address.substr(path)) + "\">" +
               BreakAfterSlashes(EscapeHtml(address)) + "</a></p>\n";
    }
    // Without an address the panel holds only the number of players.
    return out + "<p class=\"info\">" + Players(players) + "</p>\n</aside>\n";
}

}  // namespace

std::string ListHtml(const std::vector<TournamentRecord>& list, const std::vector<int>& states) {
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
    // The list was opened only when there were tournaments, so it is closed under the same
    // condition.
    if (!list.empty()) out += "</ul>\n";
    return out + "</main>\n" + kPageEnd;
}

std::string TablePageHtml(const TablePageParts& p) {
    const std::string base = "/t/" + std::to_string(p.t.id);
    // The middle dot is written as UTF-8 bytes because PageStart escapes the title, and an entity
    // would show as its letters.
    std::string out = PageStart(AsTheGameShows(p.t.title) + " \xC2\xB7 Frothex", "table");
    out += "<main>\n<h1>" + EscapeHtml(AsTheGameShows(p.t.title)) + "</h1>\n";
    out += "<p class=\"links\"><a href=\"" + base +
           "?screen=1\">Pub screen</a> <a href=\"/\">All tournaments</a></p>\n";
    out += "<p class=\"info\">" + DatesLine(p.t, p.state) + "</p>\n";
    if (!p.rows.empty()) out += FindForm(base, p.unfound);
    // The name not found fills the form above and also brings up this notice; when it is empty,
    // neither shows a name.
    if (!p.unfound.empty())
        out += "<p class=\"notice\" role=\"status\">No player called &ldquo;" +
               EscapeHtml(p.unfound) + "&rdquo; in this table.</p>\n";
    const std::string links = PageLinks(base, p.page, p.pages);
    // Pages count from 1, so page 1 starts at row 0 and page 2 at kTablePageRows. A page of 0
    // would wrap, so the caller has to keep it at 1 or more.
    const std::size_t from = (p.page - 1) * kTablePageRows;
    out += links + RowsHtml(p.t, p.rows, p.ranks, from, from + kTablePageRows) + links;
    return out + "</main>\n" + kPageEnd;
}

// The board shows the first rowLimit rows with brief dates, while the panel's count comes from the
// tournament's record, so it can name more players than the board has rows.
std::string ScreenHtml(const TournamentRecord& t, const std::vector<ResultRecord>& rows,
                       const std::vector<int>& ranks, int state, std::size_t rowLimit,
                       const std::string& joinAddress) {
    std::string out = PageStart(AsTheGameShows(t.title) + " \xC2\xB7 Frothex", "screen");
    out += std::string("<main data-refresh=\"30\"") + (rows.empty() ? " class=\"no-rows\"" : "") +
           ">\n<div class=\"heading\"><h1>" + EscapeHtml(AsTheGameShows(t.title)) + "</h1>\n" +
           LeftLine(t, state) + "</div>\n<div class=\"board\">\n" +
           RowsHtml(t, rows, ranks, 0, rowLimit, true) + "</div>\n";
    out += JoinPanel(joinAddress, t.players);
    return out + "</main>\n" + kPageEnd;
}

// Escapes all four texts itself, so callers pass them plain; text escaped beforehand would show
// its entities.
std::string MissingHtml(const std::string& heading, const std::string& why,
                        const std::string& linkHref, const std::string& linkText) {
    std::string out = PageStart(heading + " \xC2\xB7 Frothex", "missing");
    out += "<main>\n<h1>" + EscapeHtml(heading) + "</h1>\n<p class=\"info\">" + EscapeHtml(why) +
           "</p>\n<p class=\"links\"><a href=\"" + EscapeHtml(linkHref) + "\">" +
           EscapeHtml(linkText) + "</a></p>\n</main>\n";
    return out + kPageEnd;
}
