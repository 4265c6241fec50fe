/*
 * Turns SDL's event queue into WindowMessage values and keeps one window at a whole multiple of
 * 320 by 240. PollMessage hands out characters waiting in typed_ first, then takes SDL events and
 * gives them to Translate, which either fills a message or deals with the event itself and lets
 * the loop go on. PostMessage and PostSync put user events into that same queue, so they keep
 * their place among the input events. Create opens the window before its frame is known and sets
 * framePending_; later calls of WaitForMessage and PollMessage then finish the fitting through
 * FitFrame.
 */
#include "platform/os/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gapi/ImageLibrary.h"
#include "platform/os/AutoResetEvent.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/EventWait.h"
#endif

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
// user.code of our own events beyond the message types
constexpr int kSyncCode = 1000;
constexpr Uint64 kFrameWaitMs = 250;  // how long a window manager may take to tell its frame
constexpr std::uint32_t kFrameLookMs = 10;
#ifdef __EMSCRIPTEN__
// In a page the canvas keeps the screen's own 320 by 240 pixels; the page scales it by whole
// device pixels, and there is no window frame to fit.
constexpr bool kInPage = true;
#else
constexpr bool kInPage = false;
#endif

// The static is set once, by whichever thread calls first, and later calls return the same number.
// Posting and Translate must agree on it, or posted messages would fall through as unknown events.
Uint32 PrivateEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// KMOD_SHIFT covers the left and the right Shift key, so either turns Tab into kBackTab. The
// keypad's Enter and Tab count as the main ones.
EditKey EditKeyOf(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_BACKSPACE:
            return EditKey::kBackspace;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return EditKey::kEnter;
        case SDLK_ESCAPE:
            return EditKey::kEscape;
        case SDLK_TAB:
        case SDLK_KP_TAB:
            return (modifiers & KMOD_SHIFT) ? EditKey::kBackTab : EditKey::kTab;
        default:
            return EditKey::kNone;
    }
}

// Appends the code points of a zero-terminated UTF-8 text; broken sequences are skipped.
void DecodeUtf8(const char* text, std::deque<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char lead = *p++;
        // The lead byte's high bits tell how many bytes follow: 0xC3 >> 5 is 6, so one more. A
        // stray continuation byte such as 0x80 matches no pattern, gives -1 and is skipped by
        // itself.
        int more = lead < 0x80         ? 0
                   : (lead >> 5) == 6  ? 1
                   : (lead >> 4) == 14 ? 2
                   : (lead >> 3) == 30 ? 3
                                       : -1;
        if (more < 0) continue;
        // The mask keeps the lead's payload: 0x1F for one byte more, 0x0F for two, 0x07 for three.
        // For C3 A9 that leaves 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t c = more == 0 ? lead : lead & (0x3F >> more);
        bool whole = true;
        for (; more > 0; --more) {
            // The byte that breaks a sequence is not consumed, so it is read again as the next
            // lead. The closing zero fails this test too, which keeps a text cut short from being
            // read past its end.
            if ((*p & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (whole) out.push_back(c);
    }
}

}  // namespace

// A desktop of 1920 by 1080 gives 1728 / 320 = 5 across and 918 / 240 = 3 down, so 3. The floor of
// 2 holds even where that does not fit; Create passes the result through FitScale, which may go
// down to 1.
int CWindow::ChooseScale(int desktopWidth, int desktopHeight) {
    // Leave room for the desktop's panels and the window's frame.
    const int fit =
        std::min(desktopWidth * 9 / 10 / kScreenWidth, desktopHeight * 85 / 100 / kScreenHeight);
    return std::max(2, fit);
}

int CWindow::FitScale(int wanted, int usableWidth, int usableHeight, int frameWidth,
                      int frameHeight) {
    int scale = wanted;
    // With wanted 3, an area of 1000 by 700 and a frame of 2 by 30, the height 720 + 30 is too
    // much, while scale 2 needs 642 by 510 and stays. The loop ends at 1 whether or not that fits.
    while (scale > 1 && (kScreenWidth * scale + frameWidth > usableWidth ||
                         kScreenHeight * scale + frameHeight > usableHeight))
        --scale;
    return std::max(1, scale);
}

int CWindow::ScaleInside(int width, int height) {
    // The division rounds down and the tighter side decides: 1000 by 700 gives 3 and 2, so 2.
    // Sizes below 320 by 240 would give 0 and are lifted to 1.
    return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

void CWindow::UseDummyDrivers() {
    // SDL reads these hints when a subsystem starts, so this must run before StartVideo, Create or
    // the opening of any sound device.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

bool CWindow::StartVideo() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool CWindow::RunsUnseen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL names no driver while video is not running, and the answer is then false.
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void CWindow::StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool CWindow::Create(const char* title, int scale, bool fullScreen) {
    if (window_) return true;
    // SDL counts the starts of a subsystem, so this adds to an earlier StartVideo instead of
    // clashing with it. ownsVideo_ makes Destroy give back one start; it stays set if the window
    // cannot be opened below, so that another Create does not start video twice.
    if (!ownsVideo_ && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    ownsVideo_ = true;
    PrivateEventType();
    SDL_StopTextInput();  // SDL starts with it on; here it is on only while a text field is shown
    if (scale <= 0) {
        SDL_DisplayMode desktop;
        scale = SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? ChooseScale(desktop.w, desktop.h) : 2;
    }
    if (kInPage) scale = 1;
    SDL_Rect usable{};
    const bool knowsArea = !kInPage && SDL_GetDisplayUsableBounds(0, &usable) == 0;
    // The borders are still unknown and count as zero here; FitFrame repeats the sum with the real
    // ones.
    if (knowsArea) scale = FitScale(scale, usable.w, usable.h, 0, 0);
    fullScreenChoice_ = fullScreen;
    Uint32 flags = kInPage ? SDL_WINDOW_SHOWN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    // The title bar must fit too. A window manager tells the frame's size a moment after the
    // window is shown, if it draws one: the message calls look for it meanwhile, since waiting
    // here would hold back the first picture, and without a window manager for the whole wait.
    framePending_ = knowsArea && !fullScreen;
    // Measured in real time from the window's creation. The pending state itself ends only in
    // FitFrame, at the first poll that finds the time up.
    frameDeadline_ = SDL_GetTicks64() + kFrameWaitMs;
    scale_ = windowedScale_ = scale;
    usableWidth_ = knowsArea ? usable.w : 0;
    usableHeight_ = knowsArea ? usable.h : 0;
    return true;
}

void CWindow::Destroy() {
    // The window has to go before the video system that holds it. Clearing the members lets the
    // destructor call this again after an explicit Destroy, and lets Create start afresh.
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    framePending_ = false;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

bool CWindow::WaitForMessage(std::uint32_t timeoutMs) {
    // While the frame is pending, false may come back after 10 ms although the caller asked for
    // longer. The caller's loop then polls again, and that poll looks for the frame.
    if (framePending_) timeoutMs = std::min<std::uint32_t>(timeoutMs, kFrameLookMs);
#ifdef __EMSCRIPTEN__
    return CEventWait::Wait(timeoutMs);
#else
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
#endif
}

void CWindow::FitFrame() {
    if (!framePending_) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0;
    // Borders of zero on all sides are read as not told yet, not as a window without a frame, so
    // looking goes on until the deadline.
    const bool framed = known && (top > 0 || left > 0 || bottom > 0 || right > 0);
    if (!framed) {
        // An error from SDL ends the search at once, since asking again would not help; zero
        // borders end it only when the time is up.
        if (!known || SDL_GetTicks64() >= frameDeadline_) framePending_ = false;
        return;
    }
    framePending_ = false;
    // Full screen chosen meanwhile has no frame to fit.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
    // In a usable height of 990, scale 4 passed Create with 960 rows, but a title bar of 37 makes
    // 997 and brings it down to 3.
    const int fitting = FitScale(scale_, usableWidth_, usableHeight_, left + right, top + bottom);
    if (fitting >= scale_) return;
    scale_ = windowedScale_ = fitting;
    SDL_SetWindowSize(window_, kScreenWidth * scale_, kScreenHeight * scale_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool CWindow::PollMessage(WindowMessage& message) {
    FitFrame();
    for (;;) {
        // One SDL text event can hold several characters, while a message carries one. Emptying
        // typed_ before the next SDL event keeps typed characters ahead of whatever came after
        // them; a text event itself makes Translate return false, and the next round of the loop
        // finds its characters here.
        if (!typed_.empty()) {
            message = WindowMessage{};
            message.type = WindowMessageType::kText;
            message.key = static_cast<std::uint32_t>(typed_.front());
            typed_.pop_front();
            return true;
        }
        SDL_Event event;
        if (!SDL_PollEvent(&event)) return false;
        if (Translate(event, message)) return true;
    }
}

void CWindow::PostMessage(const WindowMessage& message) {
    SDL_Event event{};
    event.type = PrivateEventType();
    // Only type, x and y make the trip; key, repeat and editKey arrive with their default values.
    // The two numbers are carried in the pointer fields as plain integers, and Translate casts
    // them back.
    event.user.code = static_cast<Sint32>(message.type);
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(message.x));
    event.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(message.y));
    SDL_PushEvent(&event);
}

void CWindow::PostSync(CAutoResetEvent* reached) {
    SDL_Event event{};
    event.type = PrivateEventType();
    event.user.code = kSyncCode;
    // Only the pointer is queued, so the object must outlive the moment Translate calls Set on it.
    // A thread waiting for it depends on the window thread going on polling.
    event.user.data1 = reached;
    SDL_PushEvent(&event);
}

bool CWindow::Translate(const SDL_Event& event, WindowMessage& m) {
    // The caller's message is cleared even when the event turns out to have none, so its old
    // content is gone after a PollMessage that had events to drop.
    m = WindowMessage{};
    if (event.type == PrivateEventType()) {
        // This test has to come before the cast below: 1000 is no WindowMessageType, and data1
        // holds a pointer here instead of x.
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
                case SDL_WINDOWEVENT_MINIMIZED:
                    m.type = WindowMessageType::kDeactivate;
                    return true;
                case SDL_WINDOWEVENT_HIDDEN:  // in a page: the tab hidden, the phone locked
                    if (!kInPage) return false;
                    m.type = WindowMessageType::kDeactivate;
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Growing the window raises another size event; that one brings a size that is
                    // large enough, so the exchange stops there.
                    KeepMinimumSize(event.window.data1, event.window.data2);
                    [[fallthrough]];
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // another screen, perhaps another scale
                    m.type = WindowMessageType::kPresent;
                    m.x = 1;  // draw again even without a new frame
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F11) {
                // A held key repeats, and without this test full screen would flip to and fro
                // until it is let go.
                if (!event.key.repeat) {
                    SetFullScreenChoice(!fullScreenChoice_);
                    // Despite its name this applies the choice in either direction, so F11 also
                    // leaves full screen through it.
                    EnterFullScreen();
                }
                return false;
            }
            m.type = WindowMessageType::kKeyDown;
            m.key = static_cast<std::uint32_t>(event.key.keysym.sym);
            m.repeat = event.key.repeat != 0;
            m.editKey = EditKeyOf(event.key.keysym.sym, event.key.keysym.mod);
            return true;
        case SDL_KEYUP:
            // The press was kept back above, so the release is too; otherwise the application
            // would see a key up without its key down.
            if (event.key.keysym.sym == SDLK_F11) return false;
            m.type = WindowMessageType::kKeyUp;
            m.key = static_cast<std::uint32_t>(event.key.keysym.sym);
            return true;
        case SDL_TEXTINPUT:
            // Text may come from elsewhere (a script) while no field is shown: it goes nowhere.
            if (SDL_IsTextInputActive()) DecodeUtf8(event.text.text, typed_);
            return false;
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
            // A release is tested first because it carries a click count as well. A double click
            // thus gives kStylusDown, kStylusUp, kDoubleTap, kStylusUp, and a quick third press
            // counts as kStylusDown again.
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

int CWindow::WindowedScale() const {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        return windowedScale_;
    int width = 0, height = 0;
    // Measured from the window as it stands, so a resize by the player counts: 1000 by 700 gives 2
    // whatever scale_ says.
    SDL_GetWindowSize(window_, &width, &height);
    return ScaleInside(width, height);
}

void CWindow::EnterFullScreen() {
    if (!window_) return;
    // The window's own size, read before full screen hides it, is what leaving returns to.
    if (fullScreenChoice_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        windowedScale_ = WindowedScale();
    SDL_SetWindowFullscreen(window_, fullScreenChoice_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void CWindow::LeaveFullScreen() {
    // fullScreenChoice_ is left as it is, which is what lets a later EnterFullScreen go back.
    if (window_ && fullScreenChoice_) SDL_SetWindowFullscreen(window_, 0);
}

void CWindow::SetIcon(const unsigned char* pictureBytes, std::size_t size) {
    if (!window_ || !pictureBytes || size == 0) return;
    const CImageLibrary* images = CImageLibrary::Get();
    SDL_RWops* rw = images ? SDL_RWFromConstMem(pictureBytes, static_cast<int>(size)) : nullptr;
    SDL_Surface* icon = rw ? images->loadRw(rw, 1) : nullptr;
    if (!icon) return;
    // SDL makes its own copy of the picture for the window, so the surface can be freed right
    // after. Without the image library, or with a picture it cannot decode, the icon stays as it
    // was.
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void CWindow::KeepMinimumSize(int width, int height) {
    // Window managers may not hold to the size hints, and a smaller window would crop the screen.
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    // Each side is raised by itself: 200 by 500 becomes 320 by 500.
    if (width < kScreenWidth || height < kScreenHeight)
        SDL_SetWindowSize(window_, std::max(width, kScreenWidth), std::max(height, kScreenHeight));
}

void CWindow::SetTextInput(bool on) {
    // Asking for the state already in force changes nothing, so repeated calls do not restart
    // input or lose waiting characters.
    if (on == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
        // Characters decoded but not handed out yet would otherwise reach the application after
        // its text field is gone. Text events still in SDL's queue are dropped by the check in
        // Translate.
        typed_.clear();
    }
}

void CWindow::Minimize() {
    if (window_) SDL_MinimizeWindow(window_);
}

void CWindow::Raise() {
    if (!window_) return;
    // Raising alone does not bring back a minimised window, so it is restored first.
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

bool CWindow::CursorPosition(int& x, int& y) const {
    // SDL gives the position relative to the window that has the mouse focus, so it means
    // something here only if that is this one. On false, x and y are left untouched.
    if (!window_ || SDL_GetMouseFocus() != window_) return false;
    SDL_GetMouseState(&x, &y);
    return true;
}
