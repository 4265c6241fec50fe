#pragma once
// What scenes need of the running frame: its back buffer, a present that waits for the next
// frame, whether the window is closing, and a few requests to the window. The shell's frame
// implements it and registers itself as it starts running; the engine never sees the shell.
// Current() may be null: a scene without a frame (a test) waits without drawing.

#include <functional>

#include "platform/gapi/GapiTypes.h"

class CGapiSurface;

class CFrameHost {
public:
    // The running frame, stored by its primary thread as it starts; null before and after.
    static CFrameHost* Current();

    virtual CGapiSurface& BackBuffer() = 0;
    // Flip, then wait for the next frame; while the program is suspended, until it is back.
    virtual void PresentAndWait() = 0;
    virtual bool IsQuitting() const = 0;
    // A thread that runs scene code in the primary thread's stead lets the scene go while it
    // waits for something else (a reply), so that the window's key handlers are not held up,
    // and takes it back before it touches the scene again.
    virtual void ReleaseScene() = 0;
    virtual void AcquireScene() = 0;
    virtual HRESULT RequestSuspend() = 0;
    // Any thread: the window takes typed text only while a text field is shown.
    virtual void SetTextInput(bool on) = 0;
    // Primary thread: work to do once, right after the next flip.
    virtual void AfterNextFlip(std::function<void()> work) = 0;

protected:
    CFrameHost() = default;
    virtual ~CFrameHost();
    CFrameHost(const CFrameHost&) = delete;
    CFrameHost& operator=(const CFrameHost&) = delete;

    void BecomeCurrent();     // primary thread, as the frame starts running
    void StopBeingCurrent();  // once the primary thread has ended
};
