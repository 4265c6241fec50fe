// Names as people write them, on both stores: what add-account takes and refuses, what the game
// port sends the game for them in its one byte a character, and what check-names finds among
// the names a store held before the rules.
#include "ServerFixture.h"

namespace {

struct NameCase {
    const char* what;
    std::string alias;    // as the operator types it, UTF-8
    std::string onWire;   // as the game reads it; empty: refused
    std::string problem;  // a part of the refusal's message
};

}  // namespace

TEST_P(ServerTest, NamesAsPeopleWriteThemThroughAddAccountAndTheGamePort) {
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
    int n = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string login = "player" + std::to_string(++n);
        const ToolResult r = Tool({"add-account", login, "--alias", c.alias}, "pw\n");
        EXPECT_EQ(r.status, c.onWire.empty() ? 2 : 0) << r.err;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    }
    ASSERT_EQ(Tool({"add-account", "zo\xC3\xAB", "--alias", "Zo\xC3\xAB"}, "pa\xC3\x9F!\n").status,
              2)
        << "Zoë's alias is taken by player1";
    ASSERT_EQ(Tool({"add-account", "zo\xC3\xAB"}, "pa\xC3\x9F!\n").status, 0);
    const ToolResult tilde = Tool({"add-account", "mike"}, "pa~ss|1\n");
    EXPECT_EQ(tilde.status, 2);
    EXPECT_NE(tilde.err.find("the password holds U+007E '~'"), std::string::npos) << tilde.err;
    EXPECT_EQ(Tool({"add-account", "x\xE2\x80\x8By"}, "pw\n").status, 2);
    const ToolResult dash = Tool(
        {"add-tournament", "--title", "Cup \xE2\x80\x93 Final", "--start", "now", "--days", "1"});
    EXPECT_EQ(dash.status, 2);
    EXPECT_NE(dash.err.find("write '-'"), std::string::npos) << dash.err;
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
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "account cid: the alias 'Ann ' ends with a space\n"
              "account dee: the alias 'ANN' looks like 'Ann'\n"
              "account eve: the alias 'Zoe\xCC\x88' writes an accent apart from its letter\n"
              "account pa~ul: the name holds U+007E '~', which the game cannot type (its keys "
              "and the Latin-1 letters)\n"
              "tournament 1: the title 'Cup \xE2\x80\x93 Final' holds U+2013 '\xE2\x80\x93', "
              "which the game cannot draw (it draws ISO 8859-1); write '-'\n");
}
