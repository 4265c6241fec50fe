/*
 * Checks how a scene draws its sprites, finds the one under the stylus, queues and handles input,
 * runs actions and waits, and how the application's frames switch scenes and decide that the game
 * may rest. Sprites and scenes that write their calls into one shared log stand in for real ones,
 * so a test can compare a single sequence of drawing and input. Time is virtual and moves by
 * sleeping or waiting, which makes durations repeatable. Each scene test starts with an empty log
 * and a fresh scene 0 already entered; input is queued first and reaches the scene when its
 * actions or its input are run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "engine/ImageSprite.h"
#include "engine/Scene.h"
#include "platform/os/Clock.h"

namespace {

// Sprites and scenes append to the same list, so it also shows the order between them, such as a
// scene's "down" before its sprite's "tapped". A test that runs several cases has to clear it
// between them.
std::vector<std::string> gLog;

// A sprite that logs its drawing and covers the whole screen.
class CNamedSprite : public CSprite {
public:
    // The name is kept as a pointer and not copied, so it has to outlive the sprite; the tests
    // pass literals.
    CNamedSprite(const char* name, int layer, bool visible = true, bool tappable = true)
        : CSprite(0, 0, layer, visible, tappable), name_(name) {}
    void Draw(CGapiSurface&) override { gLog.push_back(name_); }
    // With each of these sprites under every point of the screen, only layer, visibility and
    // tappability decide which one is hit.
    void GetRect(Rect& r) const override { r = {0, 0, 320, 240}; }
    const char* Name() const { return name_; }

private:
    const char* name_;
};

class CLogScene : public CScene {
public:
    explicit CLogScene(int id) : CScene(id) {}
    void Load() override { ++loads; }
    void Enter() override { ++enters; }
    void Leave() override { ++leaves; }
    void OnStylusDown(int x, int y) override { Log("down", x, y); }
    void OnStylusUp(int x, int y) override { Log("up", x, y); }
    void OnStylusMove(int x, int y) override { Log("move", x, y); }
    // A sprite tapped on this scene must be a CNamedSprite for the cast to hold. With waitOnTap
    // set, the wait runs inside the input handling that delivered the tap, so events queued behind
    // the tap are still there when it begins.
    void OnSpriteTapped(CSprite* s, int, int) override {
        gLog.push_back(std::string("tapped ") + static_cast<CNamedSprite*>(s)->Name());
        if (waitOnTap > 0) {
            WaitOptions options;
            options.typing = waitTyping;
            Wait(waitOnTap, options);
        }
    }
    void OnTextTyped(char32_t c) override { gLog.push_back("typed " + std::to_string(c)); }
    void OnBackspaceKey() override { gLog.push_back("backspace"); }
    void OnEnterKey() override { gLog.push_back("enter"); }
    void OnEscapeKey() override { gLog.push_back("escape"); }
    void OnTabKey(bool backwards) override { gLog.push_back(backwards ? "back tab" : "tab"); }
    int loads = 0, enters = 0, leaves = 0;
    int waitOnTap = 0;  // milliseconds of a wait without input after each tapped sprite
    WaitTyping waitTyping = WaitTyping::kDrop;

private:
    static void Log(const char* what, int x, int y) {
        gLog.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// Queues a tap (or another event) on its scene once 100 ms have passed since its start.
class CTapLaterAction : public CAction {
public:
    explicit CTapLaterAction(CScene* scene, int type = kInputStylusDown)
        : scene_(scene), type_(type) {}
    void Stop() override { SetFinished(true); }
    // Finishing in the same call that queues the event keeps the next frame from queuing another.
    // The 7,8 is what the log shows when the event is a stylus one.
    void Advance(std::int32_t now) override {
        ++advances;
        if (now - StartTime() >= 100) {
            scene_->QueueInput(type_, 7, 8);
            SetFinished(true);
        }
    }
    int advances = 0;

private:
    CScene* scene_;
    int type_;
};

class SceneTest : public testing::Test {
protected:
    // The clock is moved 1000 ms past its start so that a test can go back in time by starting it
    // again, as ATapOlderThanTheLastIsDropped does. The scene is registered first because
    // EnterScene finds it by its number.
    void SetUp() override {
        CClock::UseVirtualTime(1000000000);
        CClock::Sleep(1000);
        gLog.clear();
        scene_ = new CLogScene(0);
        RegisterScene(scene_);
        ASSERT_TRUE(EnterScene(0));
    }
    void TearDown() override { DestroyAllScenes(); }

    CLogScene* scene_ = nullptr;
};

// Drawing goes from the lowest layer up. Within layer 5, C is drawn before A although A was added
// first, which leaves A on top; the hit test then prefers A to C for the same reason.
TEST_F(SceneTest, LayersOrderDrawingAndEqualLayersPutTheFirstOnTop) {
    CGapiSurface surface;
    surface.CreateSurface(1, 4, 4);
    auto* a = new CNamedSprite("A", 5);
    auto* b = new CNamedSprite("B", 1);
    auto* c = new CNamedSprite("C", 5);
    auto* d = new CNamedSprite("D", 9, true, false);
    for (CSprite* s : {static_cast<CSprite*>(a), static_cast<CSprite*>(b), static_cast<CSprite*>(c),
                       static_cast<CSprite*>(d)})
        scene_->AddSprite(s);
    scene_->DrawSprites(surface);
    EXPECT_EQ(gLog, (std::vector<std::string>{"B", "C", "A", "D"}));

    struct Case {
        const char* name;
        CNamedSprite* hidden;
        CNamedSprite* untappable;
        const char* hit;
    };
    const Case cases[] = {
        {"the top tappable sprite; D is not tappable", nullptr, nullptr, "A"},
        {"an invisible sprite is not hit", a, nullptr, "C"},
        {"nor one that is not tappable", nullptr, c, "A"},
        {"both gone", a, c, "B"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // D is left out, so it stays untappable above the others and is passed over in each case.
        // The other three get both flags set anew, so that no case inherits from the one before.
        for (auto* s : {a, b, c}) {
            s->SetVisible(s != k.hidden);
            s->SetTappable(s != k.untappable);
        }
        CSprite* hit = scene_->HitTest(5, 5);
        ASSERT_NE(hit, nullptr);
        EXPECT_STREQ(static_cast<CNamedSprite*>(hit)->Name(), k.hit);
    }
    gLog.clear();
    // The last case left C untappable, yet C is still drawn: only visibility counts for drawing.
    a->SetVisible(false);
    scene_->DrawSprites(surface);
    EXPECT_EQ(gLog, (std::vector<std::string>{"B", "C", "D"}));
}

// A frame draws again only what changed, and looks exactly like the whole scene drawn afresh.
TEST_F(SceneTest, DrawsAgainOnlyWhereASpriteChanged) {
    auto plain = [](int w, int h, COLORREF c) {
        auto s = std::make_unique<CGapiSurface>();
        s->CreateSurface(1, w, h);
        s->FillRect(nullptr, c, 0, nullptr);
        return s;
    };
    // The sprites get these surfaces by bare pointer, so they stay in scope for the whole test.
    // Their sizes give the corner points used below: the red box is 20 by 10, so at 10,10 it ends
    // at 29,19.
    const auto backdrop = plain(320, 240, RGB(10, 20, 30));
    const auto red = plain(20, 10, RGB(200, 0, 0));
    const auto blue = plain(30, 30, RGB(0, 0, 200));
    scene_->AddImage(backdrop.get(), 0, 0, 0, 0, 0, -1, -1, false);
    CImageSprite* box = scene_->AddImage(red.get(), 10, 10, 5, 0, 0, -1, -1, false);
    CImageSprite* glass = scene_->AddImage(blue.get(), 100, 100, 6, 0, 0, -1, -1, false);
    glass->SetAlpha(128);

    CGapiSurface screen;
    screen.CreateSurface(1, 320, 240);
    CDrawRegion written;
    // Two records are compared: written notes what reached the screen's pixels, LastRedrawn what
    // the scene reports. A point that should be kept has to be missing from both.
    screen.TrackChanges(&written);
    scene_->DrawSprites(screen);
    EXPECT_TRUE(written.Covers(0, 0) && written.Covers(319, 239)) << "the first frame is whole";

    // Draws the visible sprites in list order on a new surface and compares all 76,800 pixels. The
    // assertion leaves only this lambda, so after a wrong pixel the test still goes on to its next
    // case.
    auto expectLikeAFreshDrawing = [&] {
        CGapiSurface fresh;
        fresh.CreateSurface(1, 320, 240);
        for (const CRefPtr<CSprite>& sprite : scene_->Sprites())
            if (sprite->IsVisible()) sprite->Draw(fresh);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(screen.GetPixel(x, y), fresh.GetPixel(x, y)) << x << "," << y;
    };
    written.Clear();
    scene_->DrawSprites(screen);
    EXPECT_TRUE(scene_->LastRedrawn().IsEmpty());
    EXPECT_TRUE(written.IsEmpty()) << "nothing changed, nothing written";

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<int, int>> redrawn, kept;
    };
    // The cases build on each other: the box goes from 10,10 to 40,12, then to 110,110 under the
    // glass that spans 100,100 to 129,129, and is then removed. In another order the expected
    // points would be wrong.
    const Case cases[] = {
        {"a moved box: its old and its new place",
         [&] { box->SetPosition(40, 12); },
         {{10, 10}, {29, 19}, {40, 12}, {59, 21}},
         {{100, 100}, {5, 5}}},
        {"a box under glass: both again, the glass over it",
         [&] { box->SetPosition(110, 110); },
         {{40, 12}, {110, 110}, {129, 119}},
         {{150, 150}}},
        {"a changed opacity: only the glass",
         [&] { glass->SetAlpha(60); },
         {{100, 100}, {129, 129}},
         {{10, 10}}},
        {"a removed box: where it was",
         [&] { scene_->RemoveSprite(box); },
         {{110, 110}},
         {{40, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        written.Clear();
        c.change();
        scene_->DrawSprites(screen);
        for (const auto& [x, y] : c.redrawn)
            EXPECT_TRUE(scene_->LastRedrawn().Covers(x, y)) << x << "," << y;
        for (const auto& [x, y] : c.kept) {
            EXPECT_FALSE(scene_->LastRedrawn().Covers(x, y)) << x << "," << y;
            EXPECT_FALSE(written.Covers(x, y)) << x << "," << y;
        }
        expectLikeAFreshDrawing();
    }
    // Something else drew on the screen meanwhile: the scene draws all of it again.
    screen.FillRect(nullptr, RGB(1, 2, 3), 0, nullptr);
    // No sprite has changed since the last frame, so a scene that looked only at its sprites would
    // leave the fill standing.
    scene_->DrawSprites(screen);
    expectLikeAFreshDrawing();
}

// A new sprite counts no references: AddRef makes one and AddSprite the second. RemoveSprite gives
// back only the list's; a second removal must not take the test's own, which the final Release
// still needs.
TEST_F(SceneTest, RemovingASpriteReleasesItUnlessSomeoneHoldsIt) {
    auto* kept = new CNamedSprite("kept", 1);
    kept->AddRef();  // the screen's own reference
    scene_->AddSprite(kept);
    EXPECT_EQ(kept->References(), 2);
    scene_->RemoveSprite(kept);
    EXPECT_EQ(kept->References(), 1);
    scene_->RemoveSprite(kept);  // not in the list any more: nothing happens
    EXPECT_EQ(kept->References(), 1);
    kept->Release();
}

// Ten moves in a row become one event with the last position. The move after the down stays an
// event of its own, so the order around the tap is kept. A down reaches the scene first and then
// the sprite under it.
TEST_F(SceneTest, InputIsHandledInOrderAndMovesCollapse) {
    scene_->AddSprite(new CNamedSprite("S", 1));
    for (int i = 0; i < 10; ++i)
        QueueStylusMove(i, i);
    EXPECT_EQ(scene_->QueuedEvents(), 1);
    QueueStylusDown(20, 21);
    QueueStylusMove(22, 23);
    QueueStylusUp(24, 25);
    scene_->RunActions(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"move 9,9", "down 20,21", "tapped S", "move 22,23",
                                              "up 24,25"}));
    EXPECT_EQ(scene_->QueuedEvents(), 0);
}

TEST_F(SceneTest, TypingWaitsForTheFrameAndKeepsItsPlaceAmongTheTaps) {
    scene_->AddSprite(new CNamedSprite("S", 1));
    QueueTyping(kInputText, 'J');
    QueueStylusDown(5, 6);
    QueueTyping(kInputText, 0xE9);
    QueueTyping(kInputBackspace, 0);
    QueueTyping(kInputEnter, 0);
    QueueTyping(kInputEscape, 0);
    QueueTyping(kInputBackTab, 0);
    QueueTyping(kInputTab, 0);
    EXPECT_TRUE(gLog.empty()) << "queued, not handled on the typing thread";
    scene_->RunActions(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"typed 74", "down 5,6", "tapped S", "typed 233",
                                              "backspace", "enter", "escape", "back tab", "tab"}));
}

// The first tap is stamped 1000 ms after the clock's start and the second at the start itself. The
// up queued with the second still comes through, as only taps are dropped for their age.
TEST_F(SceneTest, ATapOlderThanTheLastIsDropped) {
    QueueStylusDown(1, 1);
    scene_->ProcessInput();
    CClock::UseVirtualTime(1000000000);  // the clock starts again: the next tap is older
    QueueStylusDown(2, 2);
    QueueStylusUp(3, 3);
    scene_->ProcessInput();
    EXPECT_EQ(gLog, (std::vector<std::string>{"down 1,1", "up 3,3"}));
}

TEST_F(SceneTest, AnActionStartedNowIsNotAdvancedUntilTimePasses) {
    auto* action = new CTapLaterAction(scene_);
    // The test's own reference keeps the action readable whatever the scene does with it. In the
    // millisecond of its start Advance is not called at all; one millisecond later it is called
    // once.
    action->AddRef();
    scene_->AddAction(action);
    action->StartNow();
    scene_->RunActions(false);
    EXPECT_EQ(action->advances, 0);
    CClock::Sleep(1);
    scene_->RunActions(false);
    EXPECT_EQ(action->advances, 1);
    action->Release();
}

TEST_F(SceneTest, WaitRunsOutOrStopsOnATap) {
    enum Tap { kNone, kBefore, kLater };
    // The result is true when the time ran out and false when the wait was cut short. The time
    // limits leave some slack: 520 for a full 500 ms, 150 for a tap that comes at 100 ms.
    // handledInside counts the log lines made before Wait returned.
    struct Case {
        const char* name;
        Tap tap;
        bool stopOnTap, acceptInput, runActions;
        bool result;
        int elapsedAtMost;
        int queuedAfter;
        int handledInside;
    };
    // With acceptInput and runActions both on, the tap is handled and does not stop the wait,
    // although stopOnTap is set. With runActions off, the tap queued beforehand stops it and stays
    // in the queue.
    const Case cases[] = {
        {"runs out", kNone, false, false, true, true, 520, 0, 0},
        {"a tap stops it and is thrown away", kLater, true, false, true, false, 150, 0, 0},
        {"a tap stops it and waits for the input handling", kBefore, true, true, false, false, 20,
         1, 0},
        {"a tap that does not stop it is thrown away", kLater, false, false, true, true, 520, 0, 0},
        {"accepted input is handled inside the wait", kLater, true, true, true, true, 520, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        if (c.tap == kLater) {
            auto* action = new CTapLaterAction(scene_);
            scene_->AddAction(action);
            action->StartNow();
        } else if (c.tap == kBefore) {
            scene_->QueueInput(kInputStylusDown, 7, 8);
        }
        const std::uint32_t t = CClock::TickCount();
        WaitOptions options;
        options.stopOnTap = c.stopOnTap;
        options.acceptInput = c.acceptInput;
        options.runActions = c.runActions;
        EXPECT_EQ(scene_->Wait(500, options), c.result);
        EXPECT_LE(static_cast<int>(CClock::TickCount() - t), c.elapsedAtMost);
        EXPECT_EQ(scene_->QueuedEvents(), c.queuedAfter);
        EXPECT_EQ(static_cast<int>(gLog.size()), c.handledInside);
        // Ignoring taps must end with the wait, whether it ran out or was stopped, or later taps
        // would be lost.
        EXPECT_FALSE(scene_->SuppressesTaps());
        scene_->ProcessInput();
        // The scene has no sprite here, so a handled tap makes one log line. A tap left in the
        // queue is handled now; one thrown away must not come back.
        EXPECT_EQ(static_cast<int>(gLog.size()), c.handledInside + c.queuedAfter);
    }
}

// A tap whose handling waits without input, with typing and a second tap queued behind it
// before the handling began, and a key that comes 100 ms into the wait. The second tap goes
// with its up; the typing from before stays in its order; the key stays only after a flash.
TEST_F(SceneTest, AWaitWithoutInputKeepsTheTypingFromBeforeAndAFlashAlsoWhatCameDuring) {
    struct Case {
        const char* name;
        WaitTyping typing;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a message", WaitTyping::kDrop, {"down 1,1", "tapped S", "typed 97", "backspace"}},
        {"a flash", WaitTyping::kKeep, {"down 1,1", "tapped S", "typed 97", "backspace", "enter"}},
    };
    scene_->AddSprite(new CNamedSprite("S", 1));
    // The wait has to be longer than the 100 ms after which the action queues its key, or the key
    // would not fall inside it.
    scene_->waitOnTap = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        scene_->waitTyping = c.typing;
        auto* later = new CTapLaterAction(scene_, kInputEnter);
        scene_->AddAction(later);
        later->StartNow();
        QueueStylusDown(1, 1);
        QueueStylusUp(1, 1);
        QueueTyping(kInputText, 'a');
        QueueStylusDown(2, 2);
        QueueStylusUp(2, 2);
        QueueTyping(kInputBackspace, 0);
        // One call covers the case: it handles the first tap, whose handler waits 200 ms, and then
        // goes on with what the wait left in the queue. That is 'a', logged as 97, and the
        // backspace, and after a flash also the enter.
        scene_->ProcessInput();
        EXPECT_EQ(gLog, c.log);
        EXPECT_EQ(scene_->QueuedEvents(), 0);
    }
}

// What comes while a message waits without input does not act afterwards: its typing goes,
// the typing from before the wait stays; a stylus up alone stays too, as only a queued tap
// throws the stylus events away.
TEST_F(SceneTest, TypingDuringAMessageWaitIsDropped) {
    for (int type : {kInputEnter, kInputText, kInputTab, kInputStylusUp}) {
        auto* action = new CTapLaterAction(scene_, type);
        scene_->AddAction(action);
        action->StartNow();
    }
    QueueTyping(kInputBackspace, 0);
    // None of the four late events is a tap, so StopOnTap does not cut the wait short, and it
    // lasts well past the 100 ms at which they are queued.
    EXPECT_TRUE(scene_->Wait(500, WaitOptions().StopOnTap()));
    scene_->ProcessInput();
    EXPECT_EQ(gLog, (std::vector<std::string>{"backspace", "up 7,8"}));
}

TEST_F(SceneTest, WaitOnAClosingSceneReturnsAtOnce) {
    scene_->Close();
    const std::uint32_t t = CClock::TickCount();
    EXPECT_FALSE(scene_->Wait(500, WaitOptions().AcceptInput()));
    EXPECT_EQ(CClock::TickCount(), t);
}

// The frame loop may rest only after a frame that drew nothing, with no action running and no
// input waiting: anything else would change the screen at the next frame.
TEST_F(SceneTest, TheGameIsAtRestOnlyWhenNothingChangedRunsOrWaits) {
    CGapiSurface backdrop;
    backdrop.CreateSurface(1, 320, 240);
    scene_->AddImage(&backdrop, 0, 0, 0, 0, 0, -1, -1, false);
    AppConfig config;
    CGameApp app(config);
    CGapiSurface back;
    back.CreateSurface(1, 320, 240);
    EXPECT_FALSE(app.IsAtRest()) << "before the first frame";
    app.OnFrame(back, 0);
    EXPECT_FALSE(app.IsAtRest()) << "the first frame drew the screen";
    app.OnFrame(back, 0);
    EXPECT_TRUE(app.IsAtRest());

    scene_->QueueInput(kInputStylusDown, 5, 5);
    EXPECT_FALSE(app.IsAtRest()) << "a tap waits";
    app.OnFrame(back, 0);
    EXPECT_TRUE(app.IsAtRest()) << "the tap was handled and changed nothing";

    auto* later = new CTapLaterAction(scene_);
    scene_->AddAction(later);
    EXPECT_TRUE(app.IsAtRest()) << "an action not started yet does nothing";
    later->StartNow();
    EXPECT_FALSE(app.IsAtRest()) << "a running action";
    // 150 ms take the action past its 100 ms, so it can finish in the next frame. The game is at
    // rest again only once the tap it queued has been handled too.
    CClock::Sleep(150);
    app.OnFrame(back, 0);  // it ends, and queues its tap
    app.OnFrame(back, 0);
    EXPECT_TRUE(app.IsAtRest());
}

TEST_F(SceneTest, RequestingTheCurrentSceneLeavesAndEntersItAgain) {
    auto* menu = new CLogScene(1);
    RegisterScene(menu);
    AppConfig config;
    CGameApp app(config);
    CGapiSurface back;
    back.CreateSurface(1, 320, 240);
    app.OnFrame(back, 0);  // scene 0 first
    // The request alone changes nothing that is checked here; the frames after it leave the old
    // scene and enter the new one.
    RequestScene(1);
    app.OnFrame(back, 0);
    app.OnFrame(back, 0);
    EXPECT_EQ(scene_->leaves, 1);
    EXPECT_EQ(menu->loads, 1);
    EXPECT_EQ(menu->enters, 1);

    RequestScene(1);
    app.OnFrame(back, 0);
    app.OnFrame(back, 0);
    // Load runs once for a scene, Enter at each showing. So asking for the scene that is already
    // current adds one leave and one enter, but no second load.
    EXPECT_EQ(menu->loads, 1);
    EXPECT_EQ(menu->enters, 2);
    EXPECT_EQ(menu->leaves, 1);
    EXPECT_EQ(CurrentScene(), menu);
    EXPECT_FALSE(app.IsQuitting());

    RequestScene(77);  // no such scene: the program ends when this one is left
    app.OnFrame(back, 0);
    EXPECT_EQ(CurrentScene(), nullptr);
    EXPECT_TRUE(app.IsQuitting());
}

}  // namespace
