// The game's own link and game-port commands against the real frothex-server, started by the
// test on a free port of 127.0.0.1: login, the list, a table, results, the best score kept.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdlib>
#include <ctime>

#include "GameLogMaker.h"
#include "RegistryFixture.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "online/GamePort.h"
#include "online/HttpLink.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

class GameServerTest : public RegistryFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RegistryFixture::SetUp());
        for (auto [name, alias] : {std::pair{"bob", "Bob"}, {"amy", "Amy"}, {"nia", ""}}) {
            std::vector<std::string> args = {"--db", Db(), "add-account", name};
            if (*alias) args.insert(args.end(), {"--alias", alias});
            ASSERT_EQ(RunServerTool(args, "pw\n").status, 0);
        }
        // An hour old, so that the games sent have ended before the server's clock.
        added_ = std::time(nullptr) - 3600;
        char start[32];
        std::strftime(start, sizeof start, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&added_));
        const ToolResult t = RunServerTool({"--db", Db(), "add-tournament", "--title", "Spring Cup",
                                            "--start", start, "--days", "7", "--seed", "4321"});
        ASSERT_EQ(t.status, 0) << t.err;
        tour_ = std::atoi(t.out.c_str());
        server_ = std::make_unique<CServerProcess>(Db(), dir_.Path() + "/server.err");
        ASSERT_GT(server_->Port(), 0) << server_->ErrorText();
        const std::string address = "127.0.0.1:" + std::to_string(server_->Port());
        ASSERT_TRUE(
            link_.Open(CStr(address.c_str()), kGamePortObject, kGamePortHeaders, kGamePortVerb));
    }
    void TearDown() override {
        link_.Close();
        if (server_) {
            EXPECT_EQ(server_->Stop(), 0);
        }
        RegistryFixture::TearDown();
    }
    std::string Db() const { return dir_.Path() + "/server.sqlite3"; }

    // The player's row as a finished game leaves it: score, seconds since the start, the log.
    void SetOwnRow(const CTournament& t, std::uint32_t score, std::int32_t date) {
        CTournamentTable table;
        table.Load(t);
        table.Clear();
        auto* row = new CScoreEntry();
        row->playerName = t.player;
        row->score = score;
        row->scoreDate = date;
        // A log the server's replay takes for the score in this tournament (seed 4321).
        const std::string log = MakeGameLog(4321, score, date - 242);
        EXPECT_FALSE(log.empty()) << score;
        row->log = CStr(log.c_str());
        table.Insert(row);
        table.Destroy(true);
    }
    static std::vector<std::pair<std::string, std::uint32_t>> Rows(const CTournament& t) {
        CTournamentTable table;
        table.Load(t);
        std::vector<std::pair<std::string, std::uint32_t>> rows;
        for (int i = 0; i < table.Count(); ++i)
            rows.emplace_back(table.EntryAt(i)->playerName.ToUtf8(), table.EntryAt(i)->score);
        table.Destroy(false);
        return rows;
    }
    CTournament Stored() {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        const CTournament* t = list.Find(tour_);
        return t ? *t : CTournament{};
    }

    std::unique_ptr<CServerProcess> server_;
    CHttpLink link_;
    int tour_ = 0;
    std::int64_t added_ = 0;  // the tournament's start, an hour before it was added
};

}  // namespace

TEST_F(GameServerTest, LoginListTableResultsAndTheBestScoreKept) {
    const CStr bob = LoginPrefix(CStr("bob"), CStr("pw"));
    EXPECT_EQ(FetchTournamentList(link_, LoginPrefix(CStr("bob"), CStr("px"))),
              kProtocolLoginFailed);
    EXPECT_EQ(FetchTournamentList(link_, LoginPrefix(CStr("nia"), CStr("pw"))), kProtocolNoAlias);
    ASSERT_EQ(RunServerTool({"--db", Db(), "lock", "amy"}).status, 0);
    EXPECT_EQ(FetchTournamentList(link_, LoginPrefix(CStr("amy"), CStr("pw"))),
              kProtocolUserLocked);
    ASSERT_EQ(RunServerTool({"--db", Db(), "unlock", "amy"}).status, 0);

    ASSERT_EQ(FetchTournamentList(link_, bob), kProtocolOk);
    const CTournament t = Stored();
    ASSERT_EQ(t.id, tour_);
    EXPECT_EQ(t.player.ToUtf8(), "Bob");
    EXPECT_EQ(t.title.ToUtf8(), "Spring Cup");
    EXPECT_EQ(t.seed, 4321);
    EXPECT_EQ(t.end - t.start, 7 * 86400);
    // The game places the start by the offset from its own clock: when the tournament was
    // added, however long the logins took on a busy machine.
    EXPECT_LE(t.start, std::time(nullptr) + 1);
    EXPECT_GE(t.start, added_ - 1);

    // Amy plays and sends first, from a game of her own.
    const std::string amy = "login=amy&pass=pw&cmd=setTourGame&tour=" + std::to_string(tour_) +
                            "&score=5000&log=" + MakeGameLog(4321, 5000, 864 - 242) +
                            "&time=0.010000&productid=7";
    auto sent = httplib::Client("127.0.0.1", server_->Port())
                    .Post("/qorvel/qoGamePort.jsp", amy, "application/x-www-form-urlencoded");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->body, "STATE=OK%");

    EXPECT_EQ(FetchTournamentTable(t, link_, bob), kProtocolOk);
    EXPECT_EQ(Rows(t), (std::vector<std::pair<std::string, std::uint32_t>>{{"Amy", 5000}}));

    SetOwnRow(t, 3500, 600);
    EXPECT_EQ(SendTournamentResult(t, link_, bob), kProtocolOk);
    SetOwnRow(t, 2000, 900);  // a worse game later: the server keeps the 3500
    EXPECT_EQ(SendTournamentResult(t, link_, bob), kProtocolOk);

    CTournamentTable cleared;
    cleared.Load(t);
    cleared.Clear();
    cleared.Destroy(false);
    EXPECT_EQ(FetchTournamentTable(t, link_, bob), kProtocolOk);
    EXPECT_EQ(Rows(t),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"Amy", 5000}, {"Bob", 3500}}));
    CTournamentTable table;
    table.Load(t);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.EntryAt(1)->scoreDate, 600);
    EXPECT_EQ(table.EntryAt(1)->log.ToUtf8(), "");  // the server's rows carry no log
    table.Destroy(false);
}
