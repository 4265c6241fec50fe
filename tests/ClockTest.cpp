// The virtual clock held at a script's limit: every wait a script makes comes to its end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/os/Clock.h"

namespace {

struct WaitCase {
    const char* name;
    std::vector<std::uint32_t> sleepsMs;  // the program's sleeps, taken in turn, round and round
    std::vector<std::uint32_t> waitsMs;   // the script's waits
};

// Plays the waits against a program thread that only sleeps; false when a wait never ended.
bool PlayWaits(const WaitCase& c, std::string& failure) {
    CClock::UseVirtualTime(1000000000);
    CClock::LimitVirtualTime(0);
    std::atomic<bool> stop{false};
    std::thread program([&] {
        for (std::size_t i = 0; !stop; ++i)
            CClock::SleepUntilMicros(CClock::NowMicros() +
                                     std::uint64_t{c.sleepsMs[i % c.sleepsMs.size()]} * 1000);
    });
    // A wake-up lost on the way would leave the script waiting out its whole time-out.
    const auto reached = [] {
        const auto start = std::chrono::steady_clock::now();
        return CClock::WaitForLimit(30000) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(15);
    };
    bool ended = reached();
    std::uint64_t limit = 0;
    for (std::size_t i = 0; ended && i < c.waitsMs.size(); ++i) {
        limit += std::uint64_t{c.waitsMs[i]} * 1000;
        CClock::LimitVirtualTime(limit);
        ended = reached() && CClock::NowMicros() == limit;
        if (!ended)
            failure = "wait " + std::to_string(i) + " of " + std::to_string(c.waitsMs[i]) +
                      " ms stood at " + std::to_string(CClock::NowMicros()) + " us, limit " +
                      std::to_string(limit);
    }
    stop = true;
    CClock::UnlimitVirtualTime();
    program.join();
    CClock::UseRealTime();
    return ended;
}

std::vector<std::uint32_t> RandomMs(std::uint32_t seed, int count, std::uint32_t most) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> ms(0, most);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(ms(random));
    return out;
}

TEST(Clock, EveryScriptWaitEndsWhateverTheProgramSleeps) {
    const WaitCase cases[] = {
        {"a short wait in the frames", {33}, {1, 5, 1}},
        {"a short wait after a long one", {33}, {3000, 20}},
        {"nothing to wait", {33}, {0, 0, 10, 0}},
        {"frames slower than the waits", {100}, {20, 20, 20, 20, 20, 20}},
        {"a suspended program", {250}, {200, 200, 1, 500}},
        {"a modal wait of seconds", {33, 3000, 33}, {100, 50, 2000, 1, 900, 40}},
        {"a long random run", RandomMs(7, 50, 400), RandomMs(11, 400, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        EXPECT_TRUE(PlayWaits(c, failure)) << failure;
    }
}

}  // namespace
