// Two server processes on one PostgreSQL database: results sent through both at once all land
// and each alias keeps its best; failed logins count across processes; a database restarted in
// the middle of a run costs the requests in flight and no restart of either server.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "GameResults.h"
#include "PgCluster.h"
#include "ServerFixture.h"
#include "port/LoginGate.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAccounts = 8;

class SharedDbTest : public ServerFixture {
protected:
    void SetUp() override {
        UseStore(StoreKind::kPostgres);
        ASSERT_FALSE(pgDatabase_.empty());
        ASSERT_GT(Games().size(), 150u);
        for (int i = 0; i < kAccounts; ++i)
            AddAccount("p" + std::to_string(i), "pw", Alias(i));
        tour_ = AddTournament("Shared", IsoTimeAgo(3600), "1");
        StartServer();
        second_ = std::make_unique<CServerProcess>(DbPath(), dir_.Path() + "/second.err");
        ASSERT_GT(second_->Port(), 0) << second_->ErrorText();
        ports_ = {server_->Port(), second_->Port()};
    }
    void TearDown() override {
        if (second_) {
            EXPECT_EQ(second_->Stop(), 0) << second_->ErrorText();
        }
        ServerFixture::TearDown();
    }
    std::string TableVia(int port) {
        return PostTo(port, GameBody("p0", "pw", "cmd=getTourTable&tour=" + std::to_string(tour_)))
            .body;
    }

    std::unique_ptr<CServerProcess> second_;
    std::vector<int> ports_;
    std::int64_t tour_ = 0;
};

}  // namespace

TEST_F(SharedDbTest, ThirtyTwoClientsOverTwoProcessesLoseNothing) {
    constexpr int kClients = 32;
    constexpr int kResultsEach = 10;
    // Each account's clients sit on both processes, so both write its row at once.
    const ResultBurst burst = SendResultsAtOnce(ports_, tour_, kAccounts, kClients, kResultsEach,
                                                [](int c) { return (c / 2) % kAccounts; });
    EXPECT_EQ(burst.acknowledged, kClients * kResultsEach);
    for (const auto& f : burst.failures)
        ADD_FAILURE() << f;

    for (int port : ports_) {
        SCOPED_TRACE(port);
        const std::string reply = TableVia(port);
        const auto rows = ParseTable(reply);
        ASSERT_EQ(rows.size(), static_cast<size_t>(kAccounts)) << reply;
        for (int i = 0; i < kAccounts; ++i)
            EXPECT_EQ(rows.at(Alias(i)), burst.best[i]) << Alias(i);
    }
}

TEST_F(SharedDbTest, FailedLoginsCountAcrossProcesses) {
    for (int i = 0; i < CLoginGate::kFreeFailures; ++i)
        ASSERT_EQ(
            PostTo(ports_[i % 2], GameBody("p1", "guess" + std::to_string(i), "cmd=getTourList"))
                .body,
            "STATE=LOGIN_FAILED%");
    // Right after the last free failure both processes hold that source back, even with the
    // right password; asked at once, so that neither answer waits for the other's hashing.
    std::string replies[2];
    {
        std::thread second(
            [&] { replies[1] = PostTo(ports_[1], GameBody("p1", "pw", "cmd=getTourList")).body; });
        replies[0] = PostTo(ports_[0], GameBody("p1", "pw", "cmd=getTourList")).body;
        second.join();
    }
    EXPECT_EQ(replies[0], "STATE=USER_LOCKED%");
    EXPECT_EQ(replies[1], "STATE=USER_LOCKED%");
    const std::string other = PostTo(ports_[1], GameBody("p2", "pw", "cmd=getTourList")).body;
    EXPECT_NE(other.find("STATE=OK%ALIAS=P2%"), std::string::npos) << other;
}

TEST_F(SharedDbTest, DatabaseRestartedMidRunServersRecover) {
    constexpr int kWriters = 16;
    CPgCluster& cluster = CPgCluster::Shared();
    std::atomic<bool> stop{false};
    std::atomic<int> acknowledged{0}, unknownState{0}, afterRestart{0}, ackedWhileDown{0};
    std::atomic<bool> restarted{false};
    // Down: from the database's stop until its start is asked for. A result sent and answered
    // inside it cannot have been stored; one sent just before may still be answered late.
    std::atomic<bool> down{false};
    std::vector<int> acked(kAccounts, 0), sent(kAccounts, 0);
    std::vector<std::string> wrong;
    std::mutex mutex;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            httplib::Client client("127.0.0.1", ports_[w % 2]);
            client.set_read_timeout(20);
            const int account = (w / 2) % kAccounts;
            const auto deadline = Clock::now() + std::chrono::seconds(120);
            for (int k = 1; !stop && Clock::now() < deadline; ++k) {
                const int n = k * kWriters + w;
                const int score = GameScore(n);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    sent[account] = std::max(sent[account], score);
                }
                const bool sentWhileDown = down;
                auto res = client.Post("/qorvel/qoGamePort.jsp", ResultBody(account, tour_, n),
                                       "application/x-www-form-urlencoded");
                const bool answeredWhileDown = down;
                std::lock_guard<std::mutex> lock(mutex);
                if (res && res->body == "STATE=OK%") {
                    acked[account] = std::max(acked[account], score);
                    acknowledged++;
                    if (sentWhileDown && answeredWhileDown) ackedWhileDown++;
                    if (restarted) afterRestart++;
                } else if (res && res->status == 500 && res->body == "STATE=SERVER_ERROR%") {
                    unknownState++;  // the game's "no known state": it tries again later
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                } else {
                    wrong.push_back(res ? std::to_string(res->status) + " " + res->body
                                        : httplib::to_string(res.error()));
                    return;
                }
            }
        });
    }
    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!done() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return acknowledged >= 200; }));
    ASSERT_TRUE(cluster.Stop()) << cluster.Problem();
    down = true;
    // With the database away, the servers stay up and answer without a known state.
    EXPECT_TRUE(waitFor([&] { return unknownState >= 60; }));
    down = false;
    EXPECT_EQ(ackedWhileDown, 0);
    EXPECT_TRUE(cluster.Start()) << cluster.Problem();
    restarted = true;
    EXPECT_TRUE(waitFor([&] { return afterRestart >= 200; }));
    stop = true;
    for (auto& t : writers)
        t.join();
    for (const auto& f : wrong)
        ADD_FAILURE() << f;

    for (int port : ports_) {
        SCOPED_TRACE(port);
        const auto rows = ParseTable(TableVia(port));
        for (int i = 0; i < kAccounts; ++i) {
            SCOPED_TRACE(Alias(i));
            ASSERT_TRUE(rows.count(Alias(i)));
            EXPECT_GE(rows.at(Alias(i)), acked[i]);
            EXPECT_LE(rows.at(Alias(i)), sent[i]);
        }
    }
}

TEST_F(SharedDbTest, SchemaIsVersionedAndANewerDatabaseIsRefused) {
    ASSERT_EQ(CPgCluster::Shared().Execute(pgDatabase_, "UPDATE frothex_schema SET version = 6"),
              "");
    const ToolResult r = Tool({"tournaments"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("newer server"), std::string::npos) << r.err;
}
