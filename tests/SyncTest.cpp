// The synchronisation as a player runs it: the real game, headless on the virtual clock, logs
// in on the on-screen keyboard against the real tournament server (or, for the answers that
// server never gives, a small server of the test's own) on 127.0.0.1, and its status box, its
// screens and both stores are read back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "GameLogMaker.h"
#include "GamePortStub.h"
#include "ScriptedGame.h"
#include "ServerProcess.h"
#include "TablePlayer.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"
#include "rules/GameState.h"

namespace {

// The game's clock, in seconds, at the start of a script. The two times below lie a million
// seconds either side of it, so a tournament stored with them is open throughout a run.
constexpr std::int64_t kEpoch = 1100000000;
constexpr int kStart = 1099000000;
constexpr int kEnd = 1101000000;
const char* kPassword = "sesame42";  // typed on the lower keys
// Menu, chooser, login screen: the user name field has the focus.
const std::string kToLogin = kPastIntro + "tap 160 128\nwait 300\ntap 105 221\nwait 300\n";
// The click moves the focus, and the short wait lets it take effect before typing begins;
// otherwise the password could end up in the user name field.
const std::string kFocusPassword = "tap 150 96\nwait 100\n";
const std::string kSynchronize = "tap 125 223\n";

// Types the user name (into an empty field) and the password and taps Synchronize...
std::string LogIn(const std::string& user, const std::string& password) {
    // Ends with the tap on Synchronize and no wait, so the waits a test adds count from the moment
    // the synchronisation starts.
    return TypeLines(user, 97, 125) + kFocusPassword + TypeLines(password, 97, 125) + kSynchronize;
}

// Compares the inside of the status box with the message drawn centred at (160, 120), so a
// different message, or none, fails.
bool ShowsStatus(const CGapiSurface& shot, const CStr& message) {
    return ShowsText(shot, Rect{21, 81, 299, 159}, message, 160, 120, kAnchorCentre, kAnchorCentre);
}

// The chooser is up again: its white background around the header strip.
bool ShowsChooser(const CGapiSurface& shot) {
    return shot.GetPixel(2, 2) == RGB(255, 255, 255) && shot.GetPixel(160, 120) != RGB(0, 0, 0);
}

// Recognises the login screen by its centred heading alone, whatever its fields hold.
bool ShowsLogin(const CGapiSurface& shot) {
    return ShowsText(shot, Rect{100, 2, 220, 30}, CStr("LOGIN"), 160, 9, kAnchorCentre,
                     kAnchorStart);
}

// The program time a script lets pass, in milliseconds.
std::int64_t ScriptMs(const std::string& script) {
    // Adds up the numbers after each "wait ", five characters long; atoll stops at the line end.
    // "wait 300", a tap and "wait 200" give 500, as taps and keys count for nothing.
    std::int64_t total = 0;
    for (std::size_t at = script.find("wait "); at != std::string::npos;
         at = script.find("wait ", at + 5))
        total += std::atoll(script.c_str() + at + 5);
    return total;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Writes a number as the export does, eight hex digits in lower case: 3500 becomes dword:00000dac.
std::string Dword(std::uint32_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "dword:%08x", v);
    return text;
}

// The text of one key's section of an export, up to the next key.
std::string Section(const std::string& exported, const std::string& key) {
    // The closing bracket is part of the search, so asking for tournament 5 finds neither its row
    // "5\0" nor tournament 51. A missing key gives an empty text, in which no expected value can
    // be found.
    const std::string head = "[Software\\qorvel\\Frothex\\" + key + "]\n";
    const std::size_t at = exported.find(head);
    if (at == std::string::npos) return {};
    const std::size_t end = exported.find("\n[", at + head.size());
    return exported.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// One stored result without its log: the date is 0xe10 = 3600 and the score 0x64 = 100. The caller
// must add the blank line that ends the section.
std::string RowKey(int id, int row) {
    return "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) + "\\" +
           std::to_string(row) +
           "]\n\"PLAYER_NAME\"=\"Ann\"\n\"SCORE_DATE\"=dword:00000e10\n"
           "\"SCORE\"=dword:00000064\n";
}

std::string RowWithLog(int id, const std::string& log) {
    // The length is taken from the log itself, so the two always agree: "ZZ" is stored with length
    // 2.
    return RowKey(id, 0) + "\"SCORE_LOG_LEN\"=" + Dword(static_cast<std::uint32_t>(log.size())) +
           "\n\"SCORE_LOG\"=\"" + log + "\"\n\n";
}

// The real tournament server in a directory of the test's own, with three accounts: ann (alias
// Ann), bob without an alias, cy locked.
class RealServerTest : public testing::Test {
protected:
    void SetUp() override {
        // The database lies in the game's own directory, so each test starts with fresh accounts.
        // The passwords go in as the tool's input, one line each, not among its arguments.
        db_ = game_.Dir() + "/server.sqlite3";
        ASSERT_EQ(Tool({"add-account", "ann", "--alias", "Ann"}, std::string(kPassword) + "\n"), 0);
        ASSERT_EQ(Tool({"add-account", "bob"}, "bobpass\n"), 0);
        ASSERT_EQ(Tool({"add-account", "cy", "--alias", "Cy"}, "cypass\n"), 0);
        ASSERT_EQ(Tool({"lock", "cy"}), 0);
    }
    // Puts the database option before each command, so the tool works on the same file as the
    // server. The whole result stays in last_ until the next call, for tests that need its output.
    int Tool(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> all = {"--db", db_};
        all.insert(all.end(), args.begin(), args.end());
        last_ = RunServerTool(all, input);
        return last_.status;
    }
    // The tool prints the new tournament's id and atoi reads it; output that does not start with a
    // number gives 0.
    int AddTournament(const std::string& title, const std::string& start, const std::string& days,
                      int seed) {
        EXPECT_EQ(Tool({"add-tournament", "--title", title, "--start", start, "--days", days,
                        "--seed", std::to_string(seed)}),
                  0)
            << last_.err;
        return std::atoi(last_.out.c_str());
    }
    // Has to run before Play, which passes on the address set here. The port is whatever the
    // server reports, and 0 means that it did not start.
    void Serve() {
        server_ = std::make_unique<CServerProcess>(db_, game_.Dir() + "/server.log");
        ASSERT_NE(server_->Port(), 0) << server_->ErrorText();
        address_ = "127.0.0.1:" + std::to_string(server_->Port());
    }
    ProgramResult Play(const std::string& script) {
        return game_.Play(script, {"--server", address_});
    }
    // The game plays minutes of program time in seconds of the wall clock, and the server takes
    // no result that ends after its own clock: the tournament moves back by that much, as if
    // those minutes had passed.
    void MoveTournamentBack(int tournament, int seconds) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
        // Start and end move by the same amount, so the tournament keeps its length.
        const std::string sql = "UPDATE tournaments SET start_time = start_time - " +
                                std::to_string(seconds) + ", end_time = end_time - " +
                                std::to_string(seconds) +
                                " WHERE id = " + std::to_string(tournament);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // What the server holds for a tournament and an alias: score and log, by SQL of its file.
    bool ServerResult(int tournament, const std::string& alias, std::uint32_t& score,
                      std::string& log) {
        sqlite3* db = nullptr;
        bool found = false;
        // Opened read-only, since the server may be running on the same file.
        if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            // The join goes through the account's present alias, so after a change of alias the
            // same result is found only under the new one. When nothing is found, score and log
            // keep the values they had.
            sqlite3_prepare_v2(db,
                               "SELECT score, log FROM results JOIN accounts ON accounts.id = "
                               "results.account WHERE tournament = ? AND alias = ?",
                               -1, &q, nullptr);
            sqlite3_bind_int(q, 1, tournament);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the alias.
            sqlite3_bind_text(q, 2, alias.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW) {
                score = static_cast<std::uint32_t>(sqlite3_column_int64(q, 0));
                log = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
                found = true;
            }
            sqlite3_finalize(q);
        }
        // SQLite normally hands out a connection even when opening fails, so it is closed on both
        // paths.
        sqlite3_close(db);
        return found;
    }

    CScriptedGame game_;
    std::string db_;
    std::string address_;
    ToolResult last_;
    // Declared last and so destroyed first: the server stops before the game object, whose
    // directory holds its database and log.
    std::unique_ptr<CServerProcess> server_;
};

TEST_F(RealServerTest, AWholeRoundSendsTheShownScoreWithItsLog) {
    const int seed = 42;
    const int id = AddTournament("Spring Cup", "now", "7", seed);
    ASSERT_GT(id, 0);
    Serve();

    // Play is tapped 200 ms into a second, so the level is dealt in that second with the
    // tournament's seed. Logging in stores the tournament, which then has no result to send.
    std::string toPlay = kToLogin + LogIn("ann", kPassword) + "wait 9000\n" +
                         game_.ShotLine("synced.png") + "tap 100 57\nwait 300\n";
    // Brings the total to 200 ms past a full second. If the script so far takes 12,300 ms, the
    // remainder is 300 and the wait 900, which makes 13,200, and the deal falls in second 13. The
    // wait is always at least 201 ms.
    toPlay += "wait " + std::to_string(1200 - ScriptMs(toPlay) % 1000) + "\n";
    const std::int64_t dealt = (ScriptMs(toPlay)) / 1000;
    // Works out the same deal as the game from the clock's second and the tournament's seed. If
    // the tap fell into another second, the moves would be meant for different cards.
    CTablePlayer player(
        CLevelRules::TournamentSeed(static_cast<std::int32_t>(kEpoch + dealt), seed));
    const PlayedLevel level = player.Play(1, 4, 3);
    ASSERT_GE(level.combinations, 1) << "the seeded deal offers no combination";
    // The moves assume the level has been dealt, hence the wait before them. The 245 seconds after
    // them let the round end and its result be stored.
    ProgramResult r = Play(toPlay + "tap 294 221\nwait 1590\n" + level.script + "wait 245000\n" +
                           game_.ShotLine("over.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto synced = game_.Shot("synced.png");
    EXPECT_TRUE(ShowsChooser(*synced));
    // Only the beginning of the line is compared, because the date after "till" depends on the day
    // the test runs.
    const std::string firstRow = "1. " + std::to_string(id) + "  Spring Cup  till  ";
    const CStr listed(firstRow.c_str());
    EXPECT_TRUE(ShowsText(*synced, Rect{6, 50, 7 + MainFontWidth(listed), 65}, listed, 7, 51,
                          kAnchorStart, kAnchorStart))
        << "the fetched tournament is listed";
    const std::string played = game_.Export();
    EXPECT_TRUE(Has(played, "\"USER_ALIAS\"=\"ann\"")) << played;
    EXPECT_FALSE(Has(played, kPassword));
    EXPECT_TRUE(Has(played, "\"CURRENT_TORNAMENT_ID\"=" + Dword(id))) << played;
    const std::string row = Section(played, "Tournaments\\" + std::to_string(id) + "\\0");
    ASSERT_TRUE(Has(row, "\"PLAYER_NAME\"=\"Ann\"")) << played;
    ASSERT_TRUE(Has(row, "\"SCORE\"=" + Dword(static_cast<std::uint32_t>(level.points)))) << row;
    const std::size_t logAt = row.find("\"SCORE_LOG\"=\"");
    ASSERT_NE(logAt, std::string::npos) << row;
    // The 13 characters skipped are the value's name with its quotes, the equals sign and the
    // opening quote; the log runs to the next quote.
    const std::string log = row.substr(logAt + 13, row.find('"', logAt + 13) - logAt - 13);
    ASSERT_FALSE(log.empty());
    // Has to happen between the two runs: the first one needs the tournament open now, and the
    // second sends a result that must not lie in the server's future.
    MoveTournamentBack(id, 600);

    // The next login screen has the user name; only the password is typed.
    r = Play(kPastIntro + "tap 160 128\nwait 300\ntap 105 221\nwait 300\n" + kFocusPassword +
             game_.ShotLine("again.png") + TypeLines(kPassword, 97, 125) + kSynchronize +
             "wait 3500\n" + game_.ShotLine("sent.png") + "wait 6000\n" +
             game_.ShotLine("done.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsText(*game_.Shot("again.png"), Rect{91, 50, 314, 69}, CStr("ann"), 92,
                          49 + (21 - MainFontHeight()) / 2, kAnchorStart, kAnchorStart, 0));
    const CStr sent = CStr("Tournament: ") + CStr(id) + CStr(" has been sent!");
    EXPECT_TRUE(ShowsStatus(*game_.Shot("sent.png"), sent));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("done.png")));

    std::uint32_t score = 0;
    std::string serverLog;
    ASSERT_TRUE(ServerResult(id, "Ann", score, serverLog));
    // The score worked out from the planned moves must match what the game showed, stored and
    // sent, and what the server accepted.
    EXPECT_EQ(score, static_cast<std::uint32_t>(level.points));
    EXPECT_EQ(serverLog, log);
    const std::string refilled = game_.Export();
    // After sending, row 0 is filled from the server's table. It shows the same player and score,
    // but its log length of 0 tells it from the row the game wrote itself.
    const std::string back = Section(refilled, "Tournaments\\" + std::to_string(id) + "\\0");
    EXPECT_TRUE(Has(back, "\"PLAYER_NAME\"=\"Ann\"")) << refilled;
    EXPECT_TRUE(Has(back, "\"SCORE\"=" + Dword(score))) << back;
    EXPECT_TRUE(Has(back, "\"SCORE_LOG_LEN\"=dword:00000000")) << "rows of the server have no log";
    EXPECT_FALSE(Has(refilled, kPassword));
    EXPECT_FALSE(Has(server_->ErrorText(), kPassword)) << "the access log";
}

// A player named Zoë logs in with the ë typed on the keyboard and sees her name, the title and
// the other players' names in the hall of fame letter for letter as the server holds them.
TEST_F(RealServerTest, ZoeSeesHerNameAndTheOthersInTheHallOfFame) {
    ASSERT_EQ(Tool({"add-account", "zo\xC3\xAB", "--alias", "Zo\xC3\xAB"}, "m\xC3\xBCsli\n"), 0)
        << last_.err;
    ASSERT_EQ(Tool({"add-account", "jurgen", "--alias", "J\xC3\xBCrgen"}, "pw\n"), 0);
    ASSERT_EQ(Tool({"add-account", "soren", "--alias", "S\xC3\xB8ren"}, "pw\n"), 0);
    const int id = AddTournament("Zo\xC3\xAB's Cup | \xC2\xBD ~", "now", "7", 5);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    const std::string results =
        "INSERT INTO results SELECT " + std::to_string(id) +
        ", id, CASE name WHEN 'jurgen' THEN 900 ELSE 800 END, 0.01, name, 0 FROM accounts "
        "WHERE name IN ('jurgen', 'soren')";
    EXPECT_EQ(sqlite3_exec(db, results.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Serve();

    // The user name field has the focus; "zo" on the keys, the ë and the ü from the keyboard.
    const ProgramResult r =
        Play(kToLogin + TypeLines("zo", 97, 125) + "text \xC3\xAB\n" + kFocusPassword +
             TypeLines("m", 97, 125) + "text \xC3\xBC\n" + TypeLines("sli", 97, 125) +
             kSynchronize + "wait 9000\n" + "tap 100 57\nwait 300\ntap 250 221\nwait 300\n" +
             game_.ShotLine("hall.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string played = game_.Export();
    EXPECT_TRUE(Has(played, "\"USER_ALIAS\"=\"zo\xC3\xAB\"")) << played;
    EXPECT_TRUE(Has(played, "\"TOURNAMENT_PLAYER\"=\"Zo\xC3\xAB\"")) << played;

    const auto hall = game_.Shot("hall.png");
    const std::string heading = ReadText(*hall, Rect{0, 86, 320, 104}).ToUtf8();
    EXPECT_TRUE(Has(heading, "  Zo\xC3\xAB's Cup | \xC2\xBD ~  ")) << heading;
    const int scoreLeft = 220 - MainFontWidth(CStr("10000000"));
    EXPECT_EQ(ReadText(*hall, Rect{30, 107, scoreLeft, 125}).ToUtf8(), "J\xC3\xBCrgen");
    EXPECT_EQ(ReadText(*hall, Rect{30, 125, scoreLeft, 143}).ToUtf8(), "S\xC3\xB8ren");
}

TEST_F(RealServerTest, ARefusedLoginShowsItsMessageAndStoresNothing) {
    Serve();
    struct Case {
        const char* user;
        const char* password;
        const char* message;
    };
    // A variable of its own because the case below keeps only a pointer to its characters. The
    // message names the host without the port.
    const std::string noAlias = "ERROR: Check Game Alias at 127.0.0.1!";
    const Case cases[] = {{"ann", "wrong", "ERROR: Login FAILED!"},
                          {"nobody", kPassword, "ERROR: Login FAILED!"},
                          {"cy", "cypass", "ERROR: User is LOCKED!"},
                          {"bob", "bobpass", noAlias.c_str()}};
    // All four cases run on the same game store, so a login that left something behind would also
    // show in the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // The shots fall 0.5, 1.5, 3 and 5.5 seconds after the tap on Synchronize, one for each
        // stage: connecting, sending, the refusal, and the chooser again.
        const ProgramResult r = Play(
            kToLogin + LogIn(c.user, c.password) + "wait 500\n" + game_.ShotLine("connecting.png") +
            "wait 1000\n" + game_.ShotLine("sending.png") + "wait 1500\n" +
            game_.ShotLine("refused.png") + "wait 2500\n" + game_.ShotLine("after.png"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(ShowsStatus(*game_.Shot("connecting.png"), CStr("Connecting...")));
        EXPECT_TRUE(ShowsStatus(*game_.Shot("sending.png"), CStr("Sending results...")));
        EXPECT_TRUE(ShowsStatus(*game_.Shot("refused.png"), CStr(c.message)));
        EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png"))) << "back to the chooser";
        const std::string stored = game_.Export();
        EXPECT_FALSE(Has(stored, "USER_ALIAS")) << stored;
        EXPECT_FALSE(Has(stored, "Tournaments\\1]")) << stored;
    }
}

// A server name too long for the status box is cut there with "...", the message's end kept.
TEST_F(RealServerTest, ALongServerNameIsCutToFitTheStatusBox) {
    Serve();
    // Names under .localhost reach 127.0.0.1 whatever the resolver.
    const std::string host = "the-friday-night-league-of-the-corner-bar.localhost";
    // Bob is used because the message for an account without an alias is the one that contains the
    // server's name.
    address_ = host + ":" + std::to_string(server_->Port());
    const ProgramResult r =
        Play(kToLogin + LogIn("bob", "bobpass") + "wait 3000\n" + game_.ShotLine("refused.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto shot = game_.Shot("refused.png");
    int cut = -1;
    // Where the cut falls depends on the font, so each beginning of the name is tried and the
    // longest match is kept. Texts wider than 276 pixels cannot fit and are left out before the
    // pixels are compared. With no match, cut stays -1 and the test fails.
    for (int n = 1; n < static_cast<int>(host.size()); ++n) {
        const CStr message =
            CStr("ERROR: Check Game Alias at ") + CStr(host.substr(0, n).c_str()) + CStr("...!");
        if (MainFontWidth(message) <= 276 && ShowsStatus(*shot, message)) cut = n;
    }
    EXPECT_GT(cut, 3) << "the message with the name's beginning, inside the box";
}

TEST_F(RealServerTest, ARefusedResultIsDroppedAndAnExpiredOneKeptNotCounted) {
    const int refused = AddTournament("Open", "now", "7", 5);
    const int expired = AddTournament("Old", "2020-01-01T00:00:00Z", "1", 6);
    Serve();
    game_.Import("REGEDIT4\n\n" + TournamentKey(refused, "Open", kStart, kEnd, "Ann") +
                 RowWithLog(refused, "ZZ") + TournamentKey(expired, "Old", kStart, kEnd, "Ann") +
                 RowWithLog(expired, "A1/5/"));
    const ProgramResult r =
        Play(kToLogin + LogIn("ann", kPassword) + "wait 4500\n" + game_.ShotLine("refused.png") +
             "wait 3000\n" + game_.ShotLine("expired.png") + "wait 2000\n" +
             game_.ShotLine("received.png") + "wait 2000\n" + game_.ShotLine("done.png") +
             "wait 3000\n" + game_.ShotLine("after.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto message = [](const char* head, int id, const char* tail) {
        return CStr(head) + CStr(id) + CStr(tail);
    };
    EXPECT_TRUE(ShowsStatus(*game_.Shot("refused.png"),
                            message("ERROR: Tournament: ", refused, " is INVALID!")));
    EXPECT_TRUE(ShowsStatus(*game_.Shot("expired.png"),
                            message("ERROR: Tournament: ", expired, " is EXPIRED!")));
    EXPECT_TRUE(ShowsStatus(*game_.Shot("received.png"), CStr("Tournaments have been received!")));
    EXPECT_TRUE(ShowsStatus(*game_.Shot("done.png"), CStr("Synchronization has been done!")));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));

    const std::string stored = game_.Export();
    const std::string open = Section(stored, "Tournaments\\" + std::to_string(refused));
    EXPECT_TRUE(Has(open, "\"TOURNAMENT_SEED\"=dword:00000005")) << "fetched again\n" << stored;
    EXPECT_FALSE(Has(stored, "Tournaments\\" + std::to_string(refused) + "\\0]"))
        << "its refused row went with it\n"
        << stored;
    // The result too late for the server stays in that tournament's table, not counted, and no
    // synchronisation sends it again.
    const std::string old = Section(stored, "Tournaments\\" + std::to_string(expired));
    EXPECT_TRUE(Has(old, "\"TOURNAMENT_RESULT_EXPIRED\"=dword:00000001")) << stored;
    const std::string oldRow = Section(stored, "Tournaments\\" + std::to_string(expired) + "\\0");
    EXPECT_TRUE(Has(oldRow, "\"SCORE\"=dword:00000064")) << stored;
    EXPECT_TRUE(Has(oldRow, "\"SCORE_LOG_LEN\"=dword:00000000")) << stored;
    EXPECT_TRUE(Has(stored, "\"USER_ALIAS\"=\"ann\"")) << stored;
    std::uint32_t score = 0;
    std::string log;
    EXPECT_FALSE(ServerResult(refused, "Ann", score, log));
}

// Two players on one machine: a result played under Ann's name waits for Ann's own login and is
// never sent by another account as its own; the account that synced last still sends its
// result after the admin gave it another alias.
TEST_F(RealServerTest, AResultIsSentOnlyByThePlayerWhoseNameItWasPlayedUnder) {
    const int seed = 31;
    const int id = AddTournament("Club Night", "now", "7", seed);
    // The rows are dated 3600 seconds into the tournament. Two hours back, that moment lies an
    // hour in the past, so the server can accept it.
    MoveTournamentBack(id, 7200);
    ASSERT_EQ(Tool({"add-account", "dan", "--alias", "Dan"}, "danpass\n"), 0);
    Serve();
    // Both games end at the rows' score date, an hour into the tournament.
    const std::string log = MakeGameLog(seed, 3500, 3600 - 242);
    ASSERT_FALSE(log.empty());
    // Written out by hand because RowWithLog has a fixed score of 100, which would not agree with
    // the 3500 points of this log.
    const std::string annRow =
        "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) +
        "\\0]\n\"PLAYER_NAME\"=\"Ann\"\n\"SCORE_DATE\"=dword:00000e10\n"
        "\"SCORE\"=" +
        Dword(3500) + "\n\"SCORE_LOG_LEN\"=" + Dword(static_cast<std::uint32_t>(log.size())) +
        "\n\"SCORE_LOG\"=\"" + log + "\"\n\n";
    game_.Import("REGEDIT4\n\n" + TournamentKey(id, "Club Night", kStart, kEnd, "Ann", seed) +
                 annRow);

    // Dan's login itself succeeds; only the sending is held back, and the wait of 12 seconds lets
    // the synchronisation finish before the store is read.
    ProgramResult r = Play(kToLogin + LogIn("dan", "danpass") + "wait 4500\n" +
                           game_.ShotLine("waits.png") + "wait 12000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const CStr waits = CStr("Tournament: ") + CStr(id) + CStr(" waits for Ann!");
    EXPECT_TRUE(ShowsStatus(*game_.Shot("waits.png"), waits));
    std::uint32_t score = 0;
    std::string serverLog;
    EXPECT_FALSE(ServerResult(id, "Dan", score, serverLog)) << "Ann's game is not Dan's";
    std::string stored = game_.Export();
    EXPECT_TRUE(Has(stored, "\"USER_ALIAS\"=\"dan\"")) << stored;
    // The tournament must still belong to Ann after Dan's synchronisation, or her result could
    // later be sent as his.
    const std::string tournament = Section(stored, "Tournaments\\" + std::to_string(id));
    EXPECT_TRUE(Has(tournament, "\"TOURNAMENT_PLAYER\"=\"Ann\"")) << stored;
    EXPECT_TRUE(Has(Section(stored, "Tournaments\\" + std::to_string(id) + "\\0"), log))
        << "the waiting result is kept\n"
        << stored;
    EXPECT_FALSE(Has(stored, "Tournaments\\" + std::to_string(id) + "\\1]"))
        << "nor is its table refilled under it\n"
        << stored;

    // Ann clears the name the login screen offers and logs in; then, with another alias from
    // the admin, she sends a better game of hers.
    const std::string clearName = "key BackSpace\nkey BackSpace\nkey BackSpace\n";
    r = Play(kToLogin + clearName + LogIn("ann", kPassword) + "wait 16000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(ServerResult(id, "Ann", score, serverLog)) << server_->ErrorText();
    EXPECT_EQ(score, 3500u);
    EXPECT_EQ(serverLog, log);
    EXPECT_FALSE(ServerResult(id, "Dan", score, serverLog));

    // Only the server learns the new alias. The game still has the tournament and the row under
    // "Ann", and knows from its stored user name that ann was the last to synchronise.
    ASSERT_EQ(Tool({"set-alias", "ann", "Annie"}), 0);
    const std::string better = MakeGameLog(seed, 4200, 3600 - 242);
    ASSERT_FALSE(better.empty());
    // Replaces the refilled row with a better game of the same seed, again dated 3600 seconds into
    // the tournament, still played under the old alias.
    game_.Import(
        "REGEDIT4\n\n" + TournamentKey(id, "Club Night", kStart, kEnd, "Ann", seed) +
        "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) +
        "\\0]\n\"PLAYER_NAME\"=\"Ann\"\n\"SCORE_DATE\"=dword:00000e10\n\"SCORE\"=" + Dword(4200) +
        "\n\"SCORE_LOG_LEN\"=" + Dword(static_cast<std::uint32_t>(better.size())) +
        "\n\"SCORE_LOG\"=\"" + better + "\"\n\n");
    // The name field already holds "ann" from the last login, so only the password is typed.
    r = Play(kToLogin + kFocusPassword + TypeLines(kPassword, 97, 125) + kSynchronize +
             "wait 16000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Found under "Annie" because the result belongs to the account, not to the alias it was
    // played under; 4200 points have replaced the 3500.
    ASSERT_TRUE(ServerResult(id, "Annie", score, serverLog)) << server_->ErrorText();
    EXPECT_EQ(score, 4200u);
    stored = game_.Export();
    EXPECT_TRUE(Has(Section(stored, "Tournaments\\" + std::to_string(id)),
                    "\"TOURNAMENT_PLAYER\"=\"Annie\""))
        << stored;
}

// How Dan's run is cut short after the list came: the proxy in front of the real server
// answers the table request with 503, or holds it till the time-out, or till the window closes.
enum class Interruption { kServiceUnavailable, kTimeOut, kWindowClosed };

class InterruptedRunTest : public RealServerTest,
                           public testing::WithParamInterface<Interruption> {};

// Ann synchronises fully; Dan's run is interrupted at the table; Dan plays; Ann synchronises:
// Dan's result is not sent under Ann's account, and it waits in the store for Dan.
TEST_P(InterruptedRunTest, AResultIsNeverSentUnderTheAccountThatSynchronisedBefore) {
    const int seed = 31;
    const int id = AddTournament("Club Night", "now", "7", seed);
    MoveTournamentBack(id, 7200);
    ASSERT_EQ(Tool({"add-account", "dan", "--alias", "Dan"}, "danpass\n"), 0);
    Serve();
    ProgramResult r = Play(kToLogin + LogIn("ann", kPassword) + "wait 12000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(Has(game_.Export(), "\"USER_ALIAS\"=\"ann\""));

    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    const std::string real = address_;
    CGamePortStub proxy([&](const FormFields& form) {
        if (form.at("cmd") != "getTourTable") return ForwardForm(real, form);
        if (GetParam() == Interruption::kServiceUnavailable)
            return StubReply{503, "<html><body>Service Unavailable</body></html>"};
        std::unique_lock<std::mutex> guard(lock);
        released.wait_for(guard, std::chrono::seconds(120), [&] { return release; });
        return StubReply{503, ""};
    });
    const std::string clearName = "key BackSpace\nkey BackSpace\nkey BackSpace\n";
    const std::string danLogsIn = kToLogin + clearName + LogIn("dan", "danpass");
    const std::string ends = GetParam() == Interruption::kWindowClosed ? "wait 6000\n"
                             : GetParam() == Interruption::kTimeOut    ? "wait 132000\n"
                                                                       : "wait 12000\n";
    r = game_.Play(danLogsIn + ends, {"--server", proxy.Address(), "--hung-request", "1000"});
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    released.notify_all();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string stored = game_.Export();
    ASSERT_TRUE(Has(stored, "\"USER_ALIAS\"=\"ann\"")) << "Dan's run did not complete\n" << stored;
    ASSERT_TRUE(
        Has(Section(stored, "Tournaments\\" + std::to_string(id)), "\"TOURNAMENT_PLAYER\"=\"Dan\""))
        << stored;

    // Dan's game, an hour into the tournament, as the game records it.
    const std::string log = MakeGameLog(seed, 3500, 3600 - 242);
    ASSERT_FALSE(log.empty());
    game_.Import(
        "REGEDIT4\n\n[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) +
        "\\0]\n\"PLAYER_NAME\"=\"Dan\"\n\"SCORE_DATE\"=dword:00000e10\n\"SCORE\"=" + Dword(3500) +
        "\n\"SCORE_LOG_LEN\"=" + Dword(static_cast<std::uint32_t>(log.size())) +
        "\n\"SCORE_LOG\"=\"" + log + "\"\n\n");
    r = Play(kToLogin + kFocusPassword + TypeLines(kPassword, 97, 125) + kSynchronize +
             "wait 4500\n" + game_.ShotLine("waits.png") + "wait 12000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("waits.png"),
                            CStr("Tournament: ") + CStr(id) + CStr(" waits for Dan!")));
    std::uint32_t score = 0;
    std::string serverLog;
    EXPECT_FALSE(ServerResult(id, "Ann", score, serverLog)) << "Dan's game is not Ann's";
    stored = game_.Export();
    EXPECT_TRUE(Has(Section(stored, "Tournaments\\" + std::to_string(id) + "\\0"), log))
        << "Dan's result waits for him\n"
        << stored;
}

INSTANTIATE_TEST_SUITE_P(Interruptions, InterruptedRunTest,
                         testing::Values(Interruption::kServiceUnavailable, Interruption::kTimeOut,
                                         Interruption::kWindowClosed));

// A game played in time and synchronised ten minutes after the end is taken within the grace
// time; the list holds no tournament that has not started.
TEST_F(RealServerTest, AResultPlayedInTimeIsTakenAfterTheEndWithinTheGraceTime) {
    const int seed = 23;
    const int late = AddTournament("Late", "now", "1", seed);
    const int upcoming = AddTournament("Next March", "2037-03-01T00:00:00Z", "7", 24);
    MoveTournamentBack(late, 86400 + 600);
    Serve();
    const std::string log = MakeGameLog(seed, 3500, 3600 - 242);
    ASSERT_FALSE(log.empty());
    game_.Import(
        "REGEDIT4\n\n" + TournamentKey(late, "Late", kStart, kEnd, "Ann", seed) +
        "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(late) +
        "\\0]\n\"PLAYER_NAME\"=\"Ann\"\n\"SCORE_DATE\"=dword:00000e10\n\"SCORE\"=" + Dword(3500) +
        "\n\"SCORE_LOG_LEN\"=" + Dword(static_cast<std::uint32_t>(log.size())) +
        "\n\"SCORE_LOG\"=\"" + log + "\"\n\n");
    const ProgramResult r = Play(kToLogin + LogIn("ann", kPassword) + "wait 3500\n" +
                                 game_.ShotLine("sent.png") + "wait 10000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("sent.png"),
                            CStr("Tournament: ") + CStr(late) + CStr(" has been sent!")));
    std::uint32_t score = 0;
    std::string serverLog;
    ASSERT_TRUE(ServerResult(late, "Ann", score, serverLog)) << server_->ErrorText();
    EXPECT_EQ(score, 3500u);
    const std::string stored = game_.Export();
    EXPECT_FALSE(Has(stored, "Tournaments\\" + std::to_string(upcoming) + "]"))
        << "not started: not listed\n"
        << stored;
}

// A tournament of a day and two seconds is stored a day and two seconds long: six decimals of
// a day, read back truncated, would make it a second short.
TEST_F(RealServerTest, TournamentDatesLandOnTheirSecond) {
    const int id = AddTournament("Odd", "now", "1", 8);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    const std::string sql =
        "UPDATE tournaments SET end_time = start_time + 86402 WHERE id = " + std::to_string(id);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Serve();
    const ProgramResult r = Play(kToLogin + LogIn("ann", kPassword) + "wait 12000\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string tournament = Section(game_.Export(), "Tournaments\\" + std::to_string(id));
    const auto value = [&](const std::string& name) {
        const std::string head = "\"" + name + "\"=dword:";
        const std::size_t at = tournament.find(head);
        return at == std::string::npos ? -1L
                                       : static_cast<long>(std::stoul(
                                             tournament.substr(at + head.size(), 8), nullptr, 16));
    };
    ASSERT_GT(value("TOURNAMENT_START_DATE"), 0) << tournament;
    EXPECT_EQ(value("TOURNAMENT_END_DATE") - value("TOURNAMENT_START_DATE"), 86402) << tournament;
}

// A run that fails after results were answered leaves the tournaments, the current one and
// the results not yet answered as they were; the answered ones wait no more. The proxy in front
// of the real server fails the second list, or the second result.
TEST_F(RealServerTest, AFailedRunKeepsThePlayersTournaments) {
    struct Case {
        const char* failing;
        bool secondWaits;  // the second result was not answered and still waits
    };
    const Case cases[] = {{"getTourList", false}, {"setTourGame", true}};
    Serve();
    int seed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // The tournaments of the case before stay, with nothing more to send.
        const int firstSeed = ++seed, secondSeed = ++seed;
        const int first = AddTournament("First", "now", "7", firstSeed);
        const int second = AddTournament("Second", "now", "7", secondSeed);
        MoveTournamentBack(first, 7200);
        MoveTournamentBack(second, 7200);
        std::string reg = "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"=" +
                          Dword(static_cast<std::uint32_t>(first)) + "\n\n";
        for (const int id : {first, second}) {
            const int idSeed = id == first ? firstSeed : secondSeed;
            const std::string log = MakeGameLog(idSeed, 3500, 3600 - 242);
            ASSERT_FALSE(log.empty());
            reg +=
                TournamentKey(id, id == first ? "First" : "Second", kStart, kEnd, "Ann", idSeed) +
                "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) +
                "\\0]\n\"PLAYER_NAME\"=\"Ann\"\n\"SCORE_DATE\"=dword:00000e10\n\"SCORE\"=" +
                Dword(3500) +
                "\n\"SCORE_LOG_LEN\"=" + Dword(static_cast<std::uint32_t>(log.size())) +
                "\n\"SCORE_LOG\"=\"" + log + "\"\n\n";
        }
        game_.Import(reg);
        int seen = 0;
        std::mutex lock;
        const std::string real = address_;
        CGamePortStub proxy([&](const FormFields& form) {
            std::lock_guard<std::mutex> guard(lock);
            if (form.at("cmd") == c.failing && ++seen == 2)
                return StubReply{503, "<html><body>Service Unavailable</body></html>"};
            return ForwardForm(real, form);
        });
        const ProgramResult r = game_.Play(kToLogin + LogIn("ann", kPassword) + "wait 7500\n" +
                                               game_.ShotLine("failed.png") + "wait 4000\n" +
                                               game_.ShotLine("after.png"),
                                           {"--server", proxy.Address()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(ShowsStatus(*game_.Shot("failed.png"), CStr("ERROR: Can't send request!")));
        auto after = game_.Shot("after.png");
        EXPECT_TRUE(ShowsChooser(*after));
        const CStr footer = CStr(first) + CStr("  First  till  ");
        EXPECT_TRUE(ShowsText(*after, Rect{6, 187, 8 + MainFontWidth(footer), 202}, footer, 8, 188,
                              kAnchorStart, kAnchorStart))
            << "the current tournament is still there";
        const std::string stored = game_.Export();
        for (const int id : {first, second}) {
            const std::string row = Section(stored, "Tournaments\\" + std::to_string(id) + "\\0");
            EXPECT_TRUE(Has(row, "\"SCORE\"=" + Dword(3500))) << id << "\n" << stored;
            const bool waits = id == second && c.secondWaits;
            EXPECT_EQ(Has(row, "\"SCORE_LOG_LEN\"=dword:00000000"), !waits) << id << "\n" << row;
        }
        std::uint32_t score = 0;
        std::string log;
        EXPECT_TRUE(ServerResult(first, "Ann", score, log));
        EXPECT_EQ(ServerResult(second, "Ann", score, log), !c.secondWaits);
    }
}

// The test's own servers, for the answers the real one never gives.
class OwnServerTest : public testing::Test {
protected:
    // Each test starts its own server, so the address is passed with each call instead of being
    // kept in the fixture.
    ProgramResult Play(const std::string& address, const std::string& script) {
        return game_.Play(script, {"--server", address});
    }
    // A silent server's request lets program time run on after a second, not the default ten.
    ProgramResult PlaySilent(const std::string& address, const std::string& script) {
        return game_.Play(script, {"--server", address, "--hung-request", "1000"});
    }
    CScriptedGame game_;
};

TEST_F(OwnServerTest, GarbageAndErrorPagesCannotBeSent) {
    // A state is missing, belongs to an error page, or is none the game knows. All of them must
    // end in the same message, whatever the HTTP status.
    const StubReply replies[] = {{200, "no state in here"},
                                 {500, "<html><body>STATE: broken</body></html>"},
                                 {404, "<html><body>Not Found</body></html>"},
                                 {200, "STATE=MAINTENANCE%"}};
    for (const StubReply& reply : replies) {
        SCOPED_TRACE(reply.body);
        CGamePortStub server([&](const FormFields&) { return reply; });
        const ProgramResult r =
            Play(server.Address(), kToLogin + LogIn("ann", "pw") + "wait 2500\n" +
                                       game_.ShotLine("refused.png") + "wait 3500\n" +
                                       game_.ShotLine("after.png"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(ShowsStatus(*game_.Shot("refused.png"), CStr("ERROR: Can't send request!")));
        EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
        // Exactly one request: a bad answer to the login is neither tried again nor followed by
        // other commands.
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].at("cmd"), "getTourList");
    }
}

// A hostile list of 100,000 tournaments is refused whole at login, with the game's message,
// and the store is as it was.
TEST_F(OwnServerTest, AListOfAHundredThousandTournamentsIsRefusedWhole) {
    std::string records;
    for (int id = 1; id <= 100000; ++id)
        records += ListRecord(id, "T", 7, -1, id);
    CGamePortStub server([&](const FormFields&) {
        // The records are well formed and the state is OK, so only the size of the list can be the
        // reason for the refusal.
        return StubReply{200, records + "STATE=OK%ALIAS=Ann%"};
    });
    const ProgramResult r = Play(server.Address(), kToLogin + LogIn("ann", "pw") + "wait 2500\n" +
                                                       game_.ShotLine("refused.png") +
                                                       "wait 3500\n" + game_.ShotLine("after.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("refused.png"), CStr("ERROR: Can't send request!")));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
    EXPECT_EQ(server.Requests().size(), 1u);
    const std::string stored = game_.Export();
    std::size_t tournaments = 0;
    // Counts each mention of a tournament key in the export. An untouched store has one; a list
    // stored even in part would add more.
    for (std::size_t at = stored.find("Tournaments\\"); at != std::string::npos;
         at = stored.find("Tournaments\\", at + 1))
        ++tournaments;
    EXPECT_EQ(tournaments, 1u) << "the local one only\n" << stored;
}

TEST_F(OwnServerTest, NoServerAtTheAddressCannotBeSent) {
    // Nothing listens on port 1 of the loopback: the connection is refused.
    const ProgramResult r = Play("127.0.0.1:1", kToLogin + LogIn("ann", "pw") + "wait 2500\n" +
                                                    game_.ShotLine("refused.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("refused.png"), CStr("ERROR: Can't send request!")));
}

TEST_F(OwnServerTest, AStoredServerAddressThatIsNoAddressCannotBeOpened) {
    // Port 99999 is above 65535, the highest there is. Play gets no server option here, so the
    // stored address is used, and it fails before any request, hence a message different from that
    // of a refused connection.
    game_.Import("REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"GAME_SERVER\"=\"host:99999\"\n");
    const ProgramResult r =
        game_.Play(kToLogin + LogIn("ann", "pw") + "wait 2500\n" + game_.ShotLine("refused.png") +
                   "wait 2500\n" + game_.ShotLine("after.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("refused.png"), CStr("ERROR: Can't open connection!")));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
}

// The two minutes are those spent waiting for the reply: the request goes out after the two
// first messages, two seconds in.
TEST_F(OwnServerTest, AServerThatNeverAnswersTimesOutAfterTwoMinutesOfProgramTime) {
    CSilentServer server;
    const auto began = std::chrono::steady_clock::now();
    const ProgramResult r = PlaySilent(
        server.Address(),
        kToLogin + LogIn("ann", "pw") + "wait 1500\n" + game_.ShotLine("sending.png") +
            "wait 120000\n" + game_.ShotLine("waiting.png") + "wait 1500\n" +
            game_.ShotLine("timedout.png") + "wait 3000\n" + game_.ShotLine("after.png"));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(server.Accepted(), 1);
    EXPECT_TRUE(ShowsStatus(*game_.Shot("sending.png"), CStr("Sending results...")));
    EXPECT_TRUE(ShowsStatus(*game_.Shot("waiting.png"), CStr("Sending results...")))
        << "still waiting 119.5 s into the request";
    EXPECT_TRUE(ShowsStatus(*game_.Shot("timedout.png"), CStr("ERROR: Can't send request!")));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
    EXPECT_LT(seconds, 100) << "program time, not real time";
    const std::string stored = game_.Export();
    EXPECT_FALSE(Has(stored, "Tournaments\\1")) << stored;
    EXPECT_FALSE(Has(stored, "USER_ALIAS")) << stored;
}

TEST_F(OwnServerTest, ClosingTheWindowDuringASyncEndsTheProgram) {
    CSilentServer server;
    const auto began = std::chrono::steady_clock::now();
    // The script ends 2.5 seconds after the tap, while the request is still unanswered. The
    // program must give it up and end normally, well before a minute of real time is over.
    const ProgramResult r =
        PlaySilent(server.Address(), kToLogin + LogIn("ann", "pw") + "wait 2500\n");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(server.Accepted(), 1);
    EXPECT_LT(seconds, 60);
}

// Keys and taps given while a request hangs: the window takes them at once, Cancel (tapped or
// Escape) aborts the request and ends the run with its message, and nothing else given then
// acts later (the tap on the chooser's Play starts no game). The run ends long before the
// time-out could come.
TEST_F(OwnServerTest, CancelDuringAHungRequestEndsTheRunAtOnce) {
    for (const char* cancel : {"tap 37 223\n", "key Escape\n"}) {
        SCOPED_TRACE(cancel);
        CSilentServer server;
        const ProgramResult r = PlaySilent(
            server.Address(),
            kToLogin + LogIn("ann", "pw") + "wait 2500\n" + "key Return\ntap 294 221\nkey a\n" +
                cancel + "wait 300\n" + game_.ShotLine("cancelled.png") + "tap 160 120\n" +
                "wait 2000\n" + game_.ShotLine("held.png") + "wait 1000\n" +
                game_.ShotLine("after.png") + "wait 2000\n" + game_.ShotLine("later.png"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_GE(server.Accepted(), 1);
        const CStr cancelled("Synchronization cancelled!");
        EXPECT_TRUE(ShowsStatus(*game_.Shot("cancelled.png"), cancelled));
        EXPECT_TRUE(ShowsStatus(*game_.Shot("held.png"), cancelled)) << "its full time";
        EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
        EXPECT_FALSE(ShowsLogin(*game_.Shot("after.png")));
        EXPECT_TRUE(ShowsChooser(*game_.Shot("later.png"))) << "no game started by itself";
        const std::string stored = game_.Export();
        EXPECT_FALSE(Has(stored, "USER_ALIAS")) << stored;
    }
}

// A key pressed while the request hangs leaves the window free: closing it ends the program
// at once, not when program time would have reached the time-out.
TEST_F(OwnServerTest, ClosingTheWindowAfterAKeyDuringAHungRequestEndsTheProgram) {
    CSilentServer server;
    const auto began = std::chrono::steady_clock::now();
    const ProgramResult r =
        PlaySilent(server.Address(),
                   kToLogin + LogIn("ann", "pw") + "wait 2500\nkey a\nkey Return\nwait 100\n");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(server.Accepted(), 1);
    EXPECT_LT(seconds, 60);
}

// Two tournaments without a result of the player, then 39 whose results have expired: their
// messages take more than two minutes, which is the player's time, not the server's.
class ManyResultsTest : public OwnServerTest {
protected:
    void SetUp() override {
        std::string reg = "REGEDIT4\n\n";
        for (int id = 1; id <= 41; ++id) {
            reg += TournamentKey(id, "T", kStart, kEnd, "Ann");
            // Tournaments 1 and 2 get no row and so have nothing to send; 3 to 41 make the 39
            // results.
            if (id > 2) reg += RowWithLog(id, "A1/");
        }
        game_.Import(reg);
    }
    // Each result sent is answered as expired. Anything else gets an OK with an alias but no
    // tournaments, so the login succeeds and the sending goes on.
    CGamePortStub server{[](const FormFields& form) {
        if (form.at("cmd") == "setTourGame") return StubReply{200, "STATE=EXPIRED%"};
        return StubReply{200, "STATE=OK%ALIAS=Ann%"};
    }};
};

TEST_F(ManyResultsTest, TheMessagesDoNotCountAgainstTheTwoMinutes) {
    const ProgramResult r =
        Play(server.Address(),
             kToLogin + LogIn("ann", "pw") + "wait 121000\n" + game_.ShotLine("last.png") +
                 "wait 1500\n" + game_.ShotLine("received.png") + "wait 2000\n" +
                 game_.ShotLine("done.png") + "wait 3000\n" + game_.ShotLine("after.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("last.png"), CStr("ERROR: Tournament: 41 is EXPIRED!")));
    EXPECT_TRUE(ShowsStatus(*game_.Shot("received.png"), CStr("Tournaments have been received!")));
    EXPECT_TRUE(ShowsStatus(*game_.Shot("done.png"), CStr("Synchronization has been done!")));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
    int sends = 0;
    for (const FormFields& f : server.Requests())
        sends += f.at("cmd") == "setTourGame";
    EXPECT_EQ(sends, 39);
    EXPECT_EQ(server.Requests().size(), 41u) << "both lists and every result";
    const std::string stored = game_.Export();
    EXPECT_FALSE(Has(stored, "Tournaments\\1]")) << "handled tournaments go";
    EXPECT_TRUE(
        Has(Section(stored, "Tournaments\\41"), "\"TOURNAMENT_RESULT_EXPIRED\"=dword:00000001"))
        << "expired ones stay, not counted";
    EXPECT_TRUE(Has(stored, "\"USER_ALIAS\"=\"ann\"")) << stored;
}

// Keys pressed while the messages show do nothing then, and nothing once the run is over:
// Enter starts no second round on the chooser it returns to.
TEST_F(ManyResultsTest, KeysPressedDuringTheMessagesDoNotActAfterwards) {
    const ProgramResult r =
        Play(server.Address(), kToLogin + LogIn("ann", "pw") + "wait 60000\nkey Return\ntext x\n" +
                                   "key Tab\nkey BackSpace\ntap 294 221\nwait 66500\nkey Return\n" +
                                   "wait 500\n" + game_.ShotLine("after.png") + "wait 2000\n" +
                                   game_.ShotLine("later.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto after = game_.Shot("after.png");
    EXPECT_TRUE(ShowsChooser(*after));
    EXPECT_NE(after->GetPixel(20, 80), RGB(250, 190, 80)) << "no status box: no second round";
    EXPECT_TRUE(ShowsChooser(*game_.Shot("later.png"))) << "no game started by the tap";
    EXPECT_EQ(server.Requests().size(), 41u);
}

}  // namespace

// The server lists two tournaments and hangs on the first table, six seconds in: after the
// time-out the second table is not asked for on the aborted link, and neither table is written.
TEST_F(OwnServerTest, AfterTheTimeOutNoTableIsAskedForOnTheAbortedLink) {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    CGamePortStub server([&](const FormFields& form) {
        const std::string& cmd = form.at("cmd");
        if (cmd == "getTourList")
            return StubReply{200, ListRecord(1, "One", 7, -1, 3) + ListRecord(2, "Two", 7, -1, 4) +
                                      "STATE=OK%ALIAS=Ann%"};
        if (cmd == "getTourTable" && form.at("tour") == "1") {
            std::unique_lock<std::mutex> guard(lock);
            released.wait_for(guard, std::chrono::seconds(120), [&] { return release; });
        }
        return StubReply{200, "Ann#|500#|0.5 <br>STATE=OK%"};
    });
    const ProgramResult r =
        PlaySilent(server.Address(), kToLogin + LogIn("ann", "pw") + "wait 127000\n" +
                                         game_.ShotLine("first.png") + "wait 3500\n" +
                                         game_.ShotLine("second.png") + "wait 3000\n" +
                                         game_.ShotLine("after.png"));
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    released.notify_all();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsStatus(*game_.Shot("first.png"), CStr("ERROR: Can't send request!")));
    EXPECT_TRUE(ShowsChooser(*game_.Shot("second.png")))
        << "one message for the tables the time-out left, not one each";
    EXPECT_TRUE(ShowsChooser(*game_.Shot("after.png")));
    std::vector<std::string> commands;
    for (const FormFields& f : server.Requests())
        commands.push_back(f.at("cmd") + (f.count("tour") ? " " + f.at("tour") : ""));
    EXPECT_EQ(commands, (std::vector<std::string>{"getTourList", "getTourList", "getTourTable 1"}));
    const std::string stored = game_.Export();
    EXPECT_TRUE(Has(stored, "Tournaments\\1]")) << stored;
    EXPECT_TRUE(Has(stored, "Tournaments\\2]")) << stored;
    EXPECT_FALSE(Has(stored, "PLAYER_NAME")) << "no table written\n" << stored;
    EXPECT_FALSE(Has(stored, "USER_ALIAS")) << stored;
}
