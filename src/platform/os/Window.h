#pragma once
// The program's one window, an SDL window sized to a whole multiple of the 320 by 240 screen,
// and its message queue. Create, the message calls and the window changes belong to the window
// thread (the thread that initialised video); PostMessage and PostSync may come from any thread.

#include <cstddef>
#include <cstdint>

#include "platform/os/WindowMessage.h"

struct SDL_Window;
union SDL_Event;
using WindowHandle = SDL_Window*;  // opaque to everything above the platform layer

class CAutoResetEvent;

class CWindow {
public:
    CWindow() = default;
    ~CWindow() { Destroy(); }
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // scale 0 picks the largest whole scale that fits the desktop comfortably, at least 2.
    bool Create(const char* title, int scale, bool fullScreen);
    void Destroy();
    WindowHandle Handle() const { return window_; }
    bool VideoReady() const { return ownsVideo_; }  // false when the video system failed

    // Waits up to timeoutMs of real time until a message is queued, without taking it.
    bool WaitForMessage(std::uint32_t timeoutMs);
    // Takes the next message; false when none is left. Events the frame has no message for are
    // dropped; F11 switches full screen here.
    bool PollMessage(WindowMessage& message);
    static void PostMessage(const WindowMessage& message);
    // Sets the event once every message posted before it has been taken.
    static void PostSync(CAutoResetEvent* reached);

    // The desktop's full screen is the player's choice: Enter restores it after Leave.
    void SetFullScreenChoice(bool fullScreen);
    void EnterFullScreen();
    void LeaveFullScreen();
    void SetIcon(const unsigned char* pictureBytes, std::size_t size);
    void Minimize();
    void Raise();
    bool CursorPosition(int& x, int& y) const;  // window pixels

    static int ChooseScale(int desktopWidth, int desktopHeight);
    // No screen and no sound device: SDL's dummy drivers, for headless runs.
    static void UseDummyDrivers();

private:
    bool Translate(const SDL_Event& event, WindowMessage& message);

    WindowHandle window_ = nullptr;
    bool ownsVideo_ = false;
    bool fullScreenChoice_ = false;
};
