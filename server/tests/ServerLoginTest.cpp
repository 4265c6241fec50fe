// Logins through the real server: an unknown name and a wrong password look alike, and repeated
// failures for one account are refused for a while even with the right password.
#include <algorithm>
#include <chrono>
#include <thread>

#include "ServerFixture.h"

namespace {

double SecondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_P(ServerTest, UnknownNameAndWrongPasswordReadAlike) {
    AddAccount("bob", "pw", "Bob");
    StartServer();
    // The fastest of three tries of each, so that a busy machine does not decide.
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
