#include "platform/os/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
    std::mutex lock;
    std::condition_variable advanced;  // the limit moved or sleepers were interrupted
    std::condition_variable held;      // a WaitForLimit may be over
    std::atomic<bool> isVirtual{false};
    std::uint64_t virtualMicros = 0;  // guarded by lock, as are the two below
    std::uint64_t limitMicros = UINT64_MAX;
    int heldAtLimit = 0;
    std::multiset<std::uint64_t> heldWakeUps;  // when each held sleeper means to wake
    std::uint64_t interruptions = 0;
    std::int64_t epochSeconds = 0;
    Steady::time_point realStart = Steady::now();
};

ClockState& State() {
    static ClockState state;
    return state;
}

// Under the lock: wakes WaitForLimit only when what it waits for holds, not at every frame's
// sleep, so that a waiting script costs the program nothing while it runs towards the limit.
void NotifyIfHeld(ClockState& s) {
    if (s.heldAtLimit > 0 && s.virtualMicros >= s.limitMicros) s.held.notify_all();
}

}  // namespace

void CClock::UseVirtualTime(std::int64_t epochSeconds) {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.virtualMicros = 0;
    s.limitMicros = UINT64_MAX;
    s.epochSeconds = epochSeconds;
    s.isVirtual = true;
}

void CClock::UseRealTime() {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.isVirtual = false;
    s.realStart = Steady::now();
}

bool CClock::IsVirtual() {
    return State().isVirtual;
}

std::uint64_t CClock::NowMicros() {
    ClockState& s = State();
    if (s.isVirtual) {
        std::lock_guard<std::mutex> guard(s.lock);
        return s.virtualMicros;
    }
    auto elapsed = Steady::now() - s.realStart;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::uint32_t CClock::TickCount() {
    return static_cast<std::uint32_t>(NowMicros() / 1000);
}

std::int64_t CClock::LocalSeconds() {
    ClockState& s = State();
    if (s.isVirtual) return s.epochSeconds + static_cast<std::int64_t>(NowMicros() / 1000000);
    // The local calendar time converted back as local time gives the plain count of seconds.
    return static_cast<std::int64_t>(std::time(nullptr));
}

void CClock::Sleep(std::uint32_t milliseconds) {
    SleepUntilMicros(NowMicros() + std::uint64_t{milliseconds} * 1000);
}

void CClock::SleepUntilMicros(std::uint64_t micros) {
    ClockState& s = State();
    if (!s.isVirtual) {
        std::uint64_t now = NowMicros();
        if (micros > now) std::this_thread::sleep_for(std::chrono::microseconds(micros - now));
        return;
    }
    {
        std::unique_lock<std::mutex> guard(s.lock);
        if (micros > s.limitMicros) {
            s.virtualMicros = std::max(s.virtualMicros, s.limitMicros);
            ++s.heldAtLimit;
            const auto wakeUp = s.heldWakeUps.insert(micros);
            NotifyIfHeld(s);
            const std::uint64_t interruptions = s.interruptions;
            s.advanced.wait(
                guard, [&] { return micros <= s.limitMicros || s.interruptions != interruptions; });
            --s.heldAtLimit;
            s.heldWakeUps.erase(wakeUp);
            if (micros > s.limitMicros) return;  // interrupted: time stays at the limit
        }
        s.virtualMicros = std::max(s.virtualMicros, micros);
        // Time moving on wakes no held sleeper, whose wait ends only with the limit.
        NotifyIfHeld(s);
    }
    // Give the other threads a moment of real time, as a real sleep would.
    std::this_thread::yield();
}

void CClock::RealSleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CClock::LimitVirtualTime(std::uint64_t limitMicros) {
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.limitMicros = limitMicros;
        // When the raise wakes no held sleeper, none of them moves the time on: the program
        // sleeps through the whole span, so the time reaches the new limit at once.
        const bool wakesNone = !s.heldWakeUps.empty() && *s.heldWakeUps.begin() > limitMicros;
        if (wakesNone && limitMicros != UINT64_MAX)
            s.virtualMicros = std::max(s.virtualMicros, limitMicros);
        NotifyIfHeld(s);
    }
    s.advanced.notify_all();
}

void CClock::InterruptHeldSleepers() {
    ClockState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.interruptions;
    }
    s.advanced.notify_all();
}

void CClock::UnlimitVirtualTime() {
    LimitVirtualTime(UINT64_MAX);
}

bool CClock::WaitForLimit(std::uint32_t realTimeoutMs) {
    ClockState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    return s.held.wait_for(guard, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return s.heldAtLimit > 0 && s.virtualMicros >= s.limitMicros; });
}
