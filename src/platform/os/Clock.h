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
    // The wall clock in whole seconds since 1970 (local time shown through localtime).
    static std::int64_t LocalSeconds();

    static void Sleep(std::uint32_t milliseconds);
    static void SleepUntilMicros(std::uint64_t micros);
    // Sleeps in real time whatever the clock: for the window thread, which must never wait
    // for program time to pass.
    static void RealSleep(std::uint32_t milliseconds);

    // Virtual time may be held at a limit: a sleep that would pass it blocks there until the
    // limit moves on. A script moves the limit, so every run of it sees the same frames.
    static void LimitVirtualTime(std::uint64_t limitMicros);
    static void UnlimitVirtualTime();
    // Lets every sleeper held at the limit return early, the clock staying where it is: the
    // window thread, about to wait for the primary thread, must not find it held by a script
    // that in turn waits for the window thread.
    static void InterruptHeldSleepers();
    // Blocks until a sleeper is held at the limit (the program has done all it can before it)
    // or realTimeoutMs of real time passes; returns whether it got there.
    static bool WaitForLimit(std::uint32_t realTimeoutMs);
};
