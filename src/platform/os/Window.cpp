#include "platform/os/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/os/AutoResetEvent.h"

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
// user.code of our own events beyond the message types
constexpr int kSyncCode = 1000;

Uint32 PrivateEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

int CWindow::ChooseScale(int desktopWidth, int desktopHeight) {
    // Leave room for the desktop's panels and the window's frame.
    const int fit =
        std::min(desktopWidth * 9 / 10 / kScreenWidth, desktopHeight * 85 / 100 / kScreenHeight);
    return std::max(2, fit);
}

void CWindow::UseDummyDrivers() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

bool CWindow::Create(const char* title, int scale, bool fullScreen) {
    if (window_) return true;
    if (!ownsVideo_ && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    ownsVideo_ = true;
    PrivateEventType();
    if (scale <= 0) {
        SDL_DisplayMode desktop;
        scale = SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? ChooseScale(desktop.w, desktop.h) : 2;
    }
    fullScreenChoice_ = fullScreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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

bool CWindow::WaitForMessage(std::uint32_t timeoutMs) {
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

bool CWindow::PollMessage(WindowMessage& message) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (Translate(event, message)) return true;
    }
    return false;
}

void CWindow::PostMessage(const WindowMessage& message) {
    SDL_Event event{};
    event.type = PrivateEventType();
    event.user.code = static_cast<Sint32>(message.type);
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(message.x));
    event.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(message.y));
    SDL_PushEvent(&event);
}

void CWindow::PostSync(CAutoResetEvent* reached) {
    SDL_Event event{};
    event.type = PrivateEventType();
    event.user.code = kSyncCode;
    event.user.data1 = reached;
    SDL_PushEvent(&event);
}

bool CWindow::Translate(const SDL_Event& event, WindowMessage& m) {
    m = WindowMessage{};
    if (event.type == PrivateEventType()) {
        if (event.user.code == kSyncCode) {
            static_cast<CAutoResetEvent*>(event.user.data1)->Set();
            return false;
        }
        m.type = static_cast<WindowMessageType>(event.user.code);
        m.x = static_cast<int>(reinterpret_cast<std::intptr_t>(event.user.data1));
        m.y = static_cast<int>(reinterpret_cast<std::intptr_t>(event.user.data2));
        return true;
    }
    switch (event.type) {
        case SDL_QUIT:
            m.type = WindowMessageType::kClose;
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    m.type = WindowMessageType::kClose;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    m.type = WindowMessageType::kActivate;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m.type = WindowMessageType::kDeactivate;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // another screen, perhaps another scale
                    m.type = WindowMessageType::kPresent;
                    m.x = 1;  // draw again even without a new frame
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F11) {
                if (!event.key.repeat) {
                    SetFullScreenChoice(!fullScreenChoice_);
                    EnterFullScreen();
                }
                return false;
            }
            m.type = WindowMessageType::kKeyDown;
            m.key = static_cast<std::uint32_t>(event.key.keysym.sym);
            m.repeat = event.key.repeat != 0;
            return true;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_F11) return false;
            m.type = WindowMessageType::kKeyUp;
            m.key = static_cast<std::uint32_t>(event.key.keysym.sym);
            return true;
        case SDL_MOUSEMOTION:
            // A stylus only moves while it touches the screen.
            if (!(event.motion.state & SDL_BUTTON_LMASK)) return false;
            m.type = WindowMessageType::kStylusMove;
            m.x = event.motion.x;
            m.y = event.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            m.type = event.type == SDL_MOUSEBUTTONUP ? WindowMessageType::kStylusUp
                     : event.button.clicks == 2      ? WindowMessageType::kDoubleTap
                                                     : WindowMessageType::kStylusDown;
            m.x = event.button.x;
            m.y = event.button.y;
            return true;
        default:
            return false;
    }
}

void CWindow::SetFullScreenChoice(bool fullScreen) {
    fullScreenChoice_ = fullScreen;
}

void CWindow::EnterFullScreen() {
    if (window_)
        SDL_SetWindowFullscreen(window_, fullScreenChoice_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void CWindow::LeaveFullScreen() {
    if (window_ && fullScreenChoice_) SDL_SetWindowFullscreen(window_, 0);
}

void CWindow::SetIcon(const unsigned char* pictureBytes, std::size_t size) {
    if (!window_ || !pictureBytes || size == 0) return;
    SDL_RWops* rw = SDL_RWFromConstMem(pictureBytes, static_cast<int>(size));
    SDL_Surface* icon = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void CWindow::Minimize() {
    if (window_) SDL_MinimizeWindow(window_);
}

void CWindow::Raise() {
    if (!window_) return;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

bool CWindow::CursorPosition(int& x, int& y) const {
    if (!window_ || SDL_GetMouseFocus() != window_) return false;
    SDL_GetMouseState(&x, &y);
    return true;
}
