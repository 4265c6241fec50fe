#pragma once
// The program's one window, an SDL window sized to a whole multiple of the 320 by 240 screen.
// Created, shown and destroyed on the window thread (the thread that initialised video).

#include <cstdint>

struct SDL_Window;
using WindowHandle = SDL_Window*;  // opaque to everything above the platform layer

class CWindow {
public:
    CWindow() = default;
    ~CWindow() { Destroy(); }
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // scale 0 picks the largest whole scale that fits the desktop comfortably, at least 2.
    bool Create(const char* title, int scale, bool fullscreen);
    void Destroy();
    WindowHandle Handle() const { return window_; }

    static int ChooseScale(int desktopWidth, int desktopHeight);

private:
    WindowHandle window_ = nullptr;
    bool ownsVideo_ = false;
};
