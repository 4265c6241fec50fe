#pragma once
// The program's spine: the one window with its message loop on the window thread, and the
// primary thread that runs the frame loop (let the application draw into the back buffer,
// flip, wait for the frame timer, whose rate adapts between 10 and 90 frames a second).
// Suspension hands the screen back: the window thread waits until the primary thread has
// stopped drawing, then minimises the window; activation takes the screen back.
//
// The window thread calls Run and HandleWindowMessage; the primary thread runs OnFrame. The
// flags are atomic words that one thread writes and the other polls.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Str.h"
#include "engine/FrameHost.h"
#include "platform/gapi/GapiDisplay.h"
#include "platform/gapi/GapiInput.h"
#include "platform/gapi/GapiTimer.h"
#include "platform/os/AutoResetEvent.h"
#include "platform/os/SceneLock.h"
#include "platform/os/SingleInstance.h"
#include "platform/os/Thread.h"
#include "platform/os/Window.h"

class CResourceModule;
class CScriptRunner;

struct AppConfig {
    const CResourceModule* instance = nullptr;  // the program's resources
    const char16_t* windowName = nullptr;
    std::uint32_t framesPerSecond = 0;
    std::int32_t iconId = 0;
    // The desktop's own: how the window opens, and whether there is a screen at all.
    int scale = 0;            // asked for on the command line; 0: rememberedScale
    int rememberedScale = 0;  // as the player left it last time; 0: the largest that fits
    bool fullScreen = false;
    bool headless = false;
};

// OnFrame's frameFlags
constexpr std::uint32_t kFrameWasLate = 1;
constexpr std::uint32_t kFrameAfterSuspension = 2;

class CAppFrame : public CFrameHost {
public:
    explicit CAppFrame(const AppConfig& config);
    ~CAppFrame() override;
    CAppFrame(const CAppFrame&) = delete;
    CAppFrame& operator=(const CAppFrame&) = delete;

    virtual HRESULT Run();
    virtual HRESULT RequestQuit();
    HRESULT RequestSuspend() override;
    virtual HRESULT SetSkipFrames(std::uint32_t count);
    virtual HRESULT ChangeDisplayMode(std::uint32_t mode);
    virtual HRESULT QueryDisplayMode(std::uint32_t& mode);
    virtual HRESULT SetErrorText(const char16_t* text, HRESULT code);
    virtual HRESULT OnStart() { return S_OK; }
    virtual HRESULT OnStop() { return S_OK; }
    virtual HRESULT OnDisplayReady(CGapiDisplay& /*display*/, const CResourceModule* /*instance*/) {
        return S_OK;
    }
    virtual HRESULT OnFrame(CGapiSurface& /*backBuffer*/, std::uint32_t /*frameFlags*/) {
        return S_OK;
    }
    virtual HRESULT OnKeyDown(std::uint32_t /*key*/, const GDKEYLIST& /*keys*/) { return S_OK; }
    virtual HRESULT OnKeyUp(std::uint32_t /*key*/, const GDKEYLIST& /*keys*/) { return S_OK; }
    // The window lost the focus or was minimised; the frame stays active and never takes the
    // focus back.
    virtual HRESULT OnFocusLost() { return S_OK; }
    // A character typed while text input is on, and the keys that edit text (after OnKeyDown).
    virtual HRESULT OnTextTyped(char32_t /*character*/) { return S_OK; }
    virtual HRESULT OnEditKey(EditKey /*key*/) { return S_OK; }
    virtual HRESULT OnStylusDown(int /*x*/, int /*y*/) { return S_OK; }
    virtual HRESULT OnStylusUp(int /*x*/, int /*y*/) { return S_OK; }
    virtual HRESULT OnStylusDoubleTap(int /*x*/, int /*y*/) { return S_OK; }
    virtual HRESULT OnStylusMove(int /*x*/, int /*y*/) { return S_OK; }
    virtual HRESULT HandleWindowMessage(const WindowMessage& message);
    // Primary thread, holding the scene lock: whether nothing would change until some input
    // comes; the frame loop then sleeps until a message arrives, or for the slowest frame rate's
    // frame at most.
    virtual bool IsAtRest() { return false; }

    // The running frame; the primary thread stores it as it starts.
    static CAppFrame* Current() { return static_cast<CAppFrame*>(CFrameHost::Current()); }

    CGapiSurface& BackBuffer() override { return backBuffer_; }
    // For modal waits outside the frame loop: flip, then wait for the next frame; while the
    // program is suspended, wait until it is back.
    void PresentAndWait() override;
    // Primary thread: work to do once, right after the next flip, in the time the frame waits
    // for the timer anyway: what the picture just handed over did not need.
    void AfterNextFlip(std::function<void()> work) override;
    // The right to run scene code: held by the primary thread, let go while it waits.
    CSceneLock& SceneLock() { return sceneLock_; }
    void ReleaseScene() override { sceneLock_.Release(); }
    void AcquireScene() override { sceneLock_.Acquire(); }

    // After Run: how the player left the window (its scale out of full screen, and full screen
    // on or off); false when no window was shown.
    bool ClosingWindowState(int& scale, bool& fullScreen) const;
    int OpenedScale() const { return openedScale_; }  // the scale the window opened at; 0: none
    const CStr& ErrorText() const { return errorText_; }
    bool ErrorShown() const { return errorShown_; }
    bool IsActive() const { return active_; }
    bool IsQuitting() const override { return quit_; }
    int FrameRate() const { return frameRate_; }  // the adaptive rate
    std::uint32_t TimerRate() const { return timer_.FramesPerSecond(); }
    // Any thread: the window takes typed text only while a text field is shown.
    void SetTextInput(bool on) override;
    // A script to play once the frame runs; it owns nothing of the frame.
    void SetScript(std::unique_ptr<CScriptRunner> script);

protected:
    CGapiDisplay& Display() { return display_; }
    CWindow& Window() { return window_; }

private:
    void PrimaryThread();
    void MessageLoop();
    void ShowError();
    // Once the window knows its frame: the scale it opened at, and a notice when that is below
    // the one asked for.
    void NoteOpenedScale();
    void SetWindowIcon();  // window thread, once the first frame is shown
    void CleanUpAfterFailedStart();
    bool ApplyDisplayModeChange();
    void Suspend();
    void Activate();
    void PostPendingSuspension();  // primary thread
    void IdleWhileSuspended();     // primary thread: until active again or quitting
    void RunAfterFlip();           // primary thread, holding the scene lock
    bool RestUntilWoken();         // primary thread: true when it rested instead of the timer
    HRESULT HandleMessage(const WindowMessage& m);
    bool StylusPoint(const WindowMessage& m, int& x, int& y) const;

    AppConfig config_;
    CWindow window_;
    CSingleInstance instance_;
    std::atomic<bool> active_{true};
    std::uint32_t displayMode_ = 0;  // as ChangeDisplayMode left it; 0: leave the mode alone
    std::atomic<bool> modeChangePending_{false};
    std::atomic<bool> suspendPending_{false};
    std::atomic<std::uint32_t> framesToSkip_{0};
    CThread primary_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> suspensionAnnounced_{false};
    std::atomic<bool> resumedInWait_{false};  // the next frame is the first after a suspension
    CAutoResetEvent threadFinished_;
    CAutoResetEvent threadIdle_;
    CAutoResetEvent wake_;  // set by every message and request that may end a rest
    CStr errorText_;        // written before the primary thread starts or by it; read at shutdown
    bool errorShown_ = false;
    int openedScale_ = 0;
    bool scaleNoted_ = false;  // window thread
    bool iconSet_ = false;     // window thread
    int closingScale_ = 0;
    bool closingFullScreen_ = false;
    std::string windowClassName_;
    std::atomic<int> frameRate_{50};
    std::atomic<bool> presentPosted_{false};
    CSceneLock sceneLock_;
    std::unique_ptr<CScriptRunner> script_;
    std::function<void()> afterFlip_;  // primary thread

    CGapiDisplay display_;
    CGapiSurface backBuffer_;
    CGapiInput input_;
    CGapiTimer timer_;
};
