// Results judged by replaying their logs in the real server: logs the game itself wrote (two
// tournament games the game's replay test plays through the binary: a cleared level, then one
// lost on time with a pause) are kept with their scores; the same logs with a forged score or a
// forged event are refused and leave the table as it was.
#include "GameLogMaker.h"
#include "ServerFixture.h"

namespace {

struct GameWritten {
    const char* seed;
    const char* score;
    const char* time;  // the last level's end, in days
    std::string log;
};

const GameWritten kGames[] = {
    {"12345", "66810", "3.002500",
     "A13F487/A64F80/11/1/12/B13E8/0/0/0/10/1/13/B13E8/0/A22/0/11/12/1/B13E8/F/10/D/B13E8/0/A/9/"
     "A22/1/B13E8/2/4/3/B13E8/0/C/2/1/B13E8/13/1/A22/B/B13E8/E/D/1/B13E8/7/5/6/B13E8/0/0/0/A22/0/"
     "0/3/4/1/B13E8/0/1/8/5/B13E8/1/A23/6/3/B13E8/0/0/0/4/3/1/B13E8/1/2/A23/5/B13E8/A53F48B/"
     "A13F48B/A64F84/0/0/0/0/0/A32/A45/A53F558/"},
    {"2147480000", "68800", "0.002500",
     "A17/A67FFFF203/1/11/F/B13E8/13/10/A/B13E8/4/1/B/B13E8/5/A22/C/1/B13E8/0/0/12/5/1/B13E8/1/D/"
     "7/A22/B13E8/1/9/E/B13E8/0/4/3/1/B13E8/5/6/1/A22/B13E8/0/1/3/8/B13E8/0/0/0/1/2/5/A22/B13E8/0/"
     "0/0/6/5/1/B13E8/0/0/0/4/A23/1/5/B13E8/6/1/7/B13E8/0/2/4/1/B13E8/0/A23/3/1/2/B13E8/A5B/A1B/"
     "A67FFFF207/0/0/0/0/0/A32/A45/A5D8/"},
};

std::string Result(const std::string& tour, const std::string& score, const std::string& log,
                   const std::string& time, const std::string& user = "bob") {
    return GameBody(user, "pw",
                    "cmd=setTourGame&tour=" + tour + "&score=" + score + "&log=" + FormEncode(log) +
                        "&time=" + time);
}

}  // namespace

TEST_P(ServerTest, LogsTheGameWroteAreKeptAndForgedOnesAreNot) {
    AddAccount("bob", "pw", "Bob");
    std::vector<std::string> tours;
    for (const GameWritten& g : kGames)
        tours.push_back(
            std::to_string(AddTournament("Replay Cup", IsoTimeAgo(4 * 86400), "30", g.seed)));
    StartServer();
    for (std::size_t i = 0; i < tours.size(); ++i) {
        const GameWritten& g = kGames[i];
        SCOPED_TRACE(g.score);
        const std::string forgedScore = std::to_string(std::stol(g.score) + 10000);
        std::string forgedBonus = g.log;
        forgedBonus.replace(forgedBonus.find("B13E8"), 5, "B13E9");  // a QuickHand of 1001
        std::string otherSeed = g.log;
        otherSeed.replace(otherSeed.find("A6") + 2, 1, "9");
        EXPECT_EQ(Post(Result(tours[i], forgedScore, g.log, g.time)).body, "STATE=GAME_INVALID%");
        EXPECT_EQ(Post(Result(tours[i], g.score, forgedBonus, g.time)).body, "STATE=GAME_INVALID%");
        EXPECT_EQ(Post(Result(tours[i], g.score, otherSeed, g.time)).body, "STATE=GAME_INVALID%");
        EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourTable&tour=" + tours[i])).body,
                  "STATE=OK%")
            << "nothing stored";
        EXPECT_EQ(Post(Result(tours[i], g.score, g.log, g.time)).body, "STATE=OK%");
        const std::string table =
            Post(GameBody("bob", "pw", "cmd=getTourTable&tour=" + tours[i])).body;
        EXPECT_EQ(table.rfind(std::string("Bob#|") + g.score + "#|", 0), 0u) << table;
    }
    ASSERT_EQ(server_->Stop(), 0);
    const std::string log = server_->ErrorText();
    server_.reset();
    EXPECT_NE(log.find("state=GAME_INVALID"), std::string::npos);
    EXPECT_NE(log.find("reason=\"replay: score " + std::to_string(66810 + 10000)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("QuickHand"), std::string::npos) << log;
}

// A log is taken once: the same synchronisation again is answered OK and adds no row; the same
// log under another login, or in another tournament of the same seed and start, is refused.
TEST_P(ServerTest, ALogIsTakenOnceForOneAccountAndTournament) {
    AddAccount("bob", "pw", "Bob");
    AddAccount("ann", "pw", "Ann");
    const std::string start = IsoTimeAgo(4 * 86400);
    const std::string cup = std::to_string(AddTournament("Cup", start, "30", "12345"));
    const std::string twin = std::to_string(AddTournament("Twin Cup", start, "30", "12345"));
    StartServer();
    const GameWritten& g = kGames[0];
    const std::string table = GameBody("bob", "pw", "cmd=getTourTable&tour=" + cup);
    EXPECT_EQ(Post(Result(cup, g.score, g.log, g.time, "ann")).body, "STATE=OK%");
    const std::string once = Post(table).body;
    EXPECT_EQ(once.rfind(std::string("Ann#|") + g.score + "#|", 0), 0u) << once;
    EXPECT_EQ(Post(Result(cup, g.score, g.log, g.time, "ann")).body, "STATE=OK%");
    EXPECT_EQ(Post(table).body, once) << "no second row";
    EXPECT_EQ(Post(Result(cup, g.score, g.log, g.time, "bob")).body, "STATE=GAME_INVALID%");
    EXPECT_EQ(Post(Result(twin, g.score, g.log, g.time, "ann")).body, "STATE=GAME_INVALID%");
    EXPECT_EQ(Post(table).body, once);
    EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourTable&tour=" + twin)).body, "STATE=OK%");
}

// A result whose last level ends later than the server's clock allows is refused: a log of a
// level 302 s after the start, sent 200 s after it; the same log is taken once that time has
// passed.
TEST_P(ServerTest, AGameThatEndsAfterTheServersClockIsRefused) {
    AddAccount("bob", "pw", "Bob");
    const std::string soon = std::to_string(AddTournament("Soon", IsoTimeAgo(200), "1"));
    const std::string later = std::to_string(AddTournament("Later", IsoTimeAgo(400), "1"));
    const GameWritten& g = kGames[0];
    const std::string future =
        std::to_string(AddTournament("Future", IsoTimeAgo(600), "30", g.seed));
    StartServer();
    const std::string log = MakeGameLog(1234, 9000);
    EXPECT_EQ(Post(Result(soon, "9000", log, MadeGameDays())).body, "STATE=GAME_INVALID%");
    EXPECT_EQ(Post(Result(later, "9000", log, MadeGameDays())).body, "STATE=OK%");
    // A level three days into a tournament ten minutes old.
    EXPECT_EQ(Post(Result(future, g.score, g.log, g.time)).body, "STATE=GAME_INVALID%");
    ASSERT_EQ(server_->Stop(), 0);
    const std::string text = server_->ErrorText();
    server_.reset();
    EXPECT_NE(text.find("ends after the server's clock"), std::string::npos) << text;
}
