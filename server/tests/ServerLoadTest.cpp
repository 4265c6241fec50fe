// Many clients at once against the real server: nothing is lost, each alias keeps its best, and
// a server killed in mid-write leaves a sound file with every acknowledged result in it.
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "GameResults.h"
#include "ServerFixture.h"

namespace {

// Fewer accounts than clients, so that several compete for one alias's best: four of the 32
// clients in the first test, two of the 16 writers in the second.
constexpr int kAccounts = 8;

class ServerLoadTest : public ServerTest {
protected:
    void SetUp() override {
        for (int i = 0; i < kAccounts; ++i)
            AddAccount("p" + std::to_string(i), "pw", Alias(i));
        tour_ = AddTournament("Load", IsoTimeAgo(3600), "1");
        ASSERT_GT(Games().size(), 150u);
        StartServer();
    }
    std::string TableReply() {
        return Post(GameBody("p0", "pw", "cmd=getTourTable&tour=" + std::to_string(tour_))).body;
    }
    std::int64_t tour_ = 0;
};

}  // namespace

TEST_P(ServerLoadTest, ThirtyTwoClientsAtOnceLoseNothing) {
    constexpr int kClients = 32;
    constexpr int kResultsEach = 10;
    const ResultBurst burst = SendResultsAtOnce({server_->Port()}, tour_, kAccounts, kClients,
                                                kResultsEach, [](int c) { return c % kAccounts; });
    EXPECT_EQ(burst.acknowledged, kClients * kResultsEach);
    for (const auto& f : burst.failures)
        ADD_FAILURE() << f;
    if (!burst.failures.empty()) {
        std::istringstream log(server_->ErrorText());
        for (std::string line; std::getline(log, line);)
            if (line.find("status=200") == std::string::npos ||
                line.find("state=OK") == std::string::npos)
                ADD_FAILURE() << line;
    }

    const auto rows = ParseTable(TableReply());
    ASSERT_EQ(rows.size(), static_cast<size_t>(kAccounts)) << TableReply();
    // With all 320 results acknowledged the best must match exactly; the kill test can only give
    // bounds.
    for (int i = 0; i < kAccounts; ++i)
        EXPECT_EQ(rows.at(Alias(i)), burst.best[i]) << Alias(i);
}

TEST_P(ServerLoadTest, KilledWhileWritingKeepsEveryAcknowledgedResult) {
    constexpr int kWriters = 16;
    constexpr int kMaxEach = 2000;
    std::atomic<int> acknowledged{0};
    std::atomic<bool> stop{false};
    std::vector<int> acked(kAccounts, 0), sent(kAccounts, 0);
    std::mutex mutex;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            httplib::Client client("127.0.0.1", server_->Port());
            client.set_read_timeout(20);
            const int account = w % kAccounts;
            for (int k = 1; k <= kMaxEach && !stop; ++k) {
                // No two writers share an n, because w is below kWriters: writer 3 sends 19, 35,
                // 51, writer 4 sends 20, 36, 52.
                const int n = k * kWriters + w;
                const int score = GameScore(n);
                {
                    // Noted before the post: the server may store a result and be killed before
                    // its answer gets out, and the upper bound below must cover that one too.
                    std::lock_guard<std::mutex> lock(mutex);
                    sent[account] = std::max(sent[account], score);
                }
                auto res = client.Post("/qorvel/qoGamePort.jsp", ResultBody(account, tour_, n),
                                       "application/x-www-form-urlencoded");
                // A lost or refused answer ends the writer, with its score in sent but not in
                // acked.
                if (!res || res->body != "STATE=OK%") break;
                std::lock_guard<std::mutex> lock(mutex);
                acked[account] = std::max(acked[account], score);
                acknowledged++;
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The kill comes once 200 results are in and every account has one, whichever writers the
    // machine ran first.
    auto everyAccountAcked = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return std::all_of(acked.begin(), acked.end(), [](int score) { return score > 0; });
    };
    while ((acknowledged < 200 || !everyAccountAcked()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Killed before stop is set, so that writers are still posting. The other way round they could
    // finish first and the kill would meet an idle server.
    server_->Kill();
    stop = true;
    // The threads use server_ and the vectors by reference, so they must be gone before
    // StartServer replaces server_ and the checks read acked and sent without the lock.
    for (auto& t : writers)
        t.join();
    ASSERT_GE(acknowledged, 200);

    if (kind_ == StoreKind::kSqlite) {
        sqlite3* db = nullptr;
        // Checked before the restart, so no new server has opened the file since the kill.
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // A sound file gives the single row ok. The text belongs to the statement, so it is
        // compared before sqlite3_finalize frees it.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    StartServer();
    const auto rows = ParseTable(TableReply());
    for (int i = 0; i < kAccounts; ++i) {
        SCOPED_TRACE(Alias(i));
        // An account whose first login was still being verified at the kill may have no row.
        if (acked[i] == 0 && !rows.count(Alias(i))) continue;
        ASSERT_TRUE(rows.count(Alias(i)));
        // With 700 acknowledged and 900 sent, a table showing 700 to 900 passes: lower means an
        // acknowledged result was lost, higher a score nobody sent.
        EXPECT_GE(rows.at(Alias(i)), acked[i]);
        EXPECT_LE(rows.at(Alias(i)), sent[i]);
    }
}

// gtest ties parameters to the suite's name, so ServerLoadTest does not get those of its base
// ServerTest.
FROTHEX_ON_BOTH_STORES(ServerLoadTest);
