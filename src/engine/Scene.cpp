/*
 * Runs a scene's frames and modal waits, hands out its queued input and repaints what changed, and
 * keeps the registry from which scenes are loaded, switched and destroyed. Input goes through
 * AppendEvent into the current scene's queue, and ProcessInput takes it out at the end of
 * RunActions, which Step and Wait both call. DrawSprites records the sprites, compares that with
 * the previous recording and repaints the rectangles that differ. A switch takes two calls:
 * RequestScene notes the id and closes the scene, then ChangeScene leaves it and makes the next
 * one current.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "engine/FrameHost.h"
#include "engine/ImageSprite.h"
#include "engine/PictureCache.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/os/Clock.h"

namespace {

// Guards the input queue of every scene; held only while an event goes in or out.
std::mutex gQueueLock;
std::uint32_t gQueueSerial = 0;  // guarded by gQueueLock

bool IsStylusEvent(std::int32_t type) {
    return type == kInputStylusDown || type == kInputStylusUp || type == kInputStylusMove;
}

// A local static is built on first use, so scenes can be registered before main starts. The
// pointers are owning in effect: DestroyAllScenes deletes each of them.
CGrowArray<CScene*>& Registry() {
    static CGrowArray<CScene*> registry;
    return registry;
}
CGrowArray<CScene*>& Stack() {
    static CGrowArray<CScene*> stack;
    return stack;
}
// Atomic because the window thread reads it too. Whoever goes on to queue an event through it
// reads it under gQueueLock, which lets DestroyAllScenes shut events out.
std::atomic<CScene*> gCurrent{nullptr};
// Holds one id only: a second request before the change replaces the first.
int gRequested = 0;  // 0: none

// The tick wraps at 32 bits, so times are compared by signed difference. With an end of 0x10 and a
// tick of 0xFFFFFFF8 the difference is -24: 24 ms are still to go.
std::uint32_t Now() {
    return CClock::TickCount();
}

// Takes the entry off the list before its reference goes: the object's own going away may
// change the scene's lists again.
template <typename T>
void TakeOut(CGrowArray<CRefPtr<T>>& list, int index) {
    if (index < 0) return;
    CRefPtr<T> held = std::move(list[index]);
    list.RemoveAt(index);
}

}  // namespace

CScene::CScene(int id) : id_(id) {}

CScene::~CScene() {
    // The actions go first: stopping one sets its final state on sprites it does not hold (the
    // timer its number), so those must still be alive. The lists are emptied before anything is
    // released: an action that goes away takes its sprites off the scene, and must not find
    // them still listed.
    {
        // The inner block releases the actions at its closing brace, while sprites_ is still
        // intact. An action that calls RemoveAction from its Stop finds actions_ empty and cannot
        // disturb the loop over the local list.
        CGrowArray<CRefPtr<CAction>> actions = std::move(actions_);
        actions_.Clear();
        for (const CRefPtr<CAction>& action : actions)
            action->Stop();
    }
    CGrowArray<CRefPtr<CSprite>> sprites = std::move(sprites_);
    sprites_.Clear();
}

void CScene::DoLoad() {
    Load();
    loaded_ = true;
}

void CScene::DoUnload() {
    Unload();
    loaded_ = false;
}

// The flag is cleared before Enter and not after it: Enter may itself request another scene, and
// that closing has to survive. A flag left from the last visit would also make a Wait inside Enter
// return at once.
void CScene::DoEnter() {
    closing_ = false;
    Enter();
    entered_ = true;
}

// The scene stays closed until the next DoEnter, so a Step in between does nothing.
void CScene::DoLeave() {
    Leave();
    closing_ = true;
    entered_ = false;
}

// One clock reading serves all actions, so they pause at the same instant. Those not yet started
// or already finished are passed over.
void CScene::PauseActions() {
    const auto now = static_cast<std::int32_t>(Now());
    for (const CRefPtr<CAction>& a : actions_)
        if (a->IsStarted() && !a->IsFinished()) a->Pause(now);
}

void CScene::ResumeActions() {
    const auto now = static_cast<std::int32_t>(Now());
    for (const CRefPtr<CAction>& a : actions_)
        if (a->IsStarted() && !a->IsFinished()) a->Resume(now);
}

void CScene::AddSprite(CSprite* sprite) {
    if (!sprite) return;
    // Before the first sprite of an equal or higher layer: equals added earlier stay on top.
    int at = 0;
    // With layers 1, 2, 2, 3 a new 2 stops at index 1: drawn before both older ones, and tried
    // after them by HitTest.
    while (at < sprites_.Count() && sprites_[at]->Layer() < sprite->Layer())
        ++at;
    sprites_.InsertAt(at, sprite);
}

// Gives up the scene's reference, which may be the last; a caller that goes on using the sprite
// needs one of its own.
void CScene::RemoveSprite(CSprite* sprite) {
    TakeOut(sprites_, sprites_.IndexOf(sprite));
}

void CScene::AddAction(CAction* action) {
    if (!action) return;
    actions_.Add(action);
}

// Does not call Stop, unlike the destructor and RunActions.
void CScene::RemoveAction(CAction* action) {
    TakeOut(actions_, actions_.IndexOf(action));
}

// The returned pointer carries no reference for the caller; the scene's own keeps the sprite alive
// while it is listed.
CImageSprite* CScene::AddImage(CGapiSurface* surface, int x, int y, int layer, int sourceX,
                               int sourceY, int width, int height, bool alphaMasked) {
    auto* sprite = new CImageSprite(x, y, layer, surface, sourceX, sourceY, width, height, true,
                                    false, alphaMasked);
    AddSprite(sprite);
    return sprite;
}

CImageSprite* CScene::AddImageFromResource(int id, const char16_t* type, int x, int y, int layer,
                                           int sourceX, int sourceY, int width, int height,
                                           bool alphaMasked) {
    return AddImage(GetSurface(id, type, false), x, y, layer, sourceX, sourceY, width, height,
                    alphaMasked);
}

// The key is read from the pixel as it is now, so the surface must already hold its picture. The
// key alone is not enough: the flag makes this sprite's blits use it.
void CScene::SetColorKeyFromPixel(CImageSprite* sprite, int x, int y) {
    if (!sprite || !sprite->Surface()) return;
    sprite->Surface()->SetColorKey(sprite->Surface()->GetPixel(x, y));
    sprite->AddBlitFlags(kBltKeySrc);
}

void CScene::QueueInput(int type, int x, int y) {
    std::lock_guard<std::mutex> guard(gQueueLock);
    AppendEvent(type, x, y);
}

// AppendEvent calls the filter under the same lock, so once this returns the old filter is neither
// running nor called again.
void CScene::SetInputFilter(InputFilter filter) {
    std::lock_guard<std::mutex> guard(gQueueLock);
    filter_ = std::move(filter);
}

// The filter must not call anything that takes the queue lock, as std::mutex is not recursive. It
// sees each move, even one that is then collapsed: down, move, move is stored as down and the last
// move, while down, move, up, move stays whole.
void CScene::AppendEvent(int type, int x, int y) {
    if (filter_ && filter_(type, x, y)) return;
    // A run of moves collapses into the newest.
    if (type == kInputStylusMove && !queue_.IsEmpty() &&
        queue_[queue_.Count() - 1].type == kInputStylusMove)
        queue_.RemoveAt(queue_.Count() - 1);
    queue_.Add({type, x, y, Now(), ++gQueueSerial});
}

bool CScene::HasQueuedTap() const {
    std::lock_guard<std::mutex> guard(gQueueLock);
    for (const InputEvent& e : queue_)
        if (e.type == kInputStylusDown) return true;
    return false;
}

int CScene::QueuedEvents() const {
    std::lock_guard<std::mutex> guard(gQueueLock);
    return queue_.Count();
}

// takenAt is the newest serial on any scene, not that of the event taken. If 5, 6 and 7 are queued
// and 5 is taken, it becomes 7: 6 and 7 were there before the handler began, and from 8 on events
// came while it ran.
bool CScene::TakeEvent(InputEvent& event, std::uint32_t& takenAt) {
    std::lock_guard<std::mutex> guard(gQueueLock);
    if (queue_.IsEmpty()) return false;
    event = queue_[0];
    queue_.RemoveAt(0);
    takenAt = gQueueSerial;
    return true;
}

void CScene::DiscardQueue() {
    std::lock_guard<std::mutex> guard(gQueueLock);
    queue_.Clear();
}

std::uint32_t CScene::QueueSerial() const {
    std::lock_guard<std::mutex> guard(gQueueLock);
    return gQueueSerial;
}

// Needs two passes, since a tap further back decides the fate of the ups and moves before it. With
// since 7 and a queue of text 6, down 8, text 9, up 10, kDrop leaves text 6, and kKeep leaves 6
// and 9. Without a down, the ups and moves stay.
void CScene::DropInputAfterWait(WaitTyping typing, std::uint32_t since) {
    std::lock_guard<std::mutex> guard(gQueueLock);
    bool tapQueued = false;
    for (const InputEvent& e : queue_)
        tapQueued = tapQueued || e.type == kInputStylusDown;
    for (int i = 0; i < queue_.Count();) {
        const InputEvent& e = queue_[i];
        // The signed difference survives the counter's wrap: serial 1 against a since of
        // 0xFFFFFFFF gives 2, so it counts as later.
        const bool cameLater = static_cast<std::int32_t>(e.serial - since) > 0;
        if (IsStylusEvent(e.type) ? tapQueued : (typing == WaitTyping::kDrop && cameLater)) {
            queue_.RemoveAt(i);
        } else {
            ++i;
        }
    }
}

// Walks from the top down. A sprite that is hidden or not tappable does not shield the ones
// beneath it.
CSprite* CScene::HitTest(int x, int y) {
    for (int i = sprites_.Count() - 1; i >= 0; --i) {
        CSprite* s = sprites_[i].Get();
        if (s->IsVisible() && s->IsTappable() && s->IsHit(x, y)) return s;
    }
    return nullptr;
}

void CScene::ProcessInput() {
    // Restored at the end: a wait that accepts input handles it inside another handler.
    const bool outerHandling = handlingInput_;
    const std::uint32_t outerSince = handledSince_;
    handlingInput_ = true;
    InputEvent e;
    // Each event is copied out and the lock let go before a handler runs, so handlers may queue
    // input or start a wait. The loop also takes what arrives meanwhile.
    while (TakeEvent(e, handledSince_)) {
        for (int i = 0; i < listeners_.Count(); ++i)
            listeners_[i]->OnInput(e.type, e.x, e.y, e.time);
        switch (e.type) {
            case kInputStylusDown:
                // Leaves the switch, not the loop; the listeners have already had this event.
                if (static_cast<std::int32_t>(e.time - lastTapTime_) < 0)
                    break;  // older than the last
                OnStylusDown(e.x, e.y);
                // Suppression holds back only the sprite tap; OnStylusDown has run regardless. The
                // hit test comes after it and so sees any sprite it has just hidden or moved.
                if (!suppressTaps_) {
                    if (CSprite* hit = HitTest(e.x, e.y)) OnSpriteTapped(hit, e.x, e.y);
                }
                lastTapTime_ = e.time;
                break;
            case kInputStylusUp:
                OnStylusUp(e.x, e.y);
                lastTapTime_ = e.time;
                break;
            case kInputStylusMove:
                OnStylusMove(e.x, e.y);
                break;
            case kInputText:
                OnTextTyped(static_cast<char32_t>(e.x));
                break;
            case kInputBackspace:
                OnBackspaceKey();
                break;
            case kInputEnter:
                OnEnterKey();
                break;
            case kInputEscape:
                OnEscapeKey();
                break;
            case kInputTab:
            case kInputBackTab:
                OnTabKey(e.type == kInputBackTab);
                break;
            default:
                break;
        }
    }
    handlingInput_ = outerHandling;
    handledSince_ = outerSince;
}

void CScene::RunActions(bool processInput) {
    const auto now = static_cast<std::int32_t>(Now());
    for (int i = 0; i < actions_.Count();) {
        CAction* a = actions_[i].Get();
        // An action whose start lies at this very tick waits for a later pass. One not yet started
        // just stays listed.
        if (!a->IsFinished() && a->IsStarted() && a->StartTime() - now < 0) a->Advance(now);
        // An action that finished in the Advance above leaves in the same pass. The index then
        // stands still, as the next action has moved into its place.
        if (a->IsFinished()) {
            a->Stop();
            TakeOut(actions_, i);
        } else {
            ++i;
        }
    }
    if (processInput) ProcessInput();
}

// Each sprite's calls are the stretch of ops_ from its own start to the end. A sprite that is
// hidden or draws nothing gets no entry, so to MarkChanges it looks like one that has gone.
void CScene::RecordSprites(CGapiSurface& surface, std::vector<SpriteDrawn>& drawn) {
    ops_.clear();
    surface.StartRecording(&ops_);
    for (int i = 0; i < sprites_.Count(); ++i) {
        CSprite* s = sprites_[i].Get();
        if (!s->IsVisible()) continue;
        const std::size_t from = ops_.size();
        s->Draw(surface);
        if (ops_.size() == from) continue;
        SpriteDrawn d{s, 0xCBF29CE484222325ull, ops_[from].touched};
        for (std::size_t k = from; k < ops_.size(); ++k) {
            // Multiplying after each XOR makes the key depend on the order of the calls as well as
            // on their content.
            d.key = (d.key ^ ops_[k].key) * 0x100000001B3ull;
            d.bounds = CDrawRegion::Union(d.bounds, ops_[k].touched);
        }
        drawn.push_back(d);
    }
    surface.StopRecording();
}

// Old entries are matched by address alone, as their sprites may be gone by now. If the order was
// A, B and is now B, A, then B sets latest to 2, and A, with 0 + 1 < 2, is marked though it drew
// the same.
void CScene::MarkChanges(const std::vector<SpriteDrawn>& now) {
    std::unordered_map<const CSprite*, std::size_t> before;
    before.reserve(drawn_.size());
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        before.emplace(drawn_[i].sprite, i);
    std::vector<bool> seen(drawn_.size(), false);
    std::size_t latest = 0;  // the highest old place of a sprite met so far, plus one
    for (const SpriteDrawn& d : now) {
        const auto it = before.find(d.sprite);
        // A sprite listed twice matches its old entry once; the second time it counts as new.
        if (it == before.end() || seen[it->second]) {
            redrawn_.Add(d.bounds);
            continue;
        }
        const SpriteDrawn& old = drawn_[it->second];
        seen[it->second] = true;
        const bool same = old.key == d.key && old.bounds.left == d.bounds.left &&
                          old.bounds.top == d.bounds.top && old.bounds.right == d.bounds.right &&
                          old.bounds.bottom == d.bounds.bottom;
        // A sprite that now lies above one it lay beneath changes where they overlap.
        if (!same || it->second + 1 < latest) {
            // The old place must be repainted to uncover what lay beneath, the new one to show the
            // sprite.
            redrawn_.Add(old.bounds);
            redrawn_.Add(d.bounds);
        }
        latest = std::max(latest, it->second + 1);
    }
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        if (!seen[i]) redrawn_.Add(drawn_[i].bounds);
}

void CScene::DrawSprites(CGapiSurface& surface) {
    std::vector<SpriteDrawn> now;
    now.reserve(static_cast<std::size_t>(sprites_.Count()));
    RecordSprites(surface, now);
    redrawn_.Clear();
    if (drawnOn_ != &surface || drawnVersion_ != surface.Version()) {
        for (const SpriteDrawn& d : now) {
            redrawn_.Add(d.bounds);
            d.sprite->Draw(surface);
        }
    } else {
        MarkChanges(now);
        for (const Rect& r : redrawn_.Rects()) {
            surface.SetClip(&r);
            // Unchanged sprites that touch the rectangle are drawn too, since they may lie under
            // or over the changed one.
            for (const SpriteDrawn& d : now)
                if (CDrawRegion::Intersects(d.bounds, r)) d.sprite->Draw(surface);
        }
        surface.SetClip(nullptr);
    }
    drawn_ = std::move(now);
    drawnOn_ = &surface;
    // Read after the drawing above, so that the scene's own drawing is not taken for someone
    // else's in the next frame.
    drawnVersion_ = surface.Version();
}

// Closing is checked only on entry: a scene closed by its own Update still finishes this frame.
void CScene::Step(CGapiSurface& backBuffer) {
    if (closing_) return;
    Update();
    RunActions(true);
    DrawSprites(backBuffer);
}

bool CScene::Wait(int durationMs, const WaitOptions& options) {
    const bool stopOnTap = options.stopOnTap, acceptInput = options.acceptInput;
    const bool update = options.update, runActions = options.runActions;
    bool result = true;
    // Runs even with a duration of 0, so such a wait still gives the actions one pass.
    if (runActions) RunActions(acceptInput);
    if (closing_) return false;
    const bool savedSuppress = suppressTaps_;
    suppressTaps_ = !acceptInput;
    // Inside a handler the mark goes back to when its event was taken, so typing from before the
    // wait but during the handler counts as late as well.
    const std::uint32_t busySince = handlingInput_ ? handledSince_ : QueueSerial();
    const std::uint32_t end = Now() + static_cast<std::uint32_t>(durationMs);
    CFrameHost* frame = CFrameHost::Current();
    if (durationMs > 0) {
        while (static_cast<std::int32_t>(Now() - end) < 0) {
            if (closing_) break;
            if (frame && frame->IsQuitting()) {  // a closed window ends the wait at once
                result = false;
                break;
            }
            if (update) Update();
            // Input is handled only through this call; without actions, accepted input stays in
            // the queue.
            if (runActions) RunActions(acceptInput);
            if (frame) {
                DrawSprites(frame->BackBuffer());
                frame->PresentAndWait();
            } else {
                CClock::Sleep(10);  // no screen to wait on: let the time pass all the same
            }
            // Checked after the drawing, so even a tap queued before the wait lets one frame
            // through.
            if (stopOnTap && HasQueuedTap()) {
                result = false;
                break;
            }
        }
    }
    // Must come before the old value is put back, as it asks whether this wait suppressed taps. An
    // outer wait's suppression then goes on.
    if (suppressTaps_) DropInputAfterWait(options.typing, busySince);
    suppressTaps_ = savedSuppress;
    return result;
}

void RegisterScene(CScene* scene) {
    Registry().Add(scene);
}

void UnregisterScene(CScene* scene) {
    Registry().Remove(scene);
}

CScene* FindScene(int id) {
    for (CScene* s : Registry())
        if (s->Id() == id) return s;
    return nullptr;
}

CScene* CurrentScene() {
    return gCurrent;
}

// Makes the scene current but does not call DoEnter. An unknown id changes nothing.
bool EnterScene(int id) {
    CScene* scene = FindScene(id);
    if (!scene) return false;
    gCurrent = scene;
    Stack().Add(scene);
    return true;
}

// The id is not checked here; if ChangeScene cannot find it, no scene is current afterwards.
bool RequestScene(int id) {
    gRequested = id;
    if (CScene* current = gCurrent) current->SetClosing(true);
    return true;
}

// The old scene is still current while its Leave runs. Its queue is emptied last, when new stylus
// events and typing already go elsewhere.
void ChangeScene() {
    CScene* current = gCurrent;
    if (current) {
        current->DoLeave();
        if (!Stack().IsEmpty()) Stack().RemoveAt(Stack().Count() - 1);
    }
    // Read after DoLeave, so a request made in Leave still counts.
    const int next = gRequested;
    gRequested = 0;
    if (next == 0 || !EnterScene(next)) gCurrent = nullptr;
    // What reached the screen after its last frame was aimed at it; kept, it would act at once
    // the next time the screen is shown.
    if (current) current->DiscardQueue();
}

void LoadAllScenes() {
    CScene* previous = gCurrent;
    // Going by index with a fresh count also reaches scenes that a Load registers.
    for (int i = 0; i < Registry().Count(); ++i) {
        CScene* scene = Registry()[i];
        if (scene->IsLoaded()) continue;
        gCurrent = scene;  // what Load adds goes to the scene being loaded
        scene->DoLoad();
    }
    gCurrent = previous;
}

// The entered check keeps Leave from running twice; the scene remains current.
void LeaveCurrentScene() {
    CScene* current = gCurrent;
    if (current && current->IsEntered()) current->DoLeave();
}

// Unload runs before the delete, while the derived scene is still whole, and with that scene as
// the current one. Leave is not called. A destructor that unregistered its scene would shift the
// list and make the loop pass over the next one.
void DestroyAllScenes() {
    CGrowArray<CScene*>& registry = Registry();
    for (int i = 0; i < registry.Count(); ++i) {
        CScene* scene = registry[i];
        gCurrent = scene;
        if (scene->IsLoaded()) scene->DoUnload();
        {
            // No stylus event may reach a scene that is going away.
            std::lock_guard<std::mutex> guard(gQueueLock);
            gCurrent = nullptr;
        }
        delete scene;
    }
    registry.Clear();
    Stack().Clear();
    gCurrent = nullptr;
    gRequested = 0;
}

namespace {

// The lock is taken before gCurrent is read, so the scene cannot be deleted by DestroyAllScenes
// between the read and the append. With no current scene the event is dropped.
void QueueOnCurrent(int type, int x, int y) {
    std::lock_guard<std::mutex> guard(gQueueLock);
    if (CScene* s = gCurrent) s->AppendEvent(type, x, y);
}

}  // namespace

void QueueStylusDown(int x, int y) {
    QueueOnCurrent(kInputStylusDown, x, y);
}

void QueueStylusUp(int x, int y) {
    QueueOnCurrent(kInputStylusUp, x, y);
}

void QueueStylusMove(int x, int y) {
    QueueOnCurrent(kInputStylusMove, x, y);
}

void QueueTyping(int type, int character) {
    QueueOnCurrent(type, character, 0);
}
