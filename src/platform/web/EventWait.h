#pragma once
// The window thread's wait for its next event in the browser. The page's main thread must not
// block, and polling would keep an idle tab busy: the wait hands the thread back to the browser
// (through Asyncify) until an event is queued, from a page handler or another thread, or the
// time runs out. Install once, after the video system started; Wait on the window thread only.

#include <cstdint>

class CEventWait {
public:
    static void Install();
    // True when an event is queued, false when the time ran out first.
    static bool Wait(std::uint32_t timeoutMs);
};
