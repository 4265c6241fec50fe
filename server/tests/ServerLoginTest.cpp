// Logins through the real server: an unknown name and a wrong password look alike, and repeated
// failures for one account are refused for a while even with the right password, however many
// are sent at once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace {

// A wall time for the stores' own login calls, in milliseconds since 1970.
constexpr std::int64_t kNow = 1'800'000'000'000;

}  // namespace

TEST_P(ServerTest, UnknownNameAndWrongPasswordReadAlike) {
    AddAccount("bob", "pw", "Bob");
    StartServer();
    // What each answer costs the server in processor time, which the other programs of a busy
    // machine do not change as they change the time it takes; the least of three tries of each.
    auto SecondsOf = [this](const std::function<void()>& f) {
        const double start = server_->CpuSeconds();
        f();
        const double end = server_->CpuSeconds();
        EXPECT_GE(start, 0.0) << "the server's processor time cannot be read";
        return end - start;
    };
    double unknown = 1e9, wrong = 1e9, cached = 1e9;
    ASSERT_EQ(Post(GameBody("bob", "pw", "cmd=getTourList")).body, "STATE=OK%ALIAS=Bob%");
    for (int i = 0; i < 3; ++i) {
        unknown = std::min(unknown, SecondsOf([&] {
                               EXPECT_EQ(Post(GameBody("nobody", "pw", "cmd=getTourList")).body,
                                         "STATE=LOGIN_FAILED%");
                           }));
        wrong = std::min(wrong, SecondsOf([&] {
                             EXPECT_EQ(Post(GameBody("bob", "pX", "cmd=getTourList")).body,
                                       "STATE=LOGIN_FAILED%");
                         }));
        cached = std::min(cached, SecondsOf([&] {
                              EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourList")).body,
                                        "STATE=OK%ALIAS=Bob%");
                          }));
    }
    // Both pay for one Argon2id verification; a login verified before costs none.
    EXPECT_GT(unknown, 4 * cached) << unknown << " " << cached;
    EXPECT_GT(wrong, 4 * cached) << wrong << " " << cached;
    EXPECT_LT(unknown / wrong, 3.0) << unknown << " " << wrong;
    EXPECT_GT(unknown / wrong, 1 / 3.0) << unknown << " " << wrong;
}

TEST_P(ServerTest, RepeatedFailuresAreSlowedDown) {
    AddAccount("bob", "pw", "Bob");
    AddAccount("amy", "pw", "Amy");
    StartServer();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Post(GameBody("bob", "guess" + std::to_string(i), "cmd=getTourList")).body,
                  "STATE=LOGIN_FAILED%");
    const auto refusedSince = std::chrono::steady_clock::now();
    // Right after the fifth failure even the right password is refused, with the same reply.
    EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourList")).body, "STATE=LOGIN_FAILED%");
    // Other accounts are not touched.
    EXPECT_EQ(Post(GameBody("amy", "pw", "cmd=getTourList")).body, "STATE=OK%ALIAS=Amy%");
    // The first wait is one second.
    std::this_thread::sleep_until(refusedSince + std::chrono::milliseconds(1100));
    EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourList")).body, "STATE=OK%ALIAS=Bob%");
    // A success starts the count again: four failures are free once more.
    for (int i = 0; i < 4; ++i)
        Post(GameBody("bob", "again" + std::to_string(i), "cmd=getTourList"));
    EXPECT_EQ(Post(GameBody("bob", "pw", "cmd=getTourList")).body, "STATE=OK%ALIAS=Bob%");
}

// Guesses sent at once, through two server processes' stores: no more of them are let through
// to the hash than one by one, and the wait counts from the last failure's answer.
TEST_P(ServerTest, TriesAtOnceAreLetThroughNoMoreThanOneByOne) {
    AddAccount("bob", "pw", "Bob");
    std::unique_ptr<CStore> stores[2] = {OpenStore(), OpenStore()};
    const LoginSlowDown rule;
    constexpr int kTries = 32;
    std::atomic<int> letThrough{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> tries;
    for (int i = 0; i < kTries; ++i)
        tries.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            if (stores[i % 2]->BeginLoginTry("bob", kNow, rule)) letThrough++;
        });
    go = true;
    for (std::thread& t : tries)
        t.join();
    EXPECT_EQ(letThrough.load(), rule.freeFailures);

    // The last free failure's answer goes out 5 s late: its one-second wait runs from then.
    stores[0]->NoteLoginFailure("bob", kNow + 5000, rule);
    EXPECT_FALSE(stores[1]->BeginLoginTry("bob", kNow + 5999, rule));
    EXPECT_TRUE(stores[1]->BeginLoginTry("bob", kNow + 6000, rule));
    // That was the sixth counted try: two seconds now, and a success clears the count.
    EXPECT_FALSE(stores[0]->BeginLoginTry("bob", kNow + 7999, rule));
    stores[0]->ClearLoginFailures("bob");
    for (int i = 0; i < rule.freeFailures; ++i)
        EXPECT_TRUE(stores[i % 2]->BeginLoginTry("bob", kNow + 8000, rule)) << i;
    EXPECT_FALSE(stores[0]->BeginLoginTry("bob", kNow + 8000, rule));
}

// Right passwords at once, on two processes' stores: each try is counted and, verified, clears
// the count again, so no try is ever refused, however the two interleave.
TEST_P(ServerTest, TriesAtOnceThatSucceedAreNeverRefused) {
    AddAccount("bob", "pw", "Bob");
    std::unique_ptr<CStore> stores[2] = {OpenStore(), OpenStore()};
    const LoginSlowDown rule;
    constexpr int kTries = 300;
    std::atomic<int> refused{0};
    std::vector<std::thread> players;
    for (auto& store : stores)
        players.emplace_back([&] {
            for (int i = 0; i < kTries; ++i) {
                if (!store->BeginLoginTry("bob", kNow, rule)) refused++;
                store->ClearLoginFailures("bob");
            }
        });
    for (std::thread& t : players)
        t.join();
    EXPECT_EQ(refused.load(), 0) << "of " << 2 * kTries << " tries";
}
