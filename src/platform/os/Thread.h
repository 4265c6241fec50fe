#pragma once
// A thread that may call the platform's libraries. Threads made through SDL have SDL's
// per-thread state (its error text) freed when they end, which a plain std::thread would leave
// behind.

#include <functional>

struct SDL_Thread;

class CThread {
public:
    CThread() = default;
    ~CThread() { Join(); }
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    bool Start(const char* name, std::function<void()> body);  // false when no thread could start
    void Join();
    bool Joinable() const { return thread_ != nullptr; }

private:
    static int Trampoline(void* self);

    SDL_Thread* thread_ = nullptr;
    std::function<void()> body_;
};
