/*
 * Runs the program's window and its frame loop on two threads. Run opens window and display on the
 * window thread, starts the primary thread, pumps messages until that thread signals its end, then
 * tears down. The window thread steers the primary thread through atomic flags and the wake event;
 * the primary thread answers with posted messages and two events, one for idle, one for finished.
 * The scene lock is held around drawing and the rest check, and let go while waiting. Errors are
 * only recorded as text where they occur; the window thread shows them during teardown.
 */
#include "app/AppFrame.h"

#include <cstdio>
#include <utility>

#include "platform/os/Clock.h"
#include "platform/os/DataDir.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ScriptRunner.h"
#include "platform/resources/ResourceModule.h"

namespace {

constexpr int kMinRate = 10;
constexpr int kMaxRate = 90;
// Must divide the distance from the starting rate of 50 to both limits, because the limit is
// tested before the step: a step of 15 would go 50, 35, 20, 5.
constexpr int kRateStep = 5;
constexpr int kErrorTextMax = 259;

}  // namespace

CAppFrame::CAppFrame(const AppConfig& config) : config_(config) {
    if (config_.windowName)
        windowClassName_ = (CStr(config_.windowName) + CStr(" WndCls")).ToUtf8();
}

// The primary loop ends only once it sees quit_, so the flag has to be set before the join. After
// a complete Run the thread is already joined.
CAppFrame::~CAppFrame() {
    if (script_) script_->Stop();
    if (primary_.Joinable()) {
        quit_ = true;
        primary_.Join();
    }
    StopBeingCurrent();
}

// The switch travels in x as 1 or 0, and HandleMessage applies it on the window thread.
void CAppFrame::SetTextInput(bool on) {
    WindowMessage m;
    m.type = WindowMessageType::kTextInput;
    m.x = on ? 1 : 0;
    CWindow::PostMessage(m);
}

void CAppFrame::SetScript(std::unique_ptr<CScriptRunner> script) {
    script_ = std::move(script);
}

// The flag is set before the event, so a primary thread woken from its rest already finds it.
HRESULT CAppFrame::RequestQuit() {
    quit_ = true;
    wake_.Set();
    return S_OK;
}

// Only notes the wish. PostPendingSuspension turns it into a kSuspend message, and Suspend then
// runs on the window thread; several requests before that become one.
HRESULT CAppFrame::RequestSuspend() {
    suspendPending_ = true;
    wake_.Set();
    return S_OK;
}

// Skipped frames still flip and wait for the timer; only OnFrame is left out. A new count replaces
// what remains of the old one.
HRESULT CAppFrame::SetSkipFrames(std::uint32_t count) {
    if (count == 0) return E_FAIL;
    framesToSkip_ = count;
    return S_OK;
}

// Before the primary thread exists the mode is just stored and Run applies it. Later the flag
// makes the frame loop apply it, so the mode is stored before the flag is raised.
HRESULT CAppFrame::ChangeDisplayMode(std::uint32_t mode) {
    displayMode_ = mode;
    if (primary_.Joinable()) modeChangePending_ = true;
    wake_.Set();
    return S_OK;
}

HRESULT CAppFrame::QueryDisplayMode(std::uint32_t& mode) {
    return display_.GetDisplayMode(mode);
}

HRESULT CAppFrame::SetErrorText(const char16_t* text, HRESULT code) {
    if (!text) {
        errorText_ = u"Invalid error code description.";
        return E_FAIL;
    }
    // These two codes replace the caller's text altogether; other codes are appended to it in hex.
    if (code == kGdUnsuitableDevice) {
        errorText_ = u"This application requires a 16-bit Pocket PC or Smartphone.";
    } else if (code == kGdMissingGameLibrary) {
        errorText_ =
            u"Missing or incorrect file: \"gx.dll\". Please copy this file to the "
            u"\\windows folder on this device.";
    } else {
        CStr composed(text);
        if (code != 0) {
            // The longest line, with eight hex digits, takes 24 bytes including the terminator.
            // Code 26 gives "Error code=0x1a."
            char line[40];
            std::snprintf(line, sizeof line, "\nError code=0x%x.", static_cast<unsigned>(code));
            composed = composed + CStr(line);
        }
        errorText_ = composed.Left(std::min(composed.Length(), kErrorTextMax));
    }
    return S_OK;
}

HRESULT CAppFrame::Run() {
    // No window exists yet, so no box is shown; ErrorShown stays false and ProgramMain prints the
    // text to stderr instead.
    if (!config_.instance || !config_.windowName || config_.framesPerSecond == 0) {
        SetErrorText(u"Invalid configuration.", 0);
        return E_FAIL;
    }

    // Another copy runs: it has been asked to come to the front.
    if (CDataDir::Ensure() && !instance_.Acquire(CDataDir::Path(), [] {
            WindowMessage raise;
            raise.type = WindowMessageType::kRaise;
            CWindow::PostMessage(raise);
        }))
        return S_OK;

    if (!window_.Create(CStr(config_.windowName).ToUtf8().c_str(),
                        config_.scale > 0 ? config_.scale : config_.rememberedScale,
                        config_.fullScreen)) {
        SetErrorText(window_.VideoReady() ? u"Could not create main window."
                                          : u"Could not register main window class.",
                     0);
        return E_FAIL;
    }
    NoteOpenedScale();

    HRESULT hr = S_OK;
    // Each step runs only if the one before succeeded, and hr keeps the code of the first failure.
    // Mode 0 skips the first step.
    if (displayMode_ != 0 && (hr = display_.SetDisplayMode(displayMode_)) < 0) {
        SetErrorText(u"Could not change display mode.", hr);
    } else if ((hr = display_.OpenDisplay(window_.Handle(), 0)) < 0) {
        SetErrorText(u"Could not open display.", hr);
    } else if ((hr = display_.GetBackBuffer(backBuffer_)) < 0) {
        SetErrorText(u"Could not retrieve backbuffer.", hr);
    }
    if (hr < 0) {
        window_.LeaveFullScreen();
        ShowError();
        window_.Destroy();
        return hr;
    }
    // Headless, nobody sees a frame: the window thread presents none.
    if (!config_.headless)
        display_.SetFlipListener([this] {
            // Keeps at most one present in the queue: two flips before the window thread gets to
            // it lead to a single kPresent.
            if (presentPosted_.exchange(true)) return;
            WindowMessage present;
            present.type = WindowMessageType::kPresent;
            CWindow::PostMessage(present);
        });

    // OnStop is called even when OnStart itself failed, so an override must cope with a
    // half-finished start.
    if ((hr = OnStart()) < 0 || (hr = OnDisplayReady(display_, config_.instance)) < 0) {
        CleanUpAfterFailedStart();
        return hr;
    }

    // An override that wants to abandon the start has to return a failure, since a quit flag set
    // until now is cleared here. A stale threadFinished_ would end MessageLoop at once.
    quit_ = false;
    suspensionAnnounced_ = false;
    threadFinished_.Reset();
    threadIdle_.Reset();

    timer_.StartTimer(config_.framesPerSecond);
    if (!primary_.Start("primary", [this] { PrimaryThread(); })) {
        SetErrorText(u"Could not create primary thread.", E_FAIL);
        CleanUpAfterFailedStart();
        return E_FAIL;
    }
    if (script_) script_->Start(display_, [this] { return quit_.load(); });

    MessageLoop();

    // The script was handed the display, so it stops before the display closes. OnStop follows the
    // join, when no OnFrame can be running.
    if (script_) script_->Stop();
    primary_.Join();
    HRESULT result = OnStop();
    const HRESULT closed = display_.CloseDisplay();
    // A failure from OnStop takes precedence over one from closing the display.
    if (result >= 0 && closed < 0) result = closed;
    // Read while the window still exists; ClosingWindowState hands these out after Run.
    closingScale_ = window_.WindowedScale();
    closingFullScreen_ = window_.FullScreenChoice();
    window_.LeaveFullScreen();
    ShowError();
    window_.Destroy();
    instance_.Release();
    return result < 0 ? result : S_OK;
}

// closingScale_ stays 0 when Run ended early; the caller's variables are then left untouched.
bool CAppFrame::ClosingWindowState(int& scale, bool& fullScreen) const {
    if (closingScale_ <= 0) return false;
    scale = closingScale_;
    fullScreen = closingFullScreen_;
    return true;
}

void CAppFrame::CleanUpAfterFailedStart() {
    OnStop();
    display_.CloseDisplay();
    window_.LeaveFullScreen();
    ShowError();
    window_.Destroy();
}

// Called once from Run and then from MessageLoop until the frame is known. Asked for scale 4 and
// opened at 3, it prints the notice; with scale 0 nothing was asked for, so it stays quiet.
void CAppFrame::NoteOpenedScale() {
    openedScale_ = window_.Scale();
    if (window_.FramePending() || scaleNoted_) return;
    scaleNoted_ = true;
    if (config_.scale > 0 && window_.Scale() < config_.scale)
        std::fprintf(stderr,
                     "frothex: --scale %d does not fit the screen's %d by %d pixels for windows; "
                     "the window opens at scale %d\n",
                     config_.scale, window_.UsableWidth(), window_.UsableHeight(), window_.Scale());
}

void CAppFrame::SetWindowIcon() {
    // Set before the lookup, so a missing icon is not searched for again at every present.
    iconSet_ = true;
    if (const auto icon = config_.instance->Find("ICON", config_.iconId))
        window_.SetIcon(icon.data, icon.size);
}

void CAppFrame::MessageLoop() {
    for (;;) {
        // A zero wait only polls. The primary thread posts kWake after setting this event, so the
        // wait below ends without running its full 250 ms.
        if (threadFinished_.Wait(0)) return;
        window_.WaitForMessage(250);
        WindowMessage m;
        while (window_.PollMessage(m))
            HandleWindowMessage(m);
        if (!scaleNoted_) NoteOpenedScale();
    }
}

void CAppFrame::ShowError() {
    if (errorText_.IsEmpty()) return;
    // Tells ProgramMain not to print the same text again.
    errorShown_ = true;
    CMessageBox::ShowError(window_.Handle(), errorText_.ToUtf8().c_str(), config_.headless);
}

bool CAppFrame::StylusPoint(const WindowMessage& m, int& x, int& y) const {
    x = m.x;
    y = m.y;
    return display_.DeviceToLogical(x, y) >= 0;
}

HRESULT CAppFrame::HandleWindowMessage(const WindowMessage& m) {
    const HRESULT hr = HandleMessage(m);
    // The primary thread's own flips ask for presents; anything else may end its rest, once
    // handled (a key handler changes the scene).
    if (m.type != WindowMessageType::kPresent) wake_.Set();
    return hr;
}

HRESULT CAppFrame::HandleMessage(const WindowMessage& m) {
    GDKEYLIST keys;
    int x = 0, y = 0;
    switch (m.type) {
        case WindowMessageType::kActivate:
            Activate();
            display_.Invalidate();  // a restored window shows nothing until drawn again
            return S_OK;
        case WindowMessageType::kDeactivate:
            return OnFocusLost();  // a desktop program never takes the focus back
        case WindowMessageType::kKeyDown: {
            // Auto-repeat stops here for edit keys too, and a failing OnKeyDown below also holds
            // back OnEditKey.
            if (m.repeat) return S_OK;
            input_.GetKeyList(keys);
            const HRESULT hr = OnKeyDown(m.key, keys);
            if (hr < 0 || m.editKey == EditKey::kNone) return hr;
            return OnEditKey(m.editKey);
        }
        case WindowMessageType::kText:
            return OnTextTyped(static_cast<char32_t>(m.key));
        case WindowMessageType::kTextInput:
            window_.SetTextInput(m.x != 0);
            return S_OK;
        case WindowMessageType::kKeyUp:
            input_.GetKeyList(keys);
            return OnKeyUp(m.key, keys);
        case WindowMessageType::kClose:
        case WindowMessageType::kQuit:
            // The loop keeps pumping after this; it returns only when the primary thread has
            // finished.
            quit_ = true;
            return S_OK;
        case WindowMessageType::kStylusMove:
            if (!active_) return S_OK;
            StylusPoint(m, x, y);
            return OnStylusMove(x, y);
        case WindowMessageType::kStylusDown:
            StylusPoint(m, x, y);
            return OnStylusDown(x, y);
        case WindowMessageType::kStylusUp:
            StylusPoint(m, x, y);
            return OnStylusUp(x, y);
        case WindowMessageType::kDoubleTap:
            StylusPoint(m, x, y);
            return OnStylusDoubleTap(x, y);
        case WindowMessageType::kSuspend:
            Suspend();
            return S_OK;
        case WindowMessageType::kPresent:
            // Cleared before presenting, so that a flip arriving meanwhile posts a new message
            // instead of being dropped.
            presentPosted_ = false;
            if (m.x) display_.Invalidate();
            if (config_.headless) return S_OK;
            display_.Present();
            // The icon's picture needs the image library: it waits for the first frame shown.
            if (!iconSet_) SetWindowIcon();
            return S_OK;
        case WindowMessageType::kRaise:
            window_.Raise();
            return S_OK;
        default:
            return S_OK;
    }
}

// active_ is set last because the idle primary thread polls it and starts drawing as soon as it
// turns true.
void CAppFrame::Activate() {
    if (active_) return;
    window_.EnterFullScreen();
    input_.OpenInput();
    display_.ResumeDisplay();
    timer_.StartTimer(config_.framesPerSecond);
    active_ = true;
}

// Must not be called with the scene lock held: the primary thread may need that lock on its way to
// idle, and this waits for it without a limit. A primary thread that ends instead also sets
// threadIdle_.
void CAppFrame::Suspend() {
    if (!active_) return;
    // Announced first: the primary thread that sees the frame inactive must also see why.
    suspensionAnnounced_ = true;
    active_ = false;
    // A scripted run may hold the primary thread's sleep at its clock limit while the script
    // waits for this thread: let such a sleep go until the primary thread is idle.
    do {
        // Repeated every 20 ms, as the primary thread can enter another held sleep before it
        // reaches idle.
        CClock::InterruptHeldSleepers();
    } while (!threadIdle_.Wait(20));
    window_.LeaveFullScreen();
    window_.Minimize();
    input_.CloseInput();
    display_.SuspendDisplay();
}

// Primary thread, between frames. Returning false ends the frame loop and with it Run.
bool CAppFrame::ApplyDisplayModeChange() {
    HRESULT hr = display_.SetDisplayMode(displayMode_);
    if (hr < 0) {
        SetErrorText(u"Could not change display mode.", hr);
        return false;
    }
    if ((hr = display_.GetBackBuffer(backBuffer_)) < 0) {
        SetErrorText(u"Could not retrieve backbuffer.", hr);
        return false;
    }
    if (OnDisplayReady(display_, config_.instance) < 0) return false;
    // Posts the pointer's present place as a move, so that OnStylusMove gets it converted for the
    // new mode.
    WindowMessage move;
    move.type = WindowMessageType::kStylusMove;
    if (window_.CursorPosition(move.x, move.y)) CWindow::PostMessage(move);
    CClock::Sleep(10);
    timer_.StartTimer(config_.framesPerSecond);
    modeChangePending_ = false;
    return true;
}

void CAppFrame::PostPendingSuspension() {
    if (quit_ || !suspendPending_) return;
    WindowMessage suspend;
    suspend.type = WindowMessageType::kSuspend;
    CWindow::PostMessage(suspend);
    suspendPending_ = false;
}

void CAppFrame::IdleWhileSuspended() {
    // The exchange signals once per suspension. A second signal would stay set and let a later
    // Suspend go on while frames are still being drawn.
    if (suspensionAnnounced_.exchange(false)) threadIdle_.Set();
    while (!quit_ && !active_)
        CClock::Sleep(250);
}

// Holds a single piece of work: a second call before the flip replaces the first.
void CAppFrame::AfterNextFlip(std::function<void()> work) {
    afterFlip_ = std::move(work);
}

void CAppFrame::RunAfterFlip() {
    // Emptied before the call, so the work may itself ask for something after the following flip.
    if (afterFlip_) std::exchange(afterFlip_, nullptr)();
}

bool CAppFrame::RestUntilWoken() {
    // On virtual time the frames keep the timer's beat, so that a script sees the same frames.
    if (CClock::IsVirtual() || afterFlip_) return false;
    sceneLock_.Acquire();
    const bool rest = IsAtRest();
    sceneLock_.Release();
    if (!rest) return false;
    // At most 1000 / 10 = 100 ms. A message handled between the check and this wait is not missed,
    // because the event stays set until a wait takes it.
    wake_.Wait(1000 / kMinRate);
    timer_.StartTimer(static_cast<std::uint32_t>(frameRate_.load()));
    return true;
}

// The caller holds the scene lock and gets it back held; scene state may have changed in between.
void CAppFrame::PresentAndWait() {
    // A modal wait is a frame loop of its own: it hands a suspension over as the outer loop
    // does, and stops while suspended, so the window thread never waits for it to run out.
    PostPendingSuspension();
    if (!quit_ && active_ && display_.Flip() == kGdBackBufferLost)
        display_.GetBackBuffer(backBuffer_);
    RunAfterFlip();
    // A key handler may run while this thread sleeps.
    sceneLock_.Release();
    if (quit_) {
        CClock::Sleep(10);  // a wait that goes on while the program ends: let its time pass
    } else if (active_ && timer_.WaitForNextFrame() == kGdFrameLate) {
        CClock::Sleep(1);
    }
    if (!quit_ && !active_) {
        IdleWhileSuspended();
        // The suspension passed inside the wait, out of the frame loop's sight; this makes
        // PrimaryThread give its next frame kFrameAfterSuspension.
        resumedInWait_ = true;
    }
    sceneLock_.Acquire();
}

void CAppFrame::PrimaryThread() {
    BecomeCurrent();
    std::uint32_t flags = 0;
    while (!quit_) {
        if (modeChangePending_ && !ApplyDisplayModeChange()) break;
        PostPendingSuspension();
        if (resumedInWait_.exchange(false)) flags |= kFrameAfterSuspension;
        if (!quit_ && active_) {
            if (framesToSkip_ > 0) {
                --framesToSkip_;
            } else {
                sceneLock_.Acquire();
                const HRESULT hr = OnFrame(backBuffer_, flags);
                sceneLock_.Release();
                if (hr < 0) break;
            }
        }
        if (!quit_ && active_ && display_.Flip() == kGdBackBufferLost)
            display_.GetBackBuffer(backBuffer_);
        // Only this thread touches afterFlip_, so it can be tested without the lock, which is then
        // taken only when there is work.
        if (afterFlip_) {
            sceneLock_.Acquire();
            RunAfterFlip();
            sceneLock_.Release();
        }

        // The flag set below reaches the next OnFrame, so a frame learns whether its predecessor
        // was late. After a rest it stays clear.
        flags &= ~kFrameWasLate;
        if (!quit_ && active_ && !RestUntilWoken()) {
            if (timer_.WaitForNextFrame() == kGdFrameLate) {
                flags |= kFrameWasLate;
                CClock::Sleep(1);
            }
            // The rate moves one step per timed frame: from 50, a late frame gives 45 and a
            // punctual one 55. Frames that rested leave it alone.
            if ((flags & kFrameWasLate) && frameRate_ > kMinRate) {
                frameRate_ -= kRateStep;
                timer_.StartTimer(static_cast<std::uint32_t>(frameRate_.load()));
            } else if (!(flags & kFrameWasLate) && frameRate_ < kMaxRate) {
                frameRate_ += kRateStep;
                timer_.StartTimer(static_cast<std::uint32_t>(frameRate_.load()));
            }
        }
        flags &= ~kFrameAfterSuspension;
        if (quit_) break;
        if (!active_) {
            IdleWhileSuspended();
            flags |= kFrameAfterSuspension;
        }
    }
    // Reached on every way out of the loop. The first event frees a Suspend still waiting, the
    // second ends MessageLoop; both come before the message, so the woken loop finds them set.
    threadIdle_.Set();
    threadFinished_.Set();
    WindowMessage wake;
    wake.type = WindowMessageType::kWake;
    CWindow::PostMessage(wake);
}
