/*
 * Start joins any earlier thread before replacing body_, since Trampoline runs the body through
 * the object, which must outlive the thread.
 */
#include "platform/os/Thread.h"

#include <SDL.h>

int CThread::Trampoline(void* self) {
    static_cast<CThread*>(self)->body_();
    return 0;
}

bool CThread::Start(const char* name, std::function<void()> body) {
    Join();
    body_ = std::move(body);
    thread_ = SDL_CreateThread(&CThread::Trampoline, name, this);
    return thread_ != nullptr;
}

void CThread::Join() {
    if (!thread_) return;
    SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
}
