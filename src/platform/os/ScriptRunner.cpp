/*
 * Runs the commands one after another on the script's thread, turning them into SDL events, shots
 * or the passing of time. Settle comes before each command, so that in fast mode the program is
 * held at the virtual limit, and Sync after it, so that the window thread has taken its events
 * before the next. Start sets the display, the ending test and the first limit before the thread
 * begins, as Run relies on them at once. The loops in Settle and Sync ask Ending about every 100
 * ms, which lets Stop end those waits.
 */
#include "platform/os/ScriptRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/gapi/GapiDisplay.h"
#include "platform/os/AutoResetEvent.h"
#include "platform/os/Clock.h"

CScriptRunner::CScriptRunner(std::vector<ScriptCommand> commands, bool fast)
    : commands_(std::move(commands)), fast_(fast) {}

void CScriptRunner::Start(CGapiDisplay& display, std::function<bool()> ended) {
    display_ = &display;
    ended_ = std::move(ended);
    stop_ = false;
    // In a new runner the limit is 0, so the program's first sleep past that is held until the
    // script's first wait raises it.
    if (fast_) CClock::LimitVirtualTime(limitMicros_);
    thread_.Start("script", [this] { Run(); });
}

void CScriptRunner::Stop() {
    stop_ = true;
    thread_.Join();
    // Comes after the join, since Run could otherwise still set a new limit and leave sleepers
    // held.
    if (fast_) CClock::UnlimitVirtualTime();
}

void CScriptRunner::Run() {
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& c : commands_) {
        Settle();
        if (Ending()) break;
        switch (c.kind) {
            case Kind::kWait:
                if (fast_) {
                    // Limits add up from the start, whatever the time is now: waits of 500 and 250
                    // ms give 500000 and then 750000 microseconds.
                    limitMicros_ += std::uint64_t{c.milliseconds} * 1000;
                    CClock::LimitVirtualTime(limitMicros_);
                } else {
                    CClock::RealSleep(c.milliseconds);
                }
                break;
            case Kind::kTap:
                PushButton(true, c.x, c.y);
                PushButton(false, c.x, c.y);
                break;
            case Kind::kDown:
                PushButton(true, c.x, c.y);
                break;
            case Kind::kMove:
                PushMotion(c.x, c.y);
                break;
            case Kind::kUp:
                PushButton(false, c.x, c.y);
                break;
            case Kind::kKey:
                PushKey(true, c.key, c.shift);
                PushKey(false, c.key, c.shift);
                break;
            case Kind::kText:
                PushText(c.text);
                break;
            case Kind::kWindow:
                PushWindowEvent(c.key);
                break;
            case Kind::kShot:
                Shoot(c);
                break;
            case Kind::kQuit:
                break;
        }
        Sync();
        if (c.kind == Kind::kQuit) break;
    }
    Settle();
    // A finished script closes the program as its window's close button would.
    WindowMessage close;
    close.type = WindowMessageType::kClose;
    CWindow::PostMessage(close);
    if (fast_) CClock::UnlimitVirtualTime();
}

void CScriptRunner::Settle() {
    if (!fast_) return;
    while (!Ending() && !CClock::WaitForLimit(100)) {
    }
    Sync();
}

void CScriptRunner::Sync() {
    CWindow::PostSync(&synced_);
    // A wait without a timeout could last for good if the window thread stops taking messages
    // while the program ends.
    while (!synced_.Wait(100)) {
        if (Ending()) return;
    }
}

void CScriptRunner::PushButton(bool down, int x, int y) {
    display_->LogicalToDevice(x, y);
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    event.button.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
    // Kept for PushMotion, so that a move between down and up reports the left button held, as in
    // a drag.
    buttonDown_ = down;
}

void CScriptRunner::PushMotion(int x, int y) {
    display_->LogicalToDevice(x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = buttonDown_ ? SDL_BUTTON_LMASK : 0;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void CScriptRunner::PushKey(bool down, std::int32_t key, bool shift) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    SDL_PushEvent(&event);
}

void CScriptRunner::PushText(const std::string& text) {
    // One event a character, as typing gives them.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character: "é" is C3 A9, so length becomes 2
        // and both bytes go in one event.
        while (at + length < text.size() && (text[at + length] & 0xC0) == 0x80)
            ++length;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // Leaves room for the closing zero in SDL's fixed array; at still moves on by the full
        // length.
        const std::size_t n = std::min(length, sizeof event.text.text - 1);
        text.copy(event.text.text, n, at);
        event.text.text[n] = '\0';
        SDL_PushEvent(&event);
        at += length;
    }
}

void CScriptRunner::PushWindowEvent(std::int32_t windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(windowEvent);
    event.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void CScriptRunner::Shoot(const ScriptCommand& c) {
    CGapiSurface frame;
    // This text stands when the copy fails, as SavePng is then not called. A failed shot is
    // counted and the script goes on.
    std::string reason = "no frame has been shown";
    if (display_->CopyFrontBuffer(frame) == S_OK && frame.SavePng(c.file.c_str(), &reason) == S_OK)
        return;
    std::fprintf(stderr, "frothex: script line %d: cannot write the shot %s: %s\n", c.line,
                 c.file.c_str(), reason.c_str());
    ++failedShots_;
}
