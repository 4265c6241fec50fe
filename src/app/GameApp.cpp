/*
 * Runs the scene cycle from the frame callback and brings window input to the current scene by two
 * routes. Key and focus events call the scene directly under the scene lock, while typing and
 * stylus events are only queued. A frame with a scene either changes it or steps it, and once no
 * scene is left ShutDownScenes ends the run.
 */
#include "app/GameApp.h"

#include "app/Resources.h"
#include "engine/Scene.h"

void CGameApp::ShutDownScenes() {
    // Scenes go before the caches, because their sprites point at surfaces they do not own.
    DestroyAllScenes();
    ReleaseAllResources();
    RequestQuit();
}

HRESULT CGameApp::OnFrame(CGapiSurface& backBuffer, std::uint32_t /*frameFlags*/) {
    if (firstFrame_) {
        firstFrame_ = false;
        if (!EnterScene(0)) {
            // A first scene that cannot be entered ends the run by a quit request; the frame
            // itself still reports success.
            ShutDownScenes();
            return S_OK;
        }
    }
    CScene* scene = CurrentScene();
    if (!scene) return S_OK;
    if (!scene->IsLoaded()) scene->DoLoad();
    if (!scene->IsEntered()) scene->DoEnter();
    // Tested after loading and entering, so a scene that is closing by then gets no step.
    if (scene->IsClosing()) {
        ChangeScene();  // no step runs in this frame
        if (!CurrentScene()) ShutDownScenes();
        return S_OK;
    }
    scene->Step(backBuffer);
    return S_OK;
}

bool CGameApp::IsAtRest() {
    const CScene* scene = CurrentScene();
    if (firstFrame_ || !scene || !scene->IsEntered() || scene->IsClosing()) return false;
    if (!scene->LastRedrawn().IsEmpty() || scene->QueuedEvents() > 0) return false;
    // An action not yet started does not count; a paused one does, being started and unfinished.
    for (const CRefPtr<CAction>& a : scene->Actions())
        if (a->IsStarted() && !a->IsFinished()) return false;
    return true;
}

HRESULT CGameApp::OnStop() {
    LeaveCurrentScene();
    return S_OK;
}

HRESULT CGameApp::OnKeyDown(std::uint32_t key, const GDKEYLIST& keys) {
    SceneLock().Acquire();
    // Looked up inside the lock, so the pointer cannot date from before a frame that changed the
    // scene.
    if (CScene* scene = CurrentScene()) scene->OnKeyDown(key, keys);
    SceneLock().Release();
    return S_OK;
}

HRESULT CGameApp::OnKeyUp(std::uint32_t key, const GDKEYLIST& keys) {
    SceneLock().Acquire();
    if (CScene* scene = CurrentScene()) scene->OnKeyUp(key, keys);
    SceneLock().Release();
    return S_OK;
}

HRESULT CGameApp::OnFocusLost() {
    SceneLock().Acquire();
    if (CScene* scene = CurrentScene()) scene->OnFocusLost();
    SceneLock().Release();
    return S_OK;
}

HRESULT CGameApp::OnTextTyped(char32_t character) {
    QueueTyping(kInputText, static_cast<int>(character));
    return S_OK;
}

HRESULT CGameApp::OnEditKey(EditKey key) {
    switch (key) {
        case EditKey::kBackspace:
            QueueTyping(kInputBackspace, 0);
            break;
        case EditKey::kEnter:
            QueueTyping(kInputEnter, 0);
            break;
        case EditKey::kEscape:
            QueueTyping(kInputEscape, 0);
            break;
        case EditKey::kTab:
            QueueTyping(kInputTab, 0);
            break;
        case EditKey::kBackTab:
            QueueTyping(kInputBackTab, 0);
            break;
        case EditKey::kNone:
            break;
    }
    return S_OK;
}

HRESULT CGameApp::OnStylusDown(int x, int y) {
    QueueStylusDown(x, y);
    return S_OK;
}

HRESULT CGameApp::OnStylusUp(int x, int y) {
    QueueStylusUp(x, y);
    return S_OK;
}

HRESULT CGameApp::OnStylusDoubleTap(int x, int y) {
    // Queued as an ordinary press, so a double tap is no separate event for the scene.
    QueueStylusDown(x, y);
    return S_OK;
}

HRESULT CGameApp::OnStylusMove(int x, int y) {
    QueueStylusMove(x, y);
    return S_OK;
}
