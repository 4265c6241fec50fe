// Big tables through the real server: a hundred rows a page with links between the pages, the
// find form's answer that leads to a player's row, the JSON in slices that add up to the whole
// table, the header that lets any site read the JSON, and the way in the pub's screen shows as
// the request and the served game give it.
#include <httplib.h>

#include <fstream>

#include "StandingsFixture.h"
#include "store/TextRules.h"

namespace {

// Two full pages of a hundred rows and one of fifty. The tests below write out what follows from
// it, such as 3 pages, row r250 and offset 245, so a change here means changing them too.
constexpr int kBigRows = 250;

// The rows array of a table's JSON, without its brackets.
std::string RowsOf(const std::string& json) {
    const std::size_t from = json.find("\"rows\":[");
    const std::size_t to = json.rfind("]}");
    // An answer without a rows array gives "?", which no real slice equals, while an empty array
    // gives an empty string. The last of the three tests keeps the length below from wrapping
    // under zero.
    if (from == std::string::npos || to == std::string::npos || to < from + 8) return "?";
    // The opening mark is 8 characters long. In {"rows":[]} it starts at 1 and the closing ]} at
    // 9, so the length is 9 - 1 - 8 = 0.
    return json.substr(from + 8, to - from - 8);
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

// Gives each test a table of 250 players on top of what StandingsTest sets up, in which a player's
// number is also the place: Player 150 stands at row r150. The rows go straight into the store,
// and the tests read them back over HTTP with Get or Fetch.
class ServerPagingTest : public StandingsTest {
protected:
    void SetUp() override {
        StandingsTest::SetUp();
        big_ = store_->AddTournament("Big Cup", *ParseIsoTime("2026-01-01T00:00:00Z"),
                                     *ParseIsoTime("2034-01-01T00:00:00Z"), 15, 0);
        for (int i = 0; i < kBigRows; ++i) {
            const std::string login = "big" + std::to_string(i);
            ASSERT_EQ(store_->AddAccount(login, "no hash", "Player " + std::to_string(i + 1)),
                      StoreOutcome::kDone);
            // Each score is ten below the one before, so no two players tie: i = 149 is Player 150
            // with 90000 - 1490 = 88510 points, and the lowest score is 87510.
            ResultClaim claim{big_,
                              store_->FindAccount(login)->id,
                              static_cast<unsigned>(90000 - i * 10),
                              0.01 * i,
                              "A11E/",
                              0,
                              ""};
            ASSERT_EQ(store_->KeepBest(claim), StoreOutcome::kDone);
        }
    }
    std::string Path(const std::string& rest = "") const {
        return "/t/" + std::to_string(big_) + rest;
    }
    // Port 0 means the fixture's own server. httplib does not follow redirects unless told to, so
    // a 303 and its Location reach the caller as they were sent.
    httplib::Result Fetch(const std::string& path, const httplib::Headers& headers = {},
                          int port = 0) const {
        httplib::Client client("127.0.0.1", port ? port : server_->Port());
        client.set_read_timeout(60);
        return client.Get(path.c_str(), headers);
    }

    std::int64_t big_ = 0;
};

TEST_F(ServerPagingTest, TablesComeAHundredRowsAPageWithLinksBetweenThePages) {
    const struct {
        std::string query;
        int first, last;  // the rows' places in the whole table
        std::vector<std::string> links;
        std::vector<std::string> absent;
    } cases[] = {
        {"",
         1,
         100,
         {"?page=2\" rel=\"next\"", "<strong aria-current=\"page\">1</strong>", "?page=3\">3</a>"},
         {"rel=\"prev\""}},
        {"?page=2", 101, 200, {"?page=1\" rel=\"prev\"", "?page=3\" rel=\"next\""}, {}},
        {"?page=3", 201, 250, {"?page=2\" rel=\"prev\"", "?page=1\">1</a>"}, {"rel=\"next\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const WebAnswer a = Get(Path(c.query));
        ASSERT_EQ(a.status, 200);
        // Row ids count through the whole table, not the page: page 2 runs from r101 to r200, and
        // page 3 holds 250 - 201 + 1 = 50 rows.
        EXPECT_EQ(Count(a.body, "<tr id=\"r"), c.last - c.first + 1);
        // The closing quote belongs to the search, or r1 would also be found in r10 and r100.
        EXPECT_NE(a.body.find("<tr id=\"r" + std::to_string(c.first) + "\""), std::string::npos);
        EXPECT_NE(a.body.find("<tr id=\"r" + std::to_string(c.last) + "\""), std::string::npos);
        EXPECT_EQ(a.body.find("<tr id=\"r" + std::to_string(c.last + 1) + "\""), std::string::npos);
        EXPECT_EQ(Count(a.body, "<nav class=\"pages\""), 2) << "above and under the rows";
        for (const std::string& link : c.links)
            EXPECT_NE(a.body.find(link), std::string::npos) << link;
        for (const std::string& text : c.absent)
            EXPECT_EQ(a.body.find(text), std::string::npos) << text;
    }
    // A page past the last is answered as not found, rather than empty or cut back to page 3, and
    // the answer says how many pages there are.
    EXPECT_EQ(Get(Path("?page=4")).status, 404);
    EXPECT_NE(Get(Path("?page=4")).body.find("This table has 3 pages."), std::string::npos);
}

TEST_F(ServerPagingTest, FindLeadsToThePlayersRowOnItsPage) {
    // Last of all, under the 250 players: a name with letters beyond ASCII.
    ASSERT_EQ(store_->AddAccount("zoe", "no hash", "ZOË Straße"), StoreOutcome::kDone);
    // With 5 points, far below the 87510 of Player 250, this player takes place 251, at the end of
    // page 3.
    ResultClaim claim{big_, store_->FindAccount("zoe")->id, 5, 0.0, "A11E/", 0, ""};
    ASSERT_EQ(store_->KeepBest(claim), StoreOutcome::kDone);
    // The page of place p is (p - 1) / 100 rounded down, plus 1: 150 gives page 2 and 251 page 3,
    // while page 1 needs no query. "Player 24" is also part of Player 240 to 249, which stand
    // lower, so row 24 is the answer for the whole name and for its part.
    const struct {
        const char* name;
        std::string find;
        std::string location;  // empty: no player, the first page with a notice
    } cases[] = {
        {"a whole name in other letters", "pLAYER%20150", Path("?page=2#r150")},
        {"a whole name before a longer one holding it", "Player%2024", Path("#r24")},
        {"part of a name: the best such row", "ayer%2024", Path("#r24")},
        {"part of a name", "yer%2017", Path("#r17")},
        {"the last page", "Player%20250", Path("?page=3#r250")},
        {"accented letters in the other case", "zo%C3%AB", Path("?page=3#r251")},
        {"an accent written apart", "Zoe%CC%88%20stra", Path("?page=3#r251")},
        {"sharp s as ss", "STRASSE", Path("?page=3#r251")},
        {"nobody", "%3Cb%3ENobody", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto res = Fetch(Path("?find=" + c.find));
        ASSERT_TRUE(res);
        if (c.location.empty()) {
            EXPECT_EQ(res->status, 200);
            EXPECT_NE(res->body.find("No player called &ldquo;&lt;b&gt;Nobody&rdquo;"),
                      std::string::npos)
                << res->body;
            EXPECT_NE(res->body.find("value=\"&lt;b&gt;Nobody\""), std::string::npos);
            EXPECT_EQ(Count(res->body, "<tr id=\"r"), 100);
        } else {
            EXPECT_EQ(res->status, 303);
            EXPECT_EQ(res->get_header_value("Location"), c.location);
        }
    }
    // Bytes that are no UTF-8 come back as the replacement character, escaped all the same.
    const auto broken = Fetch(Path("?find=%C3%3Cb%3E"));
    ASSERT_TRUE(broken);
    // %C3 opens a two-byte character but < cannot continue it, so only that byte is replaced, and
    // the < after it is kept and escaped.
    EXPECT_NE(broken->body.find("No player called &ldquo;\xEF\xBF\xBD&lt;b&gt;&rdquo;"),
              std::string::npos);
    EXPECT_EQ(broken->body.find("\xC3&"), std::string::npos) << "the lone byte went out";
}

TEST_F(ServerPagingTest, TheJsonComesInSlicesThatMakeTheWholeTable) {
    const std::string api = "/api/tournaments/" + std::to_string(big_);
    const auto whole = Fetch(api);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(whole->body.find("\"players\":250,\"offset\":0,\"limit\":null,\"rows\":["),
              std::string::npos);
    EXPECT_EQ(Count(whole->body, "\"rank\":"), kBigRows);
    std::string joined;
    for (int offset = 0; offset < kBigRows; offset += 100) {
        const auto page = Fetch(api + "?offset=" + std::to_string(offset) + "&limit=100");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("\"offset\":" + std::to_string(offset) + ",\"limit\":100,"),
                  std::string::npos);
        // RowsOf drops the brackets, so slices joined by commas must match the whole array byte
        // for byte, ranks included.
        joined += (joined.empty() ? "" : ",") + RowsOf(page->body);
    }
    EXPECT_EQ(joined, RowsOf(whole->body));
    EXPECT_EQ(RowsOf(Fetch(api + "?offset=250")->body), "");
    EXPECT_EQ(Count(Fetch(api + "?offset=245")->body, "\"rank\":"), 5);

    const struct {
        const char* query;
        const char* error;
    } refused[] = {
        {"?limit=0", "limit is a whole number from 1 to 1000"},
        {"?limit=1001", "limit is a whole number from 1 to 1000"},
        {"?limit=ten", "limit is a whole number from 1 to 1000"},
        {"?offset=-1", "offset is a whole number from 0 on"},
        {"?offset=01", "offset is a whole number from 0 on"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.query);
        const auto res = Fetch(api + r.query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->body, std::string("{\"error\":\"") + r.error + "\"}\n");
        // A script on another site can read the error text only if the refusal carries the header
        // too.
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    }
    for (const std::string path : {"/api/tournaments", "/api/tournaments/99"})
        EXPECT_EQ(Fetch(path)->get_header_value("Access-Control-Allow-Origin"), "*") << path;
    // get_header_value gives an empty string for an absent header, so this holds when the HTML
    // page does not send it.
    EXPECT_EQ(Fetch("/t/1")->get_header_value("Access-Control-Allow-Origin"), "");
}

TEST_F(ServerPagingTest, TheWayInIsTheAddressTheScreenWasOpenedWith) {
    const std::string play = dir_.Path() + "/play";
    ASSERT_EQ(mkdir(play.c_str(), 0700), 0);
    // The stream is a temporary that closes at the end of the statement, so the page is written
    // before the server starts.
    std::ofstream(play + "/index.html") << "<!doctype html><title>Frothex</title>";
    CServerProcess served(DbPath(), dir_.Path() + "/served.err",
                          {"--play", play, "--trust-proxy", "127.0.0.1", "--frame-ancestors",
                           "self,https://pub.example"});
    ASSERT_GT(served.Port(), 0) << served.ErrorText();
    const std::string own = "127.0.0.1:" + std::to_string(served.Port());
    // With no headers given, httplib sends the host and port it connects to as Host, so the first
    // address is built on own. The page allows a line break after the scheme's two slashes and
    // after each later slash.
    const struct {
        const char* name;
        httplib::Headers headers;
        std::string address;  // as the page writes it, with its breaks; empty: none shown
    } cases[] = {
        {"as it was opened", {}, "http://<wbr>" + own + "/<wbr>play/<wbr>"},
        {"behind the proxy, by HTTPS",
         {{"Host", "pub.example"}, {"X-Forwarded-Proto", "https"}},
         "https://<wbr>pub.example/<wbr>play/<wbr>"},
        {"a host that is no host name", {{"Host", "a\"b"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto res = Fetch("/t/1?screen=1", c.headers, served.Port());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
                  "default-src 'self'; base-uri 'self'; form-action 'self'; frame-ancestors "
                  "'self' https://pub.example");
        // No address can be made from such a host, so the page leaves out the svg along with the
        // link.
        if (c.address.empty()) {
            EXPECT_EQ(res->body.find("join-address"), std::string::npos);
            EXPECT_EQ(res->body.find("<svg"), std::string::npos);
        } else {
            EXPECT_NE(res->body.find("<a href=\"/play/\">" + c.address + "</a>"), std::string::npos)
                << res->body;
        }
    }
    // The game keeps its own policy, which no site may frame.
    const auto game = Fetch("/play/", {}, served.Port());
    ASSERT_TRUE(game);
    EXPECT_NE(game->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    // Without the game, the screen leads to the table itself.
    EXPECT_NE(Get("/t/1?screen=1")
                  .body.find("<a href=\"/t/1\">http://<wbr>127.0.0.1:" +
                             std::to_string(server_->Port()) + "/<wbr>t/<wbr>1</a>"),
              std::string::npos);
}
