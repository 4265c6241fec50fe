#pragma once
// An event that wakes one waiter and resets itself, for hand-overs between two threads.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CAutoResetEvent {
public:
    void Set();
    void Reset();
    // Waits until the event is set and resets it; false when timeoutMs of real time passed.
    bool Wait(std::uint32_t timeoutMs);
    void Wait();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
