// Names as people write them, on both stores: what add-account takes and refuses, what the game
// port sends the game for them in its one byte a character, and what check-names finds among
// the names a store held before the rules.
#include <httplib.h>

#include "ServerFixture.h"

namespace {

// One row serves two passes: add-account first, with the alias, then a login at the game port. An
// empty onWire marks a refusal in both: status 2 from the tool, then a failed login.
struct NameCase {
    const char* what;
    std::string alias;    // as the operator types it, UTF-8
    std::string onWire;   // as the game reads it; empty: refused
    std::string problem;  // a part of the refusal's message
};

}  // namespace

TEST_P(ServerTest, NamesAsPeopleWriteThemThroughAddAccountAndTheGamePort) {
    // The order of the rows matters: a look-alike is refused because an earlier row stored the
    // name it resembles, Zoë in the first row and Straße in the fourth. Literals are split after
    // \x9F and \xDF because a hex escape takes in every hex digit that follows, and the e of
    // Straße is one.
    const std::vector<NameCase> cases = {
        {"accented Latin", "Zo\xC3\xAB", "Zo\xEB", ""},
        {"an umlaut", "J\xC3\xBCrgen", "J\xFCrgen", ""},
        {"a slashed o", "S\xC3\xB8ren", "S\xF8ren", ""},
        {"sharp s",
         "Stra\xC3\x9F"
         "e",
         "Stra\xDF"
         "e",
         ""},
        {"ae, o slash, a ring", "\xC3\xA6\xC3\xB8\xC3\xA5", "\xE6\xF8\xE5", ""},
        {"the signs once drawn wide", "DJ~Mike|`", "DJ~Mike|`", ""},
        {"a separate accent, composed", "Rene\xCC\x81", "Ren\xE9", ""},
        {"a look-alike in case", "ZO\xC3\x8B", "", "looks like Zo\xC3\xAB"},
        {"a look-alike in normal form", "Zoe\xCC\x88", "", "looks like Zo\xC3\xAB"},
        {"a look-alike of sharp s", "STRASSE", "",
         "looks like Stra\xC3\x9F"
         "e"},
        {"only spaces", "   ", "", "is only spaces"},
        {"a trailing space", "Ann ", "", "ends with a space"},
        {"a zero-width space", "A\xE2\x80\x8Bnn", "", "U+200B"},
        {"a right-to-left override", "\xE2\x80\xAEnnA", "", "U+202E"},
        {"CJK", "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x8D", "", "U+674E"},
        {"an emoji", "\xF0\x9F\x8D\xBA", "", "U+1F37A"},
    };
    // Refused rows use up a number too, so both loops give a row the same login: the eighth row,
    // ZOË, is player8 in each, though its account is refused.
    int n = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string login = "player" + std::to_string(++n);
        const ToolResult r = Tool({"add-account", login, "--alias", c.alias}, "pw\n");
        EXPECT_EQ(r.status, c.onWire.empty() ? 2 : 0) << r.err;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    }
    // Only the alias is at fault here, and the refusal must leave nothing behind: the next call
    // adds the same login without an alias and has to succeed.
    ASSERT_EQ(Tool({"add-account", "zo\xC3\xAB", "--alias", "Zo\xC3\xAB"}, "pa\xC3\x9F!\n").status,
              2)
        << "Zoë's alias is taken by player1";
    ASSERT_EQ(Tool({"add-account", "zo\xC3\xAB"}, "pa\xC3\x9F!\n").status, 0);
    // A name typed with its accent apart is the same account.
    EXPECT_EQ(Tool({"lock", "zoe\xCC\x88"}).status, 0);
    EXPECT_EQ(Tool({"unlock", "zoe\xCC\x88"}).status, 0);
    // Passwords and login names must be typed in the game, aliases and titles only drawn, which is
    // why '~' is refused here but passes in the alias DJ~Mike|` above and in the title below.
    const ToolResult tilde = Tool({"add-account", "mike"}, "pa~ss|1\n");
    EXPECT_EQ(tilde.status, 2);
    EXPECT_NE(tilde.err.find("the password holds U+007E '~'"), std::string::npos) << tilde.err;
    EXPECT_EQ(Tool({"add-account", "x\xE2\x80\x8By"}, "pw\n").status, 2);
    const ToolResult dash = Tool(
        {"add-tournament", "--title", "Cup \xE2\x80\x93 Final", "--start", "now", "--days", "1"});
    EXPECT_EQ(dash.status, 2);
    EXPECT_NE(dash.err.find("write '-'"), std::string::npos) << dash.err;
    // Number 1 shows that the title refused just before took no number.
    ASSERT_EQ(AddTournament("Caf\xC3\xA9 | Cup ~ \xC2\xBD", "2026-01-01T00:00:00Z", "3000"), 1);

    StartServer();
    n = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string login = "player" + std::to_string(++n);
        const PortAnswer a = Post(GameBody(login, "pw", "cmd=getTourList"));
        if (c.onWire.empty()) {
            EXPECT_EQ(a.body, "STATE=LOGIN_FAILED%");
        } else {
            // é and ½ are two bytes each in UTF-8 and leave as the single bytes E9 and BD. A lone
            // | in the title passes unchanged, as the mark between fields is the pair #|.
            EXPECT_NE(a.body.find("#|Caf\xE9 | Cup ~ \xBD#|"), std::string::npos) << a.body;
            EXPECT_NE(a.body.find("STATE=OK%ALIAS=" + c.onWire + "%"), std::string::npos) << a.body;
        }
    }
    // The game sends Zoë's login and password one byte a character.
    EXPECT_EQ(Post(GameBody("zo\xEB", "pa\xDF!", "cmd=getTourList")).body, "STATE=USER_NO_ALIAS%");
}

TEST_P(ServerTest, CheckNamesListsWhatTheStoreHeldBeforeTheRules) {
    AddAccount("ann", "pw", "Ann");
    AddAccount("bea", "pw", "Bea");
    EXPECT_EQ(Tool({"check-names"}).out,
              "every account name, alias and title is one the game can draw and type\n");
    {
        // Written before the rules, straight into the store.
        const auto store = OpenStore();
        store->AddAccount("cid", "x", "Ann ");
        store->AddAccount("dee", "x", "ANN");
        store->AddAccount("pa~ul", "x", "");
        store->AddAccount("eve", "x", "Zoe\xCC\x88");
        store->AddTournament("Cup \xE2\x80\x93 Final", 0, 86400, 1, 0);
    }
    const ToolResult r = Tool({"check-names"});
    // Findings do not make the command fail; its output alone tells of them.
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared: accounts come by name and not in the order they were added,
    // eve before pa~ul, then the tournament. The empty alias of pa~ul draws no complaint.
    EXPECT_EQ(r.out,
              "account cid: the alias 'Ann ' ends with a space\n"
              "account dee: the alias 'ANN' looks like 'Ann'\n"
              "account eve: the alias 'Zoe\xCC\x88' writes an accent apart from its letter\n"
              "account pa~ul: the name holds U+007E '~', which the game cannot type (its keys "
              "and the Latin-1 letters)\n"
              "tournament 1: the title 'Cup \xE2\x80\x93 Final' holds U+2013 '\xE2\x80\x93', "
              "which the game cannot draw (it draws ISO 8859-1); write '-'\n");
}

// The standings page and the game's table show each alias letter for letter alike; one the
// store held before the rules, which the game cannot draw, shows as the game's question marks.
TEST_P(ServerTest, TheStandingsPageShowsTheNamesAsTheGameDoes) {
    AddAccount("zoe", "pw", "Zo\xC3\xAB");
    AddAccount("jurgen", "pw", "J\xC3\xBCrgen");
    ASSERT_EQ(AddTournament("Caf\xC3\xA9 Cup", "2026-01-01T00:00:00Z", "3000"), 1);
    {
        const auto store = OpenStore();
        store->AddAccount("lee", "x", "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x8D");
        std::uint32_t score = 3000;
        for (const char* name : {"zoe", "jurgen", "lee"}) {
            ResultClaim claim;
            claim.tournamentId = 1;
            claim.accountId = store->FindAccount(name)->id;
            // The score drops before it is used, so the three get 2500, 2000 and 1500 and stand in
            // the order they are named.
            claim.score = score -= 500;
            claim.days = 0.5;
            claim.log = std::string("log of ") + name;
            ASSERT_EQ(store->KeepBest(claim), StoreOutcome::kDone);
        }
    }
    StartServer();
    const std::string game = Post(GameBody("zoe", "pw", "cmd=getTourTable&tour=1")).body;
    EXPECT_NE(game.find("Zo\xEB#|2500#|"), std::string::npos) << game;
    EXPECT_NE(game.find("J\xFCrgen#|2000#|"), std::string::npos) << game;
    // Lee's alias is three characters in nine bytes, and a mark stands for a character, not for a
    // byte; the <br> in front and the #| behind rule out a longer run.
    EXPECT_NE(game.find(" <br>???#|1500#|"), std::string::npos) << game;

    httplib::Client web("127.0.0.1", server_->Port());
    const auto page = web.Get("/t/1");
    ASSERT_TRUE(page);
    for (const char* shown : {"<h1>Caf\xC3\xA9 Cup</h1>", ">Zo\xC3\xAB<", ">J\xC3\xBCrgen<",
                              ">?"
                              "?\x3F<"})
        EXPECT_NE(page->body.find(shown), std::string::npos) << shown << "\n" << page->body;
    EXPECT_EQ(page->body.find("\xE6\x9D\x8E"), std::string::npos);
    const auto json = web.Get("/api/tournaments/1");
    ASSERT_TRUE(json);
    EXPECT_NE(json->body.find("\"alias\":\"???\""), std::string::npos) << json->body;
}
