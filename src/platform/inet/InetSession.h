#pragma once
// The root of the game's HTTP handles, standing on libcurl's multi interface: it runs the
// transfers of its connections (so they share its cache of open sockets: keep-alive) and lets
// another thread cut a pending transfer short. Owned by one thread, which alone runs transfers
// and deletes it; Wake may come from any thread while the session exists.

#include <atomic>
#include <string>

class CInetSession {
public:
    // cancel is watched by every transfer; once it is set they fail at once. It must outlive
    // the session.
    CInetSession(const std::string& agent, const std::atomic<bool>& cancel);
    ~CInetSession();
    CInetSession(const CInetSession&) = delete;
    CInetSession& operator=(const CInetSession&) = delete;

    bool IsOpen() const { return multi_ != nullptr; }
    // Whether libcurl could be loaded; without it no session ever opens.
    static bool LibraryLoaded();
    const std::string& Agent() const { return agent_; }
    bool Cancelled() const { return cancel_.load(); }
    // Any thread: a transfer waiting for the network looks at the cancel flag now.
    void Wake();

    // Runs one prepared transfer of an easy handle to its end; libcurl's result code.
    int Run(void* easy);

private:
    std::string agent_;
    const std::atomic<bool>& cancel_;
    void* multi_ = nullptr;
};
