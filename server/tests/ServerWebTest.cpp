// The standings routes through the real server: every page and its JSON from one table, entity
// tags and 304 replies, the pages' own files, the security headers on every reply, and the
// compressed forms.
#include <brotli/decode.h>
#include <httplib.h>
#include <zlib.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include "FileText.h"
#include "StandingsFixture.h"
#include "store/TextRules.h"

namespace {

const char* const kHtml = "text/html; charset=utf-8";
const char* const kJson = "application/json; charset=utf-8";
const char* const kPolicy =
    "default-src 'self'; base-uri 'self'; form-action 'self'; frame-ancestors 'self'";

// One GET and what its answer must hold. The body is checked by pieces, so markup between them can
// change without touching the cases.
struct WebCase {
    const char* name;
    std::string path;
    int status;
    std::string type;
    // Each text is looked for after the end of the one before, so the order of this list is part
    // of the test.
    std::vector<std::string> present;  // in this order
    // These may not occur anywhere in the body, whatever their place.
    std::vector<std::string> absent;
};

// The title of tournament 1 as HTML must write it. The JSON cases start from the raw title, Fish &
// "Chips" 'n' Ale, and pass it through Json instead.
const std::string kCupTitle = "Fish &amp; &quot;Chips&quot; &#39;n&#39; Ale";
const std::string kNoSuch = "<h1>No such tournament</h1>";

std::string Json(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += "\\\"";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return "\"" + out + "\"";
}

}  // namespace

class ServerWebTest : public StandingsTest {
protected:
    // Builds the whole expected body of /api/tournaments/1, down to the final line feed, from the
    // fixture's rows in their given order. The player count is written out as 12 and must agree
    // with the number of rows.
    std::string CupJson() const {
        std::string out =
            "{\"id\":1,\"title\":" + Json("Fish & \"Chips\" 'n' Ale") +
            ",\"start\":\"2026-01-01T00:00:00Z\",\"end\":\"2034-03-20T00:00:00Z\","
            "\"state\":\"running\",\"players\":12,\"offset\":0,\"limit\":null,\"rows\":[";
        for (std::size_t i = 0; i < Rows().size(); ++i) {
            const StandingRow& r = Rows()[i];
            std::string rank = r.rank;
            // Pages mark a shared rank as "2=", but JSON carries the bare number 2. The mark is
            // cut from a copy, so the fixture's row stays as it is.
            if (rank.back() == '=') rank.pop_back();
            out += std::string(i ? "," : "") + "{\"rank\":" + rank + ",\"alias\":" + Json(r.alias) +
                   ",\"score\":" + std::to_string(r.score) + ",\"played\":\"" + r.played + "\"}";
        }
        return out + "]}\n";
    }
};

TEST_F(ServerWebTest, EveryPageAndItsJson) {
    // The address a player types, as the screen writes it: it may wrap after a slash.
    const std::string broken = "http://<wbr>127.0.0.1:" + std::to_string(server_->Port());
    // The list's order is tested through its texts: the cups must come as 1, 2, 4, 3, that is
    // running by nearest end, then upcoming, then over. Ids and page numbers must be plain: "01",
    // "1x", page 0 and a number past 64 bits all get a 404. Those 404s are still HTML or JSON
    // pages of the standings, while a path outside the routes gets plain text.
    const std::vector<WebCase> cases = {
        {"the list: running first, the one ending soonest on top, then to come, then over",
         "/",
         200,
         kHtml,
         {"<title>Frothex tournaments</title>",
          "<a href=\"/t/1\"><span class=\"title\">" + kCupTitle,
          "<span class=\"state running\">running</span>",
          "<time datetime=\"2026-01-01T00:00:00Z\">2026-01-01 00:00 UTC</time>", "12 players",
          "href=\"/t/2\"><span class=\"title\">Empty Cup", "0 players",
          "href=\"/t/4\"><span class=\"title\">Summer Cup", "not started",
          "href=\"/t/3\"><span class=\"title\">Old Cup", "<span class=\"state over\">over",
          "1 player<"},
         {"\"Chips\"", "'n'"}},
        {"a table with ties, the title escaped",
         "/t/1",
         200,
         kHtml,
         {"<title>" + kCupTitle + " \xC2\xB7 Frothex</title>", "<h1>" + kCupTitle + "</h1>",
          "href=\"/t/1?screen=1\">Pub screen</a>", "running", "12 players",
          "<form class=\"find\" action=\"/t/1\" method=\"get\"", "<input id=\"find\" name=\"find\"",
          "<tr id=\"r1\" class=\"top1\">", "Tom &amp; &quot;Jerry&quot;",
          "<td class=\"played\"><time datetime=\"2026-01-01T12:00:00Z\">"},
         {"\"Jerry\"", "O'Neil", "data-refresh", "class=\"pages\""}},
        {"the pub's screen: the top rows, time left, refreshing, the way in",
         "/t/1?screen=1",
         200,
         kHtml,
         {"<body class=\"screen\">", "<main data-refresh=\"30\">", "<h1>" + kCupTitle,
          "<p class=\"left\" data-end=\"2034-03-20T00:00:00Z\">ends <time", "Hal", "Jo<",
          "<aside class=\"join\">", "<svg class=\"join-code\"",
          "<p class=\"join-address\"><a href=\"/t/1\">" + broken + "/<wbr>t/<wbr>1</a>",
          "12 players"},
         {"class=\"find\"", "no-rows"}},
        {"an empty table's screen: the way in takes the room",
         "/t/2?screen=1",
         200,
         kHtml,
         {"<main data-refresh=\"30\" class=\"no-rows\">", "No results yet.",
          "<a href=\"/t/2\">" + broken + "/<wbr>t/<wbr>2</a>"},
         {"<table"}},
        {"a page past the last", "/t/1?page=2", 404, kHtml, {"No such page", "1 page."}, {}},
        {"a page that is no number", "/t/1?page=x", 404, kHtml, {"No such page"}, {"<tr"}},
        {"page 0", "/t/1?page=0", 404, kHtml, {"No such page"}, {}},
        {"the first page by number", "/t/1?page=1", 200, kHtml, {"<tr id=\"r12\">"}, {}},
        {"an empty table", "/t/2", 200, kHtml, {"<h1>Empty Cup</h1>", "No results yet."}, {"<tr"}},
        {"an expired tournament",
         "/t/3",
         200,
         kHtml,
         {"<span class=\"state over\">over</span>",
          "<td class=\"rank\">1</td><td "
          "class=\"alias\">Ann</td>"},
         {}},
        {"an expired tournament's screen",
         "/t/3?screen=1",
         200,
         kHtml,
         {"<p class=\"left\">over since <time datetime=\"2020-01-02T00:00:00Z\">"},
         {"data-end"}},
        {"a tournament to come",
         "/t/4?screen=1",
         200,
         kHtml,
         {"<p class=\"left\">starts <time datetime=\"2037-06-01T00:00:00Z\">"},
         {"data-end"}},
        {"an unknown id", "/t/99", 404, kHtml, {kNoSuch, "<a href=\"/\">"}, {}},
        {"an id with a leading zero", "/t/01", 404, kHtml, {kNoSuch}, {}},
        {"no number", "/t/1x", 404, kHtml, {kNoSuch}, {}},
        {"no id", "/t/", 404, kHtml, {kNoSuch}, {}},
        {"an id past 64 bits", "/t/99999999999999999999", 404, kHtml, {kNoSuch}, {}},
        {"an escaped tag in the id", "/t/%3Cb%3E", 404, kHtml, {kNoSuch}, {"<b>"}},
        {"the list as JSON",
         "/api/tournaments",
         200,
         kJson,
         {"{\"tournaments\":[{\"id\":1,\"title\":" + Json("Fish & \"Chips\" 'n' Ale") +
          ",\"start\":\"2026-01-01T00:00:00Z\",\"end\":\"2034-03-20T00:00:00Z\",\"state\":"
          "\"running\",\"players\":12},{\"id\":2,\"title\":\"Empty Cup\",\"start\":\"2026-06-01T00:"
          "00:00Z\",\"end\":\"2034-08-18T00:00:00Z\",\"state\":\"running\",\"players\":0},{\"id\":"
          "4,"
          "\"title\":\"Summer Cup\",\"start\":\"2037-06-01T00:00:00Z\",\"end\":\"2037-06-02T12:00:"
          "00Z\",\"state\":\"upcoming\",\"players\":0},{\"id\":3,\"title\":\"Old Cup\",\"start\":"
          "\"2020-01-01T00:00:00Z\",\"end\":\"2020-01-02T00:00:00Z\",\"state\":\"over\","
          "\"players\":1}]}\n"},
         {"seed"}},
        {"a table as JSON", "/api/tournaments/1", 200, kJson, {CupJson()}, {}},
        {"an empty table as JSON",
         "/api/tournaments/2",
         200,
         kJson,
         {"{\"id\":2,\"title\":\"Empty Cup\",\"start\":\"2026-06-01T00:00:00Z\",\"end\":\"2034-08-"
          "18T00:00:00Z\",\"state\":\"running\",\"players\":0,\"offset\":0,\"limit\":null,"
          "\"rows\":[]}\n"},
         {}},
        {"an expired table as JSON",
         "/api/tournaments/3",
         200,
         kJson,
         {"\"state\":\"over\",\"players\":1,\"offset\":0,\"limit\":null,\"rows\":[{\"rank\":1,"
          "\"alias\":\"Ann\",\"score\":900,"
          "\"played\":\"2020-01-01T12:00:00Z\"}]}"},
         {"\"log\""}},
        {"an unknown table as JSON",
         "/api/tournaments/99",
         404,
         kJson,
         {"{\"error\":\"no such tournament\"}\n"},
         {}},
        {"a table id that is no number", "/api/tournaments/x", 404, kJson, {"no such"}, {}},
        {"another path", "/t/1/more", 404, "text/plain", {"Not Found"}, {}},
        {"another file", "/web/secret.txt", 404, "text/plain", {"Not Found"}, {}},
    };
    for (const WebCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WebAnswer a = Get(c.path);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.contentType, c.type);
        // Both security headers are checked for every case, so the 404 answers must carry them as
        // well as the pages.
        EXPECT_EQ(a.policy, kPolicy);
        EXPECT_EQ(a.nosniff, "nosniff");
        std::size_t at = 0;
        for (const std::string& text : c.present) {
            // The search starts where the last match ended. In the list, the link to Empty Cup is
            // sought only after "12 players", so a page with the two cups swapped fails although
            // it holds both texts.
            const std::size_t found = a.body.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n"
                                                << a.body;
            // After a miss the position stays put, so one missing text does not make all the later
            // ones fail too.
            if (found != std::string::npos) at = found + text.size();
        }
        // This search covers the whole body from its start, unlike the ordered one above.
        for (const std::string& text : c.absent)
            EXPECT_EQ(a.body.find(text), std::string::npos) << "unexpected: " << text;
    }
}

// Ended an hour ago with a day's grace: results played in time may still come, so the standings
// are not final yet.
TEST_F(ServerWebTest, ATournamentInItsGraceTimeIsClosingNotOver) {
    // The clock is read once, so the times expected below match the stored ones to the second.
    const std::int64_t now = std::time(nullptr);
    // It ended 3,600 seconds ago and has 86,400 seconds of grace, so its results become final
    // 82,800 seconds, or 23 hours, from now.
    const std::int64_t id = store_->AddTournament("Late Cup", now - 7200, now - 3600, 15, 86400);
    const WebAnswer table = Get("/t/" + std::to_string(id));
    EXPECT_NE(table.body.find("<span class=\"state closing\">closing</span>"), std::string::npos)
        << table.body;
    EXPECT_EQ(table.body.find("state over"), std::string::npos) << table.body;
    const WebAnswer screen = Get("/t/" + std::to_string(id) + "?screen=1");
    EXPECT_NE(screen.body.find("<p class=\"left\">ended <time datetime=\"" +
                               FormatIsoTime(now - 3600) + "\">"),
              std::string::npos)
        << screen.body;
    // The final time is the end plus the grace, not the end itself; the check before this one
    // covers the end.
    EXPECT_NE(screen.body.find(", final <time datetime=\"" + FormatIsoTime(now - 3600 + 86400)),
              std::string::npos)
        << screen.body;
}

TEST_F(ServerWebTest, TablesInRankOrderWithSharedRanks) {
    // SIZE_MAX as the limit leaves no row out, so the page must show the full table; the pub's
    // screen is held to the same rows below.
    EXPECT_EQ(TableRows(Get("/t/1").body), ExpectedRows(SIZE_MAX));
    EXPECT_EQ(TableRows(Get("/t/1?screen=1").body), ExpectedRows(SIZE_MAX));
    EXPECT_EQ(Get("/api/tournaments/1").body, CupJson());
}

TEST_F(ServerWebTest, EntityTagsAnswerUnchangedWith304AndChangeWithAResult) {
    for (const std::string path : {"/", "/t/1", "/t/1?screen=1", "/api/tournaments",
                                   "/api/tournaments/1", "/web/standings.css"}) {
        SCOPED_TRACE(path);
        const WebAnswer first = Get(path);
        ASSERT_EQ(first.status, 200);
        ASSERT_FALSE(first.etag.empty());
        // An unchanged page must get the same tag each time it is asked for, or no client could
        // ever be answered with 304.
        EXPECT_EQ(Get(path).etag, first.etag);
        const WebAnswer same = Get(path, first.etag);
        EXPECT_EQ(same.status, 304);
        EXPECT_EQ(same.body, "");
        EXPECT_EQ(same.etag, first.etag);
        // If-None-Match may list several tags, and its comparison ignores the weak mark W/, so the
        // second entry matches the page's own tag.
        EXPECT_EQ(Get(path, "\"other\", W/" + first.etag).status, 304);
        // A star matches whatever the server has at that path.
        EXPECT_EQ(Get(path, "*").status, 304);
        // A tag the server does not know must bring the full page, not an empty answer.
        const WebAnswer other = Get(path, "\"other\"");
        EXPECT_EQ(other.status, 200);
        EXPECT_EQ(other.body, first.body);
    }

    // Jo climbs from last to first: every view of the table and the list's JSON show it.
    const std::string page = Get("/t/1?screen=1").etag;
    const std::string json = Get("/api/tournaments/1").etag;
    // The time is in days from the cup's start: 11.0 after 2026-01-01 gives the
    // 2026-01-12T00:00:00Z expected in the JSON below.
    Improve("Jo", 6000, 11.0);
    const WebAnswer screen = Get("/t/1?screen=1", page);
    EXPECT_EQ(screen.status, 200);
    EXPECT_NE(screen.etag, page);
    // Stops the test here if no row was found, since the next line reads the first one.
    ASSERT_FALSE(TableRows(screen.body).empty());
    EXPECT_EQ(TableRows(screen.body)[0], "1|Jo|6000");
    // Jo's better result replaces the old one, so the number of rows stays the same.
    EXPECT_EQ(TableRows(screen.body).size(), Rows().size());
    const WebAnswer data = Get("/api/tournaments/1", json);
    EXPECT_EQ(data.status, 200);
    EXPECT_NE(data.body.find("{\"rank\":1,\"alias\":\"Jo\",\"score\":6000,\"played\":\"2026-01-12T"
                             "00:00:00Z\"},{\"rank\":2,\"alias\":\"Ann\""),
              std::string::npos)
        << data.body;
    EXPECT_EQ(Get("/t/1?screen=1", screen.etag).status, 304);

    // The list, kept since it was last sent, shows a tournament added and one renamed since.
    const std::string index = Get("/").etag;
    const std::string list = Get("/api/tournaments").etag;
    store_->AddTournament("Winter Cup", 1767225600, 2082758400, 5, 0);
    ASSERT_EQ(store_->SetTitle(2, "Empty Mug"), StoreOutcome::kDone);
    // Both changes are in the store before either list is asked for again, so each answer must
    // show the two at once, and the old tag must no longer bring a 304.
    for (const auto& [path, tag] : {std::pair{"/", index}, std::pair{"/api/tournaments", list}}) {
        SCOPED_TRACE(path);
        const WebAnswer now = Get(path, tag);
        EXPECT_EQ(now.status, 200);
        EXPECT_NE(now.body.find("Winter Cup"), std::string::npos) << now.body;
        EXPECT_NE(now.body.find("Empty Mug"), std::string::npos) << now.body;
        EXPECT_EQ(now.body.find("Empty Cup"), std::string::npos) << now.body;
    }
}

TEST_F(ServerWebTest, ThePagesOwnFilesComeFromTheServer) {
    const std::string resources = std::string(FROTHEX_SOURCE_DIR) + "/resources/";
    // The expected bytes are read from the source tree. The order matters: the style sheet is
    // taken as files[3] further down.
    const struct {
        const char* path;
        const char* type;
        std::string bytes;
    } files[] = {
        {"/web/title.gif", "image/gif", ReadFileText(resources + "GIF/202.gif")},
        {"/web/icon.png", "image/png", ReadFileText(resources + "ICON/1.png")},
        {"/favicon.ico", "image/png", ReadFileText(resources + "ICON/1.png")},
        {"/web/standings.css", "text/css; charset=utf-8",
         ReadFileText(std::string(FROTHEX_SOURCE_DIR) + "/server/web/standings.css")},
        {"/web/standings.js", "text/javascript; charset=utf-8",
         ReadFileText(std::string(FROTHEX_SOURCE_DIR) + "/server/web/standings.js")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        // An empty expected text would let an empty answer pass as correct.
        ASSERT_FALSE(f.bytes.empty());
        const WebAnswer a = Get(f.path);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.contentType, f.type);
        EXPECT_EQ(a.nosniff, "nosniff");
        // Comparing inside EXPECT_TRUE keeps a failure short: it prints the two sizes instead of
        // the bytes of an image.
        EXPECT_TRUE(a.body == f.bytes) << a.body.size() << " bytes, not " << f.bytes.size();
    }
    // Everything the pages and the style sheet load is a path on this server.
    const std::string text =
        Get("/t/1").body + Get("/").body + Get("/t/1?screen=1").body + files[3].bytes;
    // The first group catches src="..." and href="...", the second url("...") in the style sheet.
    // Only targets in double quotes are found.
    static const std::regex kLink("(?:src|href)=\"([^\"]*)\"|url\\(\"([^\"]*)\"\\)");
    int links = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLink);
         it != std::sregex_iterator(); ++it, ++links) {
        // Only one of the two groups takes part in a match, so the target comes from whichever
        // did.
        const std::string target = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        // A leading slash alone is not enough: a target beginning with two slashes names another
        // host.
        EXPECT_TRUE(!target.empty() && target[0] == '/' && target.compare(0, 2, "//") != 0)
            << target;
    }
    // Without a lower bound the loop would pass even if the pattern found no link at all.
    EXPECT_GT(links, 10);
}

TEST_F(ServerWebTest, TheStandingsRoutesWriteNothing) {
    // The version is compared at the end: a POST or DELETE that changed the tables would show
    // there even if its answer looked right.
    const std::uint64_t before = store_->TablesVersion();
    httplib::Client client("127.0.0.1", server_->Port());
    for (const char* path : {"/", "/t/1", "/api/tournaments", "/api/tournaments/1"}) {
        SCOPED_TRACE(path);
        auto post = client.Post(path, "x=1", "application/x-www-form-urlencoded");
        // The result is empty when the request got no answer, and reading its status would then be
        // invalid.
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, 404);
        auto del = client.Delete(path);
        ASSERT_TRUE(del);
        EXPECT_EQ(del->status, 404);
    }
    EXPECT_EQ(store_->TablesVersion(), before);
    // The game port's replies carry the same headers.
    const WebAnswer port = Get("/qorvel/qoGamePort.jsp");
    EXPECT_EQ(port.status, 404);
    EXPECT_EQ(port.policy, kPolicy);
}

namespace {

// Unpacks a gzip body in one call. Any failure gives a text no page equals, or an empty one, so
// the caller's comparison fails without a separate error path.
std::string Gunzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib accept only the gzip format, so a bare
    // zlib stream is refused.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    std::string out(1 << 20, '\0');
    // The cast is there because zlib declares its input pointer without const; inflate only reads
    // from it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END comes only if the whole stream was unpacked, so a body cut short or one larger
    // than the 1 MiB buffer counts as a failure.
    const bool done = inflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    inflateEnd(&z);
    return done ? out : "(not gzip)";
}

std::string Unbrotli(const std::string& data) {
    std::string out(1 << 20, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written, which then
    // sets the length of the result.
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                                &size, reinterpret_cast<std::uint8_t*>(out.data())) !=
        BROTLI_DECODER_RESULT_SUCCESS)
        return "(not brotli)";
    out.resize(size);
    return out;
}

}  // namespace

TEST_F(ServerWebTest, PagesGoOutCompressedToClientsThatTakeIt) {
    httplib::Client client("127.0.0.1", server_->Port());
    // Otherwise the client would unpack the body itself, and the compressed bytes and their size
    // could not be checked.
    client.set_decompress(false);
    struct Case {
        const char* accept;
        std::string coding;
    };
    // A quality of 0 refuses a coding, so "gzip;q=0, identity" must get the plain body. With both
    // offered, brotli has the higher quality and wins.
    const std::vector<Case> cases = {
        {"gzip, deflate", "gzip"},
        {"br;q=1.0, gzip;q=0.8", "br"},
        {"gzip;q=0, identity", ""},
        {"identity", ""},
    };
    for (const char* path : {"/t/1", "/api/tournaments/1", "/", "/api/tournaments",
                             "/web/standings.css", "/web/standings.js"}) {
        const WebAnswer plain = Get(path);
        ASSERT_EQ(plain.status, 200);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + " " + c.accept);
            auto res = client.Get(path, {{"Accept-Encoding", c.accept}});
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200);
            // A missing header reads as an empty string, so the empty coding in the table means
            // that no Content-Encoding was sent.
            EXPECT_EQ(res->get_header_value("Content-Encoding"), c.coding);
            // Vary is needed on plain answers too, or a cache could hand one client's form to
            // another that cannot read it.
            EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
            // Each form is brought back to plain text, so all of them can be held against the same
            // body.
            const std::string body = c.coding == "gzip" ? Gunzip(res->body)
                                     : c.coding == "br" ? Unbrotli(res->body)
                                                        : res->body;
            EXPECT_TRUE(body == plain.body) << body.size() << " bytes, not " << plain.body.size();
            if (!c.coding.empty()) {
                EXPECT_LT(res->body.size(), plain.body.size());
            }
            // The compressed form's own tag is known too.
            const std::string tag = res->get_header_value("ETag");
            // The tag goes back with the same Accept-Encoding it was received under, as a browser
            // would send it.
            auto same = client.Get(path, {{"Accept-Encoding", c.accept}, {"If-None-Match", tag}});
            ASSERT_TRUE(same);
            EXPECT_EQ(same->status, 304);
            EXPECT_EQ(same->body, "");
        }
    }
}
