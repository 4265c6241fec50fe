// The operator's commands on both stores: passwords, the account list, removing accounts and
// tournaments, titles, the backup of a serving store, options around the command, and the
// store that a mistyped --db would otherwise make.
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <regex>

#include "GameLogMaker.h"
#include "ServerFixture.h"

namespace {

// Runs the server binary's operator commands against a test store and checks exit status, output
// and error text. The first test is a table of commands run in order on one store, so each row
// sees what the rows before it left. The next runs commands beside a live server and asks that
// server, over the game port and the web API, whether the change has reached it. The rest check
// backup copies and which commands may create a database file. Tool works on the fixture's own
// store, while RunServerTool takes the whole argument list and is used where a test names the
// store itself.
struct OperatorCase {
    const char* name;
    std::vector<std::string> args;
    // Fed to the command's standard input; set-password reads the new password from here, and
    // empty input is refused.
    std::string input;
    int status;
    std::string out;  // exact standard output
};

// Anything that stat can reach counts, a directory too. Every failure of stat, such as a missing
// parent directory, reads as absent.
bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST_P(ServerTest, OperatorCommandsInTurn) {
    AddAccount("bob", "pw", "Bob");
    AddAccount("amy", "pw");
    AddTournament("Cup", "2026-12-01T10:00:00Z", "1", "5");
    // The order matters: amy is locked, listed as locked, then removed, and the list after that
    // holds bob alone. Refused commands are followed by listings that show they changed nothing,
    // so "Winter Cup" survives the attempt to set "A#B", a title holding the # that separates
    // fields in the game port's replies. Tournament 1 is removed before the next is added, and
    // that one prints 2: the number of a removed tournament is not given out again.
    const std::vector<OperatorCase> cases = {
        {"the accounts", {"accounts"}, "", 0, "amy\t\topen\tnever\nbob\tBob\topen\tnever\n"},
        {"a new password", {"set-password", "bob"}, "new pw\n", 0, ""},
        {"a password for no account", {"set-password", "zed"}, "x\n", 2, ""},
        {"no password", {"set-password", "bob"}, "", 2, ""},
        {"lock", {"lock", "amy"}, "", 0, ""},
        {"a locked account listed",
         {"accounts"},
         "",
         0,
         "amy\t\tlocked\tnever\nbob\tBob\topen\tnever\n"},
        {"remove no account", {"remove-account", "zed"}, "", 2, ""},
        {"remove an account", {"remove-account", "amy"}, "", 0, ""},
        {"the one left", {"accounts"}, "", 0, "bob\tBob\topen\tnever\n"},
        {"a new title", {"set-title", "1", "Winter Cup"}, "", 0, ""},
        {"a title holding #", {"set-title", "1", "A#B"}, "", 2, ""},
        {"the title of no tournament", {"set-title", "9", "X"}, "", 2, ""},
        {"the retitled tournament",
         {"tournaments"},
         "",
         0,
         "1\t2026-12-01T10:00:00Z\t2026-12-02T10:00:00Z\t5\t0\tWinter Cup\n"},
        {"remove no tournament", {"remove-tournament", "9"}, "", 2, ""},
        {"remove a tournament", {"remove-tournament", "1"}, "", 0, ""},
        {"none left", {"tournaments"}, "", 0, ""},
        {"its table is gone", {"table", "1"}, "", 2, ""},
        {"options before the command",
         {"--seed", "3", "--title", "T", "add-tournament", "--start", "now", "--days", "1"},
         "",
         0,
         "2\n"},
        {"--db twice", {"--db", "x", "accounts"}, "", 2, ""},
        {"only options", {"--title", "T"}, "", 2, ""},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = Tool(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.status != 0) {
            // Searching backwards from position 0 can match only there, so this is a test for the
            // prefix.
            EXPECT_EQ(r.err.rfind("frothex-server: ", 0), 0u) << r.err;
            // The first line break has to be the last character, which makes the message exactly
            // one line. For empty text both sides would wrap to the same largest value and agree;
            // the prefix check above rules that case out.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        }
    }
    // --db after the command, as in "serve --db FILE".
    const ToolResult after = RunServerTool({"accounts", "--db", DbPath()});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "bob\tBob\topen\tnever\n");
}

TEST_P(ServerTest, OperatorChangesTakeEffectInTheServingServer) {
    AddAccount("bob", "pw", "Bob");
    AddAccount("amy", "pw", "Amy");
    // Begun an hour ago, so that a made game ending 302 s after the start already lies in the
    // past; the server refuses one that ends after its own clock.
    const std::int64_t id = AddTournament("Cup", IsoTimeAgo(3600), "1");
    const std::string tour = std::to_string(id);
    StartServer();
    // Sends a result whose log really makes the given score for seed 1234, so a refusal comes from
    // the login or the tournament and not from the replay.
    auto send = [&](const std::string& user, const std::string& password, std::uint32_t score) {
        return Post(GameBody(user, password,
                             "cmd=setTourGame&tour=" + tour + "&score=" + std::to_string(score) +
                                 "&log=" + FormEncode(MakeGameLog(1234, score)) +
                                 "&time=" + MadeGameDays()))
            .body;
    };
    // Both results must be stored before going on, as the tables below are compared with exactly
    // these rows. The logins also give the server the old passwords to remember.
    ASSERT_EQ(send("bob", "pw", 500), "STATE=OK%");
    ASSERT_EQ(send("amy", "pw", 700), "STATE=OK%");
    // Built with the new password before that is set, and posted only afterwards.
    const std::string table = GameBody("bob", "new pw", "cmd=getTourTable&tour=" + tour);

    // The old password stops working at once, though the server remembered it.
    ASSERT_EQ(Tool({"set-password", "bob"}, "new pw\n").status, 0);
    EXPECT_EQ(send("bob", "pw", 600), "STATE=LOGIN_FAILED%");
    // The made game ends at 302 s. The port sends the middle of that second, 302.5 / 86400 =
    // 0.003501 days. Bob's 600 is missing because its login failed.
    EXPECT_EQ(Post(table).body, "Amy#|700#|0.003501 <br>Bob#|500#|0.003501 <br>STATE=OK%");

    const ToolResult listed = Tool({"accounts"});
    // Both accounts have logged in by now, so a UTC time stands where "never" stood. The match
    // covers the whole output, so an extra line would fail it.
    EXPECT_TRUE(std::regex_match(
        listed.out, std::regex("amy\tAmy\topen\t\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n"
                               "bob\tBob\topen\t\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n")))
        << listed.out;

    // A removed account's results leave the tables, and it logs in no more.
    ASSERT_EQ(Tool({"remove-account", "amy"}).status, 0);
    EXPECT_EQ(Post(table).body, "Bob#|500#|0.003501 <br>STATE=OK%");
    EXPECT_EQ(send("amy", "pw", 800), "STATE=LOGIN_FAILED%");

    // The standings show a new title at once, and a removed tournament is gone.
    httplib::Client browser("127.0.0.1", server_->Port());
    // The old title has to be served first; otherwise finding the new one later would not show
    // that anything changed.
    ASSERT_NE(browser.Get("/api/tournaments/" + tour)->body.find("\"title\":\"Cup\""),
              std::string::npos);
    ASSERT_EQ(Tool({"set-title", tour, "Winter Cup"}).status, 0);
    EXPECT_NE(browser.Get("/api/tournaments/" + tour)->body.find("\"title\":\"Winter Cup\""),
              std::string::npos);
    ASSERT_EQ(Tool({"remove-tournament", tour}).status, 0);
    EXPECT_EQ(browser.Get("/api/tournaments/" + tour)->status, 404);
    // The login is right and the score is higher, so only the missing tournament can be the reason
    // for this answer.
    EXPECT_EQ(send("bob", "new pw", 900), "STATE=TOUR_UNAVAILABLE%");
}

// The tournament is added so that the store exists at all: on SQLite, serve refuses a file that is
// not there. With no account the server still starts and only reports it.
TEST_P(ServerTest, ServeOnAStoreWithoutAccountsSaysSo) {
    AddTournament("Cup", "now", "1");
    StartServer();
    EXPECT_NE(server_->ErrorText().find("the store holds no account"), std::string::npos)
        << server_->ErrorText();
}

TEST_P(ServerTest, BackupIsOnlyForSqlite) {
    AddAccount("bob", "pw", "Bob");
    const std::string copy = dir_.Path() + "/copy.sqlite3";
    const ToolResult r = Tool({"backup", copy});
    if (kind_ == StoreKind::kPostgres) {
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("pg_dump"), std::string::npos) << r.err;
        // The refusal must come before anything is written, so no empty file is left behind.
        EXPECT_FALSE(Exists(copy));
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
        // Reading the copy through the tool shows that it opens as a store and holds the account,
        // which the mere presence of a file would not.
        EXPECT_EQ(RunServerTool({"--db", copy, "accounts"}).out, "bob\tBob\topen\tnever\n");
    }
}

TEST_F(SqliteServerTest, BackupOfAServingStoreIsWholeAndNeverOverwrites) {
    AddAccount("bob", "pw", "Bob");
    const std::int64_t id = AddTournament("Cup", IsoTimeAgo(3600), "1");
    StartServer();
    // This row is written by the running server, so the copy must take in what a live process has
    // stored, not just what the tool added before it started.
    ASSERT_EQ(Post(GameBody("bob", "pw",
                            "cmd=setTourGame&tour=" + std::to_string(id) + "&score=500&log=" +
                                FormEncode(MakeGameLog(1234, 500)) + "&time=" + MadeGameDays()))
                  .body,
              "STATE=OK%");
    const std::string copy = dir_.Path() + "/copy.sqlite3";
    ASSERT_EQ(Tool({"backup", copy}).status, 0);
    // The copy is a store of its own, with the rows the serving one held.
    const ToolResult table = RunServerTool({"--db", copy, "table", std::to_string(id)});
    EXPECT_EQ(table.status, 0) << table.err;
    // Rank, alias, score and time. The tool prints the stored time, 302 / 86400 = 0.003495,
    // without the half second the game port adds.
    EXPECT_EQ(table.out, "1\tBob\t500\t0.003495\n");

    const ToolResult again = Tool({"backup", copy});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find(copy), std::string::npos) << again.err;
    // The refused second backup must leave the first copy readable and with the same table.
    EXPECT_EQ(RunServerTool({"--db", copy, "table", std::to_string(id)}).out, table.out);
}

TEST_F(SqliteServerTest, OnlyTheAddingCommandsMakeAStoreFile) {
    const std::string missing = dir_.Path() + "/mistyped.sqlite3";
    // The first element spells out its type because the compiler cannot deduce one from bare
    // nested braces; the others then convert to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"serve", "--listen", "127.0.0.1:0"},
          {"tournaments"},
          {"accounts"},
          {"lock", "bob"},
          {"backup", dir_.Path() + "/copy.sqlite3"}}) {
        std::vector<std::string> all = {"--db", missing};
        all.insert(all.end(), args.begin(), args.end());
        SCOPED_TRACE(args[0]);
        const ToolResult r = RunServerTool(all);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "frothex-server: no database " + missing +
                             " (add-account or add-tournament makes one)\n");
        // SQLite by default creates a missing file when it opens one. Checking after each command
        // also ensures that the next one starts without the file.
        EXPECT_FALSE(Exists(missing));
    }
    EXPECT_EQ(RunServerTool({"--db", missing, "add-tournament", "--title", "T", "--start", "now",
                             "--days", "1"})
                  .status,
              0);
    EXPECT_TRUE(Exists(missing));
    // The same command on the same path was refused in the loop above; it succeeds now because
    // add-tournament has made the file.
    EXPECT_EQ(RunServerTool({"--db", missing, "tournaments"}).status, 0);
}
