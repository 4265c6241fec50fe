#pragma once
// The program's one window, an SDL window sized to a whole multiple of the 320 by 240 screen,
// and its message queue. Create, the message calls and the window changes belong to the window
// thread (the thread that initialised video); PostMessage and PostSync may come from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>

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

    // scale 0 picks the largest whole scale that fits the desktop comfortably, at least 2. Any
    // scale that would make the window, with its frame, larger than the desktop's area for
    // windows is lowered (Scale tells the one it opened at). Text input starts off.
    bool Create(const char* title, int scale, bool fullScreen);
    void Destroy();
    WindowHandle Handle() const { return window_; }
    // The scale the window opened at; lowered once if the window manager's frame, told a moment
    // after the window is shown, does not fit beside it.
    int Scale() const { return scale_; }
    // Whether the window may still learn its frame (and so lower its scale); the message calls
    // keep looking for it, for a quarter of a second at most.
    bool FramePending() const { return framePending_; }
    // What to open with next time: the largest whole scale that fits the window as it is (or
    // as it was before full screen), and whether the player chose full screen.
    int WindowedScale() const;
    bool FullScreenChoice() const { return fullScreenChoice_; }
    int UsableWidth() const { return usableWidth_; }  // the desktop's area for windows; 0 unknown
    int UsableHeight() const { return usableHeight_; }
    bool VideoReady() const { return ownsVideo_; }  // false when the video system failed

    // The largest whole scale at which the screen fits into width by height pixels; at least 1.
    static int ScaleInside(int width, int height);

    // Waits up to timeoutMs of real time until a message is queued, without taking it.
    bool WaitForMessage(std::uint32_t timeoutMs);
    // Takes the next message; false when none is left. Events the frame has no message for are
    // dropped; F11 switches full screen here, and a window made smaller than the screen's 320
    // by 240 pixels grows back to that. Losing the focus and minimising give kDeactivate.
    bool PollMessage(WindowMessage& message);
    static void PostMessage(const WindowMessage& message);
    // Sets the event once every message posted before it has been taken.
    static void PostSync(CAutoResetEvent* reached);

    // The desktop's full screen is the player's choice: Enter restores it after Leave.
    void SetFullScreenChoice(bool fullScreen);
    void EnterFullScreen();
    void LeaveFullScreen();
    void SetIcon(const unsigned char* pictureBytes, std::size_t size);
    // Typed text arrives as kText messages only while text input is on.
    void SetTextInput(bool on);
    void Minimize();
    void Raise();
    bool CursorPosition(int& x, int& y) const;  // window pixels

    static int ChooseScale(int desktopWidth, int desktopHeight);
    // The largest scale up to wanted at which the screen and the window's frame (its borders,
    // in pixels) fit into the usable area; at least 1.
    static int FitScale(int wanted, int usableWidth, int usableHeight, int frameWidth,
                        int frameHeight);
    // After StartVideo: whether SDL fell back to a driver that shows nothing (offscreen or
    // dummy), as it does without a display.
    static bool RunsUnseen();
    // No screen and no sound device: SDL's dummy drivers, for headless runs.
    static void UseDummyDrivers();
    // The video system, started ahead of Create (which then finds it running) so that other
    // work can go on meanwhile; each successful start is ended by one StopVideo, after Destroy.
    static bool StartVideo();
    static void StopVideo();

private:
    bool Translate(const SDL_Event& event, WindowMessage& message);
    void KeepMinimumSize(int width, int height);
    void FitFrame();  // lowers the scale once the frame is known, if it must

    WindowHandle window_ = nullptr;
    bool ownsVideo_ = false;
    bool fullScreenChoice_ = false;
    int scale_ = 0;
    int windowedScale_ = 0;  // before full screen
    int usableWidth_ = 0;
    int usableHeight_ = 0;
    bool framePending_ = false;
    std::uint64_t frameDeadline_ = 0;  // SDL's real ticks, in milliseconds
    std::deque<char32_t> typed_;       // characters of a text event not yet handed on
};
