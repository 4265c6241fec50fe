// The admin command line on a real store file: what each command prints, its exit status, and
// the input it refuses with one line on standard error.
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "FileText.h"
#include "GameLogMaker.h"
#include "ServerFixture.h"

namespace {

// Drives the admin commands through Tool and checks exit status, output and error text. The
// AdminCase entries run in order on one store, so later ones build on accounts and tournaments
// that earlier ones made. The next test sets the tool against a running server, to show that
// removals, locks and renames reach its replies without a restart. The remaining tests look at the
// SQLite store itself: the bytes its files hold, its schema version and journal mode, and where it
// is created by default.
struct AdminCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;  // exact standard output
};

}  // namespace

TEST_P(ServerTest, AdminCommandsInTurn) {
    // Order matters: bob must exist before the duplicate account and the taken alias, amy before
    // her alias is set, and tournament 1 before the commands that name it. Refused entries expect
    // status 2 and no output.
    const std::vector<AdminCase> cases = {
        {"an account", {"add-account", "bob", "--alias", "Bob"}, "secret pw\n", 0, ""},
        {"an account without alias", {"add-account", "amy"}, "pw2\r\n", 0, ""},
        {"a duplicate account", {"add-account", "bob"}, "x\n", 2, ""},
        {"a taken alias", {"add-account", "carl", "--alias", "Bob"}, "x\n", 2, ""},
        {"no password", {"add-account", "dan"}, "", 2, ""},
        {"an empty password", {"add-account", "dan"}, "\n", 2, ""},
        {"an alias holding #", {"add-account", "dan", "--alias", "D#n"}, "x\n", 2, ""},
        {"set an alias", {"set-alias", "amy", "Amy"}, "", 0, ""},
        {"set a taken alias", {"set-alias", "amy", "Bob"}, "", 2, ""},
        {"alias of an unknown account", {"set-alias", "zed", "Zed"}, "", 2, ""},
        {"alias holding <", {"set-alias", "amy", "A<my"}, "", 2, ""},
        {"alias holding %", {"set-alias", "amy", "100%"}, "", 2, ""},
        {"alias holding a line break", {"set-alias", "amy", "A\nmy"}, "", 2, ""},
        {"alias holding STATE", {"set-alias", "amy", "xSTATE=OK"}, "", 2, ""},
        {"alias not UTF-8", {"set-alias", "amy", "\xff"}, "", 2, ""},
        {"lock", {"lock", "bob"}, "", 0, ""},
        {"unlock", {"unlock", "bob"}, "", 0, ""},
        {"lock an unknown account", {"lock", "zed"}, "", 2, ""},
        {"a tournament",
         {"add-tournament", "--title", "Caf\xC3\xA9 Cup", "--start", "2026-12-01T10:00:00Z",
          "--days", "0.5", "--seed", "42"},
         "",
         0,
         "1\n"},
        {"a tournament from now with a random seed",
         {"add-tournament", "--title", "Now", "--start", "now", "--days", "2"},
         "",
         0,
         "2\n"},
        {"a title holding #",
         {"add-tournament", "--title", "A#B", "--start", "now", "--days", "1"},
         "",
         2,
         ""},
        {"a title holding ALIAS",
         {"add-tournament", "--title", "ALIAS=x", "--start", "now", "--days", "1"},
         "",
         2,
         ""},
        {"a title holding a line break",
         {"add-tournament", "--title", "A\r\nB", "--start", "now", "--days", "1"},
         "",
         2,
         ""},
        {"no such date",
         {"add-tournament", "--title", "T", "--start", "2026-02-30T00:00:00Z", "--days", "1"},
         "",
         2,
         ""},
        {"no days", {"add-tournament", "--title", "T", "--start", "now"}, "", 2, ""},
        {"zero days",
         {"add-tournament", "--title", "T", "--start", "now", "--days", "0"},
         "",
         2,
         ""},
        {"past the game's 32-bit dates",
         {"add-tournament", "--title", "T", "--start", "2038-01-19T00:00:00Z", "--days", "1"},
         "",
         2,
         ""},
        {"a seed past 32 bits",
         {"add-tournament", "--title", "T", "--start", "now", "--days", "1", "--seed",
          "2147483648"},
         "",
         2,
         ""},
        {"an empty table", {"table", "1"}, "", 0, ""},
        {"the table of an unknown tournament", {"table", "9"}, "", 2, ""},
        {"a table id that is no number", {"table", "x"}, "", 2, ""},
        {"no suspects in an empty table", {"suspects", "1"}, "", 0, ""},
        {"the suspects of an unknown tournament", {"suspects", "9"}, "", 2, ""},
        {"remove from an unknown tournament", {"remove-result", "9", "Bob"}, "", 2, ""},
        {"remove a result that is not there", {"remove-result", "1", "Bob"}, "", 2, ""},
        {"an unknown command", {"frobnicate"}, "", 2, ""},
        {"no command", {}, "", 2, ""},
        {"an unknown option", {"lock", "bob", "--force", "yes"}, "", 2, ""},
        {"too many arguments", {"lock", "bob", "amy"}, "", 2, ""},
        {"--listen without a port", {"serve", "--listen", "127.0.0.1"}, "", 2, ""},
        {"a certificate without a key", {"serve", "--tls-cert", "c.pem"}, "", 2, ""},
        {"a trusted proxy without its address", {"serve", "--trust-proxy"}, "", 2, ""},
        {"a frame source that ends the policy's directive",
         {"serve", "--frame-ancestors", "'self'; script-src *"},
         "",
         2,
         ""},
        {"'none' beside a site",
         {"serve", "--frame-ancestors", "'none' https://a.example"},
         "",
         2,
         ""},
        {"no frame source", {"serve", "--frame-ancestors", " "}, "", 2, ""},
        {"a line break in the frame sources",
         {"serve", "--frame-ancestors", "'self'\nX: y"},
         "",
         2,
         ""},
        {"a pool size, taken on any store", {"table", "1", "--db-connections", "4"}, "", 0, ""},
        {"a pool of no connections", {"table", "1", "--db-connections", "0"}, "", 2, ""},
        {"a pool past the work threads", {"table", "1", "--db-connections", "97"}, "", 2, ""},
        {"a pool size that is no number", {"table", "1", "--db-connections", "4x"}, "", 2, ""},
        {"a pool without its size", {"table", "1", "--db-connections"}, "", 2, ""},
    };
    for (const AdminCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = Tool(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            // One line, and it names the program.
            EXPECT_EQ(r.err.rfind("frothex-server: ", 0), 0u) << r.err;
            // The first line break must be the last character, so there is one line. An empty text
            // would pass this check, since size() - 1 wraps to npos, which find returns too, but
            // the check above refuses it.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        }
    }

    const ToolResult list = Tool({"tournaments"});
    ASSERT_EQ(list.status, 0);
    std::istringstream lines(list.out);
    std::string first, second, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, rest);
    // The end is derived: 0.5 days from 10:00 is 22:00 the same day. The title must come back as
    // the same UTF-8 bytes.
    EXPECT_EQ(first, "1\t2026-12-01T10:00:00Z\t2026-12-01T22:00:00Z\t42\t0\tCaf\xC3\xA9 Cup");
    // The start and the seed differ from run to run, so just the id and the title are checked.
    EXPECT_TRUE(second.rfind("2\t", 0) == 0 && second.find("\tNow") != std::string::npos) << second;
    // The refused titles, dates and seeds must have left no third tournament behind.
    EXPECT_EQ(rest, "");
}

TEST_P(ServerTest, ResultsAreRemovedByAliasAndLockingTakesEffect) {
    AddAccount("bob", "pw", "Bob");
    AddAccount("amy", "pw", "Amy");
    // Begun an hour ago, so the games, played about 302 seconds after the start, lie in the past.
    const std::int64_t id = AddTournament("Cup", IsoTimeAgo(3600), "1");
    StartServer();
    auto result = [&](const std::string& user, const std::string& score) {
        const std::string log = MakeGameLog(1234, static_cast<std::uint32_t>(std::stoul(score)));
        // ASSERT_FALSE can't be used here: it returns without a value, and this lambda returns a
        // string. A missing log is reported and the post still goes out.
        EXPECT_FALSE(log.empty()) << score;
        return Post(GameBody(user, "pw",
                             "cmd=setTourGame&tour=" + std::to_string(id) + "&score=" + score +
                                 "&log=" + FormEncode(log) + "&time=" + MadeGameDays()))
            .body;
    };
    EXPECT_EQ(result("bob", "500"), "STATE=OK%");
    EXPECT_EQ(result("amy", "700"), "STATE=OK%");
    // Bob's result came first, yet Amy's 700 leads: rows go by score. The last column is days
    // since the start, and 0.003495 is about 302 seconds.
    EXPECT_EQ(Tool({"table", std::to_string(id)}).out,
              "1\tAmy\t700\t0.003495\n2\tBob\t500\t0.003495\n");

    const std::string table = GameBody("amy", "pw", "cmd=getTourTable&tour=" + std::to_string(id));
    // The same results in the game's form: no rank, and a time of 0.003501 days, about half a
    // second above the tool's 0.003495.
    EXPECT_EQ(Post(table).body, "Amy#|700#|0.003501 <br>Bob#|500#|0.003501 <br>STATE=OK%");

    // Changes made by another process show in the very next reply of the running server.
    EXPECT_EQ(Tool({"remove-result", std::to_string(id), "Amy"}).status, 0);
    EXPECT_EQ(Tool({"table", std::to_string(id)}).out, "1\tBob\t500\t0.003495\n");
    EXPECT_EQ(Post(table).body, "Bob#|500#|0.003501 <br>STATE=OK%");

    EXPECT_EQ(Tool({"lock", "bob"}).status, 0);
    // The password is right, so the lock alone stops this; the same score goes through after the
    // unlock.
    EXPECT_EQ(result("bob", "900"), "STATE=USER_LOCKED%");
    EXPECT_EQ(Tool({"unlock", "bob"}).status, 0);
    EXPECT_EQ(result("bob", "900"), "STATE=OK%");

    // A renamed player keeps the row; the table shows the new alias.
    EXPECT_EQ(Tool({"set-alias", "bob", "Robert"}).status, 0);
    // One row with 900: the better score took the place of Bob's 500, and the row follows the
    // account, not the alias.
    EXPECT_EQ(Post(table).body, "Robert#|900#|0.003501 <br>STATE=OK%");
}

TEST_F(SqliteServerTest, PasswordsAreKeptOnlyAsArgon2idHashes) {
    AddAccount("bob", "UnmistakablePassword42", "Bob");
    ASSERT_EQ(Tool({"tournaments"}).status, 0);  // a second process closes the file cleanly
    std::string files;
    // In WAL mode new pages can still be in the -wal file and not in the main one, so both are
    // searched.
    for (const char* suffix : {"", "-wal"})
        files += ReadFileText(DbPath() + suffix);
    EXPECT_EQ(files.find("UnmistakablePassword42"), std::string::npos);
    // Shows that the search above looked at real account data; empty or unread files would pass it
    // as well.
    EXPECT_NE(files.find("$argon2id$"), std::string::npos);
}

TEST_F(SqliteServerTest, SchemaIsVersionedAndANewerFileIsRefused) {
    AddAccount("bob", "pw", "Bob");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // This number and the 7 set below must move together with the schema: 7 stands for a file one
    // version ahead.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 6);
    sqlite3_finalize(stmt);
    // WAL mode is stored in the file, so this new connection reports it without having set it.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    // An open statement would make sqlite3_close fail with SQLITE_BUSY and leave the connection
    // open while the tool runs.
    sqlite3_finalize(stmt);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const ToolResult r = Tool({"tournaments"});
    // Status 1, where refused input in AdminCommandsInTurn gives 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("newer server"), std::string::npos) << r.err;
}

TEST_F(SqliteServerTest, DefaultStoreLivesUnderXdgDataHome) {
    const std::string home = dir_.Path() + "/data";
    // The tool inherits this variable. It is removed right after the run, before the checks, so
    // later tests don't see it.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const ToolResult r = RunServerTool(
        {"add-tournament", "--title", "T", "--start", "now", "--days", "1", "--seed", "3"});
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    // Opening for reading creates nothing, so this succeeds only if the file is already there.
    std::ifstream file(home + "/frothex-server/server.sqlite3");
    EXPECT_TRUE(file.good());
}
