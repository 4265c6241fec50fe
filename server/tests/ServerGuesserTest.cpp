// Guessers without end: made-up names and ever new addresses. The failure rows stay bounded
// without dropping an account's count, and a player's trusted address neither waits behind the
// guesses nor is held back by the account's ceiling, on both stores.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "port/LoginGate.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000'000;  // milliseconds since 1970
const std::string kPort = "/qorvel/qoGamePort.jsp";
const std::string kPlayer = "198.51.100.7";

std::string ListAs(const std::string& name, const std::string& password) {
    return GameBody(name, password, "cmd=getTourList");
}

std::string Address(int i) {
    return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

std::int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST_P(ServerTest, FailureRowsStayBoundedAndKeepTheAccountsCounts) {
    std::unique_ptr<CStore> store = OpenStore();
    ASSERT_EQ(store->AddAccount("bob", "hash", "Bob"), StoreOutcome::kDone);
    LoginSlowDown rule;
    rule.freeFailures = 1;  // every failure holds its source back for a second
    rule.accountCeiling = 3;
    rule.keptFailures = 10;
    for (int i = 0; i < 3; ++i) {
        store->NoteLoginFailure("bob", "b" + std::to_string(i), kNow, rule);
        store->NoteLoginFailure("ghost", "g" + std::to_string(i), kNow, rule);
    }
    ASSERT_TRUE(store->IsLoginHeld("bob", "fresh", kNow));
    ASSERT_TRUE(store->IsLoginHeld("ghost", "fresh", kNow));
    // A crowd of made-up names, one a millisecond: only the newest rows stay.
    for (int i = 0; i < 20; ++i)
        store->NoteLoginFailure("made" + std::to_string(i), "crowd", kNow + 1 + i, rule);
    const std::int64_t after = kNow + 21;
    EXPECT_TRUE(store->IsLoginHeld("made19", "crowd", after));
    EXPECT_TRUE(store->IsLoginHeld("made10", "crowd", after));
    EXPECT_FALSE(store->IsLoginHeld("made9", "crowd", after)) << "the oldest went first";
    EXPECT_FALSE(store->IsLoginHeld("made0", "crowd", after));
    EXPECT_FALSE(store->IsLoginHeld("ghost", "fresh", after)) << "no account: its count went";
    EXPECT_TRUE(store->IsLoginHeld("bob", "fresh", after)) << "an account's count stays";
}

TEST_P(ServerTest, AnAccountsCeilingSparesTheLatestSourcesWithItsPassword) {
    std::unique_ptr<CStore> store = OpenStore();
    ASSERT_EQ(store->AddAccount("bob", "hash", "Bob"), StoreOutcome::kDone);
    LoginSlowDown rule;
    rule.accountCeiling = 3;
    auto ReachCeiling = [&](std::int64_t when) {
        for (int i = 0; i < rule.accountCeiling; ++i)
            store->NoteLoginFailure("bob", "g" + std::to_string(i), when, rule);
    };
    // Right passwords from more sources than an account trusts, one a second.
    for (int i = 0; i <= kTrustedSources; ++i)
        store->ClearLoginFailures("bob", "v" + std::to_string(i), kNow + 1000 * i);
    ReachCeiling(kNow + 10000);
    const std::int64_t held = kNow + 10001;
    EXPECT_TRUE(store->IsLoginHeld("bob", "fresh", held));
    EXPECT_TRUE(store->IsLoginHeld("bob", "v0", held)) << "the oldest is no longer trusted";
    EXPECT_FALSE(store->IsSourceTrusted("bob", "v0", held));
    for (int i = 1; i <= kTrustedSources; ++i) {
        EXPECT_FALSE(store->IsLoginHeld("bob", "v" + std::to_string(i), held)) << i;
        EXPECT_TRUE(store->IsSourceTrusted("bob", "v" + std::to_string(i), held)) << i;
    }
    EXPECT_TRUE(store->IsLoginHeld("bob", "g0", held)) << "a guesser's own wait still holds";
    EXPECT_FALSE(store->IsSourceTrusted("amy", "v1", held));
    // Trust lasts its while.
    const std::int64_t later = kNow + 1000 * kTrustedSources + kTrustSourceMs;
    ReachCeiling(later);
    EXPECT_TRUE(store->IsLoginHeld("bob", "v" + std::to_string(kTrustedSources), later));
    // A new password ends the trust at once.
    store->ClearLoginFailures("bob", "v1", kNow + 20000);
    ASSERT_EQ(store->SetPasswordHash("bob", "new"), StoreOutcome::kDone);
    EXPECT_FALSE(store->IsSourceTrusted("bob", "v1", kNow + 20001));
}

// Guessers at ever new addresses behind the proxy: the player logged in once on one server
// process; on others, which remember nothing of that login, the guesses wait behind the
// player's, and the account's ceiling holds it back everywhere but at the player's address.
TEST_P(ServerTest, GuessersAtEverNewAddressesNeverHoldThePlayersLogin) {
    AddAccount("bob", "pw", "Bob");
    StartServer({"--trust-proxy", "127.0.0.1"});
    ASSERT_EQ(PostTo(server_->Port(), ListAs("bob", "pw"), kPort, kPlayer).body,
              "STATE=OK%ALIAS=Bob%");
    CServerProcess second(DbPath(), dir_.Path() + "/second.err", {"--trust-proxy", "127.0.0.1"});
    ASSERT_GT(second.Port(), 0) << second.ErrorText();
    ASSERT_EQ(PostTo(second.Port(), ListAs("bob", "guess"), kPort, Address(0)).body,
              "STATE=LOGIN_FAILED%");

    // More guesses at once than can wait, each from an address of its own.
    constexpr int kGuesses = 48;
    std::atomic<int> busy{0};
    std::vector<std::thread> guesses;
    for (int i = 1; i <= kGuesses; ++i)
        guesses.emplace_back([&, i] {
            const std::string reply =
                PostTo(second.Port(), ListAs("bob", "guess" + std::to_string(i)), kPort, Address(i))
                    .body;
            busy += reply == "STATE=SERVER_BUSY%";
        });
    while (busy == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The guesses' line is full; the player's address has a line of its own.
    EXPECT_EQ(PostTo(second.Port(), ListAs("bob", "pw"), kPort, kPlayer).body,
              "STATE=OK%ALIAS=Bob%");
    for (std::thread& t : guesses)
        t.join();

    EXPECT_EQ(second.Stop(), 0);

    // The account's ceiling, from as many more addresses, read by a third process, which has not
    // seen the player's password either.
    std::unique_ptr<CStore> store = OpenStore();
    for (int i = 1; i <= CLoginGate::kAccountCeiling; ++i)
        store->NoteLoginFailure("bob", Address(kGuesses + i), WallMs(), LoginSlowDown{});
    CServerProcess third(DbPath(), dir_.Path() + "/third.err", {"--trust-proxy", "127.0.0.1"});
    ASSERT_GT(third.Port(), 0) << third.ErrorText();
    const std::string next = Address(kGuesses + CLoginGate::kAccountCeiling + 1);
    EXPECT_EQ(PostTo(third.Port(), ListAs("bob", "pw"), kPort, next).body, "STATE=USER_LOCKED%");
    EXPECT_EQ(PostTo(third.Port(), ListAs("bob", "pw"), kPort, kPlayer).body,
              "STATE=OK%ALIAS=Bob%");
    EXPECT_EQ(third.Stop(), 0);
}
