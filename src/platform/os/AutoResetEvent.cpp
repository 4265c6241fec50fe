#include "platform/os/AutoResetEvent.h"

#include <chrono>

void CAutoResetEvent::Set() {
    // Notified under the lock: the waiter may destroy the event as soon as it wakes.
    std::lock_guard<std::mutex> guard(lock_);
    signalled_ = true;
    changed_.notify_one();
}

void CAutoResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    signalled_ = false;
}

bool CAutoResetEvent::Wait(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

void CAutoResetEvent::Wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return signalled_; });
    signalled_ = false;
}
