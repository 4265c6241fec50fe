#pragma once
// The application: connects the frame to the scenes. Every frame it enters scene 0 first,
// then loads and enters the current scene when needed, carries out a requested scene change,
// and otherwise runs one step of the current scene. Without a scene left it destroys them all,
// empties the caches and quits.

#include "app/AppFrame.h"

class CGameApp : public CAppFrame {
public:
    explicit CGameApp(const AppConfig& config) : CAppFrame(config) {}

    HRESULT OnFrame(CGapiSurface& backBuffer, std::uint32_t frameFlags) override;
    // A window closed on a screen leaves that screen first, so that what it keeps on leaving
    // (the options) is kept.
    HRESULT OnStop() override;
    // Window thread: the current scene's key handlers run under the scene lock, so they never
    // meet a frame half done.
    HRESULT OnKeyDown(std::uint32_t key, const GDKEYLIST& keys) override;
    HRESULT OnKeyUp(std::uint32_t key, const GDKEYLIST& keys) override;
    HRESULT OnFocusLost() override;  // the same lock as the key handlers
    // Typing is queued with the stylus events: the scene sees it in the frame, in order.
    HRESULT OnTextTyped(char32_t character) override;
    HRESULT OnEditKey(EditKey key) override;
    HRESULT OnStylusDown(int x, int y) override;
    HRESULT OnStylusUp(int x, int y) override;
    HRESULT OnStylusDoubleTap(int x, int y) override;
    HRESULT OnStylusMove(int x, int y) override;
    // The current scene drew nothing in its last frame, runs no action and has no input waiting.
    bool IsAtRest() override;

private:
    void ShutDownScenes();

    bool firstFrame_ = true;
};
