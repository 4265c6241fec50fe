// Logins through the real server: an unknown name and a wrong password look alike; failures
// count per account and source, so a guesser holds back only its own source, on both stores and
// across two processes; right passwords sent at once all pass.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "http/ClientSource.h"
#include "port/LoginGate.h"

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

namespace {

const std::string kPort = "/qorvel/qoGamePort.jsp";
const std::string kGuesser = "203.0.113.66";
const std::string kVictim = "198.51.100.7";

std::string ListAs(const std::string& name, const std::string& password) {
    return GameBody(name, password, "cmd=getTourList");
}

}  // namespace

TEST(ClientSource, TheProxysLastAddressOnlyFromTheTrustedPeer) {
    struct Case {
        const char* name;
        const char* peer;
        const char* header;
        const char* trusted;
        const char* source;
    } const cases[] = {
        {"no proxy trusted", "10.0.0.1", "1.2.3.4", "", "10.0.0.1"},
        {"another peer's header is the client's own", "10.0.0.9", "1.2.3.4", "10.0.0.1",
         "10.0.0.9"},
        {"the trusted proxy's address", "10.0.0.1", "1.2.3.4", "10.0.0.1", "1.2.3.4"},
        {"the last of a chain, trimmed", "10.0.0.1", "6.6.6.6, 1.2.3.4 ", "10.0.0.1", "1.2.3.4"},
        {"IPv6", "::1", "2001:db8::7", "::1", "2001:db8::7"},
        {"no header", "10.0.0.1", "", "10.0.0.1", "10.0.0.1"},
        {"not an address", "10.0.0.1", "1.2.3.4, evil\"name", "10.0.0.1", "10.0.0.1"},
        {"an empty last entry", "10.0.0.1", "1.2.3.4,", "10.0.0.1", "10.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientSource(c.peer, c.header, c.trusted), c.source) << c.name;
}

TEST_P(ServerTest, RepeatedFailuresHoldBackTheirSourceForAWhile) {
    AddAccount("bob", "pw", "Bob");
    AddAccount("amy", "pw", "Amy");
    StartServer();
    for (int i = 0; i < CLoginGate::kFreeFailures; ++i)
        ASSERT_EQ(Post(ListAs("bob", "guess" + std::to_string(i))).body, "STATE=LOGIN_FAILED%");
    const auto heldSince = std::chrono::steady_clock::now();
    // Right after the fifth failure the source is held back, the password unchecked: the game
    // says so, for an unknown name as for a known one.
    EXPECT_EQ(Post(ListAs("bob", "pw")).body, "STATE=USER_LOCKED%");
    for (int i = 0; i < CLoginGate::kFreeFailures; ++i)
        Post(ListAs("nobody", "guess" + std::to_string(i)));
    EXPECT_EQ(Post(ListAs("nobody", "pw")).body, "STATE=USER_LOCKED%");
    // Other accounts are not touched.
    EXPECT_EQ(Post(ListAs("amy", "pw")).body, "STATE=OK%ALIAS=Amy%");
    // The first wait is one second.
    std::this_thread::sleep_until(heldSince + std::chrono::milliseconds(1100));
    EXPECT_EQ(Post(ListAs("bob", "pw")).body, "STATE=OK%ALIAS=Bob%");
    // A success starts the count again: four failures are free once more.
    for (int i = 0; i < CLoginGate::kFreeFailures - 1; ++i)
        Post(ListAs("bob", "again" + std::to_string(i)));
    EXPECT_EQ(Post(ListAs("bob", "pw")).body, "STATE=OK%ALIAS=Bob%");
}

// The lock-out: a guesser at one address behind the proxy, the victim at another, each on both
// server processes of one store. The guesser is held back; the victim logs in as ever.
TEST_P(ServerTest, AGuesserElsewhereNeverLocksThePlayerOut) {
    AddAccount("bob", "pw", "Bob");
    StartServer({"--trust-proxy", "127.0.0.1"});
    CServerProcess second(DbPath(), dir_.Path() + "/second.err", {"--trust-proxy", "127.0.0.1"});
    ASSERT_GT(second.Port(), 0) << second.ErrorText();
    const int ports[2] = {server_->Port(), second.Port()};
    for (int i = 0; i < CLoginGate::kFreeFailures; ++i)
        ASSERT_EQ(
            PostTo(ports[i % 2], ListAs("bob", "guess" + std::to_string(i)), kPort, kGuesser).body,
            "STATE=LOGIN_FAILED%");
    // The guesser kept at it for a while: its wait has grown to the longest, a minute.
    LoginSlowDown rule;
    rule.maxWait = std::chrono::milliseconds(CLoginGate::kMaxWait).count();
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    std::unique_ptr<CStore> store = OpenStore();
    for (int i = 0; i < 10; ++i)
        store->NoteLoginFailure("bob", kGuesser, wall, rule);
    for (int port : ports) {
        SCOPED_TRACE(port);
        EXPECT_EQ(PostTo(port, ListAs("bob", "pw"), kPort, kGuesser).body, "STATE=USER_LOCKED%");
        EXPECT_EQ(PostTo(port, ListAs("bob", "pw"), kPort, kVictim).body, "STATE=OK%ALIAS=Bob%");
    }
    // The victim's success leaves the guesser held.
    EXPECT_EQ(PostTo(ports[1], ListAs("bob", "guess"), kPort, kGuesser).body, "STATE=USER_LOCKED%");
    EXPECT_EQ(second.Stop(), 0);
    ASSERT_EQ(server_->Stop(), 0);
    const std::string log = server_->ErrorText();
    server_.reset();
    EXPECT_NE(log.find("peer=127.0.0.1 source=\"" + kGuesser + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("source=\"" + kVictim + "\""), std::string::npos) << log;
}

// One device sending a house account's results, thirty-two at once before any was verified:
// none of them counts as a failure, so none is held back.
TEST_P(ServerTest, ThirtyTwoRightLoginsAtOnceAreAllAccepted) {
    AddAccount("house", "pw", "House");
    StartServer();
    constexpr int kTries = 32;
    std::atomic<int> ready{0}, accepted{0};
    std::vector<std::thread> tries;
    for (int i = 0; i < kTries; ++i)
        tries.emplace_back([&] {
            ready++;
            while (ready < kTries)
                std::this_thread::yield();
            if (Post(ListAs("house", "pw")).body == "STATE=OK%ALIAS=House%") accepted++;
        });
    for (std::thread& t : tries)
        t.join();
    EXPECT_EQ(accepted.load(), kTries);
}

// Guesses at once from one source: the hold is read again right before each check, so no more
// get checked than the free ones and those already hashing.
TEST_P(ServerTest, GuessesAtOnceGetFewMoreChecksThanOneByOne) {
    AddAccount("bob", "pw", "Bob");
    StartServer();
    constexpr int kTries = 32;
    std::atomic<int> ready{0}, failed{0}, held{0};
    std::vector<std::thread> tries;
    for (int i = 0; i < kTries; ++i)
        tries.emplace_back([&, i] {
            ready++;
            while (ready < kTries)
                std::this_thread::yield();
            const std::string reply = Post(ListAs("bob", "guess" + std::to_string(i))).body;
            failed += reply == "STATE=LOGIN_FAILED%";
            held += reply == "STATE=USER_LOCKED%";
        });
    for (std::thread& t : tries)
        t.join();
    EXPECT_EQ(failed + held, kTries);
    EXPECT_GE(failed.load(), CLoginGate::kFreeFailures);
    EXPECT_LE(failed.load(), CLoginGate::kFreeFailures + CLoginGate::kMaxParallelHashes - 1);
}

// The stores' own rules, on two processes' stores: failures at once all count, the wait runs
// from the failure's answer, and an account's ceiling across sources holds it back for its
// hold and no longer.
TEST_P(ServerTest, StoresCountFailuresPerSourceAndHoldAnAccountAtItsCeiling) {
    std::unique_ptr<CStore> stores[2] = {OpenStore(), OpenStore()};
    LoginSlowDown rule;
    rule.accountCeiling = 40;
    std::vector<std::thread> guesses;
    for (int i = 0; i < 8; ++i)
        guesses.emplace_back([&, i] { stores[i % 2]->NoteLoginFailure("bob", "g", kNow, rule); });
    for (std::thread& t : guesses)
        t.join();
    // Eight failures: a wait of 1 s << 3 from the last.
    EXPECT_TRUE(stores[0]->IsLoginHeld("bob", "g", kNow + 7999));
    EXPECT_FALSE(stores[1]->IsLoginHeld("bob", "g", kNow + 8000));
    EXPECT_FALSE(stores[1]->IsLoginHeld("bob", "v", kNow)) << "another source is free";
    // Thirty-two more from as many sources reach the ceiling of forty: every source is held
    // for the account's hold, and then free again.
    for (int i = 0; i < 31; ++i)
        stores[i % 2]->NoteLoginFailure("bob", "s" + std::to_string(i), kNow + 9000, rule);
    EXPECT_FALSE(stores[0]->IsLoginHeld("bob", "v", kNow + 9000));
    stores[1]->NoteLoginFailure("bob", "s31", kNow + 9000, rule);
    EXPECT_TRUE(stores[0]->IsLoginHeld("bob", "v", kNow + 9000));
    EXPECT_TRUE(stores[1]->IsLoginHeld("bob", "v", kNow + 9000 + rule.accountHold - 1));
    EXPECT_FALSE(stores[1]->IsLoginHeld("bob", "v", kNow + 9000 + rule.accountHold));
    EXPECT_FALSE(stores[0]->IsLoginHeld("amy", "g", kNow + 9000)) << "other accounts are free";
    // A right password from a source clears that source and the account's count, not the
    // other sources.
    stores[0]->NoteLoginFailure("bob", "v", kNow + 9000 + rule.accountHold, rule);
    stores[1]->ClearLoginFailures("bob", "v", kNow + 9000 + rule.accountHold);
    EXPECT_FALSE(stores[0]->IsLoginHeld("bob", "v", kNow));
    EXPECT_TRUE(stores[0]->IsLoginHeld("bob", "g", kNow + 7999));
}
