#pragma once
// The right to run scene code. The primary thread holds it through a frame and lets it go
// while it waits for the next one; a key handler on the window thread takes it, so it never
// meets a frame half done. It has no owner: the thread that takes it over (the
// synchronisation worker) may give it back.

#include <condition_variable>
#include <mutex>

class CSceneLock {
public:
    void Acquire();
    void Release();

private:
    std::mutex lock_;
    std::condition_variable freed_;
    bool held_ = false;
};
