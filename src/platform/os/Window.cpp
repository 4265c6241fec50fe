#include "platform/os/Window.h"

#include <SDL.h>

#include <algorithm>

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

}  // namespace

int CWindow::ChooseScale(int desktopWidth, int desktopHeight) {
    // Leave room for the desktop's panels and the window's frame.
    const int fit = std::min(desktopWidth * 9 / 10 / kScreenWidth,
                             desktopHeight * 85 / 100 / kScreenHeight);
    return std::max(2, fit);
}

bool CWindow::Create(const char* title, int scale, bool fullscreen) {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    ownsVideo_ = true;
    if (scale <= 0) {
        SDL_DisplayMode desktop;
        scale = SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? ChooseScale(desktop.w, desktop.h) : 2;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
    if (window_) SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    return window_ != nullptr;
}

void CWindow::Destroy() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}
