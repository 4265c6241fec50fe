#pragma once
// Keeps one copy of the program running per data directory. The first copy holds a lock file
// there and listens on a Unix socket beside it; a second copy finds the lock taken, asks the
// first over the socket to come to the front, and gives way.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CSingleInstance {
public:
    ~CSingleInstance() { Release(); }

    // True when this is the only copy; onRaise then runs, on a thread of its own, whenever
    // another copy asks. False when another copy runs (it has been asked to come forward).
    bool Acquire(const std::string& directory, std::function<void()> onRaise);
    void Release();

private:
    void Listen();

    int lockFd_ = -1;
    int listenFd_ = -1;
    std::string socketPath_;
    std::function<void()> onRaise_;
    std::thread listener_;
    std::atomic<bool> stopping_{false};
};
