/*
 * Waits on a flag rather than holding the mutex, which only its locking thread may unlock.
 */
#include "platform/os/SceneLock.h"

void CSceneLock::Acquire() {
    std::unique_lock<std::mutex> guard(lock_);
    freed_.wait(guard, [&] { return !held_; });
    held_ = true;
}

void CSceneLock::Release() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        held_ = false;
    }
    freed_.notify_one();
}
