#pragma once
// A screen of the program: the sprites drawn on it in layer order, the timed actions that
// animate it and the queue of stylus events that the window thread fills and the primary
// thread drains. Every scene lives from program start to shutdown; exactly one is current.
//
// One frame (Step): Update, then the actions, then the queued input, then the drawing; the
// frame flips afterwards. The queue is guarded by one process-wide lock; everything else
// belongs to the primary thread, but for the key handlers, which the window thread calls
// while it holds the frame's scene lock.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/GrowArray.h"
#include "base/RefPtr.h"
#include "engine/Action.h"
#include "engine/InputListener.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/gapi/GapiTypes.h"

class CImageSprite;

enum InputEventType {
    kInputStylusDown = 1,
    kInputStylusUp = 2,
    kInputStylusMove = 3,
    kInputText = 4,  // x is the character's code point
    kInputBackspace = 5,
    kInputEnter = 6,
    kInputEscape = 7,
    kInputTab = 8,
    kInputBackTab = 9,  // Shift+Tab
};

// What a wait that does not accept input does with the typing that comes while it runs: a
// message drops it, so that no key acts once the message is gone; a flash (a tapped field or
// key lighting up for a moment) keeps it, as the player types on meanwhile.
enum class WaitTyping { kDrop, kKeep };

// What goes on during a modal wait. The plain wait runs the actions and nothing else; the
// setters say the rest at the call: Wait(300, WaitOptions().StopOnTap()).
struct WaitOptions {
    bool stopOnTap = false;    // a queued tap ends the wait early
    bool acceptInput = false;  // taps and keys reach the scene during the wait
    bool update = false;       // the scene's Update runs every frame of it
    bool runActions = true;
    WaitTyping typing = WaitTyping::kDrop;

    WaitOptions& StopOnTap() {
        stopOnTap = true;
        return *this;
    }
    WaitOptions& AcceptInput() {
        acceptInput = true;
        return *this;
    }
    WaitOptions& Update() {
        update = true;
        return *this;
    }
    WaitOptions& WithoutActions() {
        runActions = false;
        return *this;
    }
    WaitOptions& KeepTyping() {
        typing = WaitTyping::kKeep;
        return *this;
    }
};

struct InputEvent {
    std::int32_t type;
    std::int32_t x;  // the point of a stylus event, the character of a text one
    std::int32_t y;
    std::uint32_t time;    // tick when it was queued
    std::uint32_t serial;  // counts every event queued on any scene; tells which came later
};

class CScene {
public:
    explicit CScene(int id);
    virtual ~CScene();  // releases the sprites; stops and releases the actions
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    virtual void Load() {}
    virtual void Unload() {}
    virtual void Enter() {}
    virtual void Leave() {}
    virtual void Update() {}
    virtual void OnStylusDown(int /*x*/, int /*y*/) {}
    virtual void OnStylusUp(int /*x*/, int /*y*/) {}
    virtual void OnStylusMove(int /*x*/, int /*y*/) {}
    virtual void OnSpriteTapped(CSprite* /*sprite*/, int /*x*/, int /*y*/) {}
    virtual void OnKeyDown(std::uint32_t /*key*/, const GDKEYLIST& /*keys*/) {}  // window thread
    virtual void OnKeyUp(std::uint32_t /*key*/, const GDKEYLIST& /*keys*/) {}    // window thread
    virtual void OnFocusLost() {}  // window thread: the window lost the focus or was minimised
    // Typing on the keyboard, taken from the queue in the frame like the stylus events: a
    // character (only while text input is on), Backspace, Enter, Escape and Tab (backwards
    // with Shift). The key-down handler has seen the key already.
    virtual void OnTextTyped(char32_t /*character*/) {}
    virtual void OnBackspaceKey() {}
    virtual void OnEnterKey() {}
    virtual void OnEscapeKey() {}
    virtual void OnTabKey(bool /*backwards*/) {}
    virtual void PauseActions();
    virtual void ResumeActions();

    // The lifecycle steps around the virtual operations.
    void DoLoad();
    void DoUnload();
    void DoEnter();
    void DoLeave();
    void Close() { closing_ = true; }  // without a successor the program ends when it is left

    void AddSprite(CSprite* sprite);
    void RemoveSprite(CSprite* sprite);
    void AddAction(CAction* action);
    void RemoveAction(CAction* action);
    void AddInputListener(CInputListener* listener) { listeners_.Add(listener); }
    void RemoveInputListener(CInputListener* listener) { listeners_.Remove(listener); }

    // Pictures on this scene: visible, not tappable; a width or height of -1 is the surface's.
    CImageSprite* AddImage(CGapiSurface* surface, int x, int y, int layer, int sourceX, int sourceY,
                           int width, int height, bool alphaMasked);
    CImageSprite* AddImageFromResource(int id, const char16_t* type, int x, int y, int layer,
                                       int sourceX, int sourceY, int width, int height,
                                       bool alphaMasked);
    // The colour at (x, y) of the sprite's surface becomes that surface's colour key, and the
    // sprite draws with it. The key belongs to the surface: every sprite on it is affected.
    void SetColorKeyFromPixel(CImageSprite* sprite, int x, int y);

    // Sees every event before it is queued, on the thread that queues it, under the queue
    // lock; an event it returns true for is not queued. Empty: every event is queued.
    using InputFilter = std::function<bool(int type, int x, int y)>;
    void SetInputFilter(InputFilter filter);   // any thread
    void QueueInput(int type, int x, int y);   // any thread
    void AppendEvent(int type, int x, int y);  // with the queue lock already held
    bool HasQueuedTap() const;                 // any thread
    CSprite* HitTest(int x, int y);
    void RunActions(bool processInput);
    void ProcessInput();
    // Draws what changed since the last drawing onto the same surface: the sprites are first
    // drawn as a recording, and only where that differs from the last one (a sprite moved,
    // changed its picture, its text or its opacity, came or went) is drawn again, each such
    // rectangle from the bottom layer up. Onto another surface, or one that something else
    // drew on meanwhile, everything is drawn.
    void DrawSprites(CGapiSurface& surface);
    // The rectangles that the last DrawSprites drew again; empty when nothing had changed.
    const CDrawRegion& LastRedrawn() const { return redrawn_; }
    void Step(CGapiSurface& backBuffer);
    // A modal wait that keeps the screen alive; true when the time ran out, false when a tap
    // (with stopOnTap) or the scene's closing ended it early. A wait that does not accept input
    // leaves no tap to act afterwards: the stylus events go when a tap is queued. With kDrop
    // the typing goes too that came while the screen was busy (since the event being handled
    // was taken off the queue, or since the wait began). Other typing stays, in its order.
    bool Wait(int durationMs, const WaitOptions& options = WaitOptions());

    int Id() const { return id_; }
    bool IsLoaded() const { return loaded_; }
    bool IsEntered() const { return entered_; }
    bool IsClosing() const { return closing_; }
    void SetClosing(bool closing) { closing_ = closing; }
    bool SuppressesTaps() const { return suppressTaps_; }
    // Bottom layer first; each entry holds the scene's reference.
    const CGrowArray<CRefPtr<CSprite>>& Sprites() const { return sprites_; }
    const CGrowArray<CRefPtr<CAction>>& Actions() const { return actions_; }
    int QueuedEvents() const;
    void DiscardQueue();  // any thread

private:
    bool TakeEvent(InputEvent& event, std::uint32_t& takenAt);
    std::uint32_t QueueSerial() const;
    void DropInputAfterWait(WaitTyping typing, std::uint32_t since);
    // What one sprite drew in a recording: its calls mixed into one key, and what they cover.
    struct SpriteDrawn {
        CSprite* sprite;  // followed only in the frame it was recorded in; later only compared
        std::uint64_t key;
        Rect bounds;
    };
    void RecordSprites(CGapiSurface& surface, std::vector<SpriteDrawn>& drawn);
    // Adds to redrawn_ where the new recording differs from the last one.
    void MarkChanges(const std::vector<SpriteDrawn>& now);

    CGrowArray<InputEvent> queue_;  // guarded by the queue lock
    InputFilter filter_;            // guarded by the queue lock
    CGrowArray<CRefPtr<CSprite>> sprites_;
    CGrowArray<CRefPtr<CAction>> actions_;
    CGrowArray<CInputListener*> listeners_;
    bool suppressTaps_ = false;
    std::uint32_t lastTapTime_ = 0;
    // The serial of the newest queued event when the event being handled was taken; set while
    // ProcessInput runs a handler, which may run a wait (or, blocked, let a worker run one).
    bool handlingInput_ = false;
    std::uint32_t handledSince_ = 0;
    std::vector<SpriteDrawn> drawn_;  // the last recording that was drawn onto drawnOn_
    const CGapiSurface* drawnOn_ = nullptr;
    std::uint64_t drawnVersion_ = 0;  // drawnOn_'s version right after that drawing
    CDrawRegion redrawn_;
    std::vector<DrawOp> ops_;  // scratch for the recording
    const int id_;
    bool loaded_ = false;
    bool entered_ = false;
    bool closing_ = false;
};

// The scene registry and the scene changes (primary thread, but for CurrentScene and the
// Queue calls, which the window thread uses too).
void RegisterScene(CScene* scene);
void UnregisterScene(CScene* scene);
CScene* FindScene(int id);
CScene* CurrentScene();
bool EnterScene(int id);
bool RequestScene(int id);
void ChangeScene();
void LoadAllScenes();
void DestroyAllScenes();
// The current scene, when it is shown, is left as a scene change would leave it.
void LeaveCurrentScene();
void QueueStylusDown(int x, int y);
void QueueStylusUp(int x, int y);
void QueueStylusMove(int x, int y);
void QueueTyping(int type, int character);  // kInputText with a character, or an edit key
