#pragma once
// The program's one clock: every tick count, sleep and reading of the local clock goes through it.
// It runs on real time, or on virtual time for tests and scripted runs, where time passes only
// when the program waits (a sleep, the frame timer, a script's wait). Any thread may call it.

#include <cstdint>

class CClock {
public:
    // Switches to virtual time starting at tick 0, with the local clock at epochSeconds.
    static void UseVirtualTime(std::int64_t epochSeconds);
    static void UseRealTime();
    static bool IsVirtual();

    static std::uint64_t NowMicros();  // since the clock started
    static std::uint32_t TickCount();  // milliseconds since the clock started; wraps after 49 days
    static std::int64_t LocalSeconds();  // local wall clock, whole seconds since 1970

    static void Sleep(std::uint32_t milliseconds);
    static void SleepUntilMicros(std::uint64_t micros);

    // Virtual time only: blocks until the clock reaches micros or until timeoutMs of real time
    // passes; returns whether it got there. Lets a script wait while the program runs.
    static bool WaitUntilMicros(std::uint64_t micros, std::uint32_t realTimeoutMs);
};
