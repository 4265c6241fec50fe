#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "app/AppFrame.h"
#include "engine/Scene.h"
#include "platform/os/Clock.h"
#include "platform/os/DataDir.h"
#include "platform/resources/ResourceModule.h"

namespace {

const CResourceModule kInstance;

AppConfig TestConfig() {
    AppConfig config;
    config.instance = &kInstance;
    config.windowName = u"Frothex";
    config.framesPerSecond = 30;
    config.scale = 1;
    config.headless = true;
    return config;
}

// Runs a given number of frames on the virtual clock, late where the plan says.
class CPacedFrame : public CAppFrame {
public:
    CPacedFrame(std::vector<bool> late) : CAppFrame(TestConfig()), late_(std::move(late)) {}
    HRESULT OnFrame(CGapiSurface&, std::uint32_t) override {
        rates.push_back(TimerRate());
        if (late_[rates.size() - 1]) CClock::Sleep(120);  // longer than any frame time
        if (rates.size() == late_.size()) RequestQuit();
        return S_OK;
    }
    std::vector<std::uint32_t> rates;

private:
    std::vector<bool> late_;
};

class AppFrameTest : public testing::Test {
protected:
    void SetUp() override {
        CClock::UseVirtualTime(1000000000);
        CDataDir::SetPath(dir_.Path());
    }
    void TearDown() override { CClock::UseRealTime(); }
    TempDir dir_;
};

TEST_F(AppFrameTest, FrameRateAdaptsInStepsOfFiveBetweenTenAndNinety) {
    struct Case {
        const char* name;
        bool firstLate;
    };
    for (const Case& c : {Case{"on-time first frame", false}, Case{"late first frame", true}}) {
        SCOPED_TRACE(c.name);
        // After the first frame: 20 in time, then 30 late, then 3 in time.
        std::vector<bool> late{c.firstLate};
        for (int i = 0; i < 20; ++i)
            late.push_back(false);
        for (int i = 0; i < 30; ++i)
            late.push_back(true);
        for (int i = 0; i < 3; ++i)
            late.push_back(false);

        CPacedFrame frame(late);
        EXPECT_EQ(frame.Run(), S_OK);
        ASSERT_EQ(frame.rates.size(), late.size());
        EXPECT_EQ(frame.rates[0], 30u) << "the configured rate to start with";
        EXPECT_EQ(frame.rates[1], c.firstLate ? 45u : 55u);
        std::uint32_t expected = 50;
        for (std::size_t i = 1; i < late.size(); ++i) {
            if (late[i - 1] && expected > 10) expected -= 5;
            if (!late[i - 1] && expected < 90) expected += 5;
            EXPECT_EQ(frame.rates[i], expected) << "frame " << i;
        }
        EXPECT_EQ(frame.rates[21], 90u);
        EXPECT_EQ(frame.rates[51], 10u);
        EXPECT_EQ(frame.rates[53], 20u);
    }
}

// Asks for a suspension at frame 5; a helper thread plays the player bringing it back.
// The test's timeout bounds it should the resumption never come.
class CSuspendingFrame : public CAppFrame {
public:
    CSuspendingFrame() : CAppFrame(TestConfig()) {}
    HRESULT OnFrame(CGapiSurface&, std::uint32_t flags) override {
        ++frames;
        if (flags & kFrameAfterSuspension) resumedAt.push_back(frames.load());
        if (frames == 5) RequestSuspend();
        // Frames cost no time here: quit two frames after the resumption.
        if (!resumedAt.empty() && frames == resumedAt[0] + 2) RequestQuit();
        return S_OK;
    }
    HRESULT HandleWindowMessage(const WindowMessage& m) override {
        if (m.type == WindowMessageType::kSuspend) framesAtSuspend = frames.load();
        return CAppFrame::HandleWindowMessage(m);
    }
    std::atomic<int> frames{0};
    std::atomic<int> framesAtSuspend{-1};
    std::vector<int> resumedAt;
};

TEST_F(AppFrameTest, SuspensionStopsTheFramesUntilActivation) {
    CSuspendingFrame frame;
    std::atomic<int> framesWhileSuspended{-1};
    std::atomic<int> framesWhenInactive{-1};
    std::thread player([&] {
        while (frame.IsActive() || frame.framesAtSuspend < 0)
            CClock::RealSleep(1);
        // Counted once the frame is seen inactive: the window thread takes a moment from the
        // message to clearing the flag, and frames that cost nothing run on meanwhile.
        framesWhenInactive = frame.frames.load();
        CClock::RealSleep(100);
        framesWhileSuspended = frame.frames.load();
        WindowMessage activate;
        activate.type = WindowMessageType::kActivate;
        CWindow::PostMessage(activate);
    });
    EXPECT_EQ(frame.Run(), S_OK);
    player.join();
    ASSERT_GE(frame.framesAtSuspend, 5);
    EXPECT_LE(framesWhileSuspended, framesWhenInactive + 1) << "within one pass";
    ASSERT_EQ(frame.resumedAt.size(), 1u);
    EXPECT_EQ(frame.resumedAt[0], framesWhileSuspended + 1);
}

// A scene whose modal wait counts its steps.
class CCountingScene : public CScene {
public:
    CCountingScene() : CScene(0) {}
    void Update() override { ++steps; }
    std::atomic<int> steps{0};
};

// Asks for a suspension and enters a modal wait of 2.5 s in the same frame, as a key pressed
// just as the game's end-of-level banner begins does; quits in the frame after the wait. The
// request is handed over from inside the wait: asked a frame earlier, the window thread could
// take it before the wait begins, and the outer loop would meet it instead.
class CWaitAfterSuspendFrame : public CAppFrame {
public:
    CWaitAfterSuspendFrame() : CAppFrame(TestConfig()) {}
    HRESULT OnFrame(CGapiSurface&, std::uint32_t flags) override {
        ++frames;
        if (frames == 2) {
            RequestSuspend();
            waitRanOut = scene.Wait(2500, WaitOptions().Update().WithoutActions());
            waitEnded = true;
        }
        if (frames == 3) {
            thirdAfterSuspension = (flags & kFrameAfterSuspension) != 0;
            RequestQuit();
        }
        return S_OK;
    }
    HRESULT HandleWindowMessage(const WindowMessage& m) override {
        const HRESULT hr = CAppFrame::HandleWindowMessage(m);
        if (m.type == WindowMessageType::kSuspend) suspended = true;  // the handshake is over
        return hr;
    }
    CCountingScene scene;
    int frames = 0;
    std::atomic<bool> waitEnded{false};
    bool waitRanOut = false;
    bool thirdAfterSuspension = false;
    std::atomic<bool> suspended{false};
};

TEST_F(AppFrameTest, ASuspensionMetByAModalWaitStopsTheWaitAndTheRunEnds) {
    // Program time is held at 1 s, as a script holds it, so the wait cannot run out by itself.
    CClock::LimitVirtualTime(1000000);
    CWaitAfterSuspendFrame frame;
    bool handshakeInTime = false, waitRanWhileSuspended = true;
    int stepsWhileSuspended = -1;
    std::thread player([&] {
        for (int i = 0; i < 1000 && !frame.suspended; ++i)
            CClock::RealSleep(10);
        handshakeInTime = frame.suspended;
        const int steps = frame.scene.steps;
        CClock::RealSleep(100);
        stepsWhileSuspended = frame.scene.steps - steps;
        waitRanWhileSuspended = frame.waitEnded;
        CClock::UnlimitVirtualTime();
        WindowMessage activate;
        activate.type = WindowMessageType::kActivate;
        CWindow::PostMessage(activate);
    });
    EXPECT_EQ(frame.Run(), S_OK);
    player.join();
    EXPECT_TRUE(handshakeInTime) << "the window thread waited for the modal wait";
    EXPECT_FALSE(waitRanWhileSuspended);
    EXPECT_EQ(stepsWhileSuspended, 0) << "the wait stands still while suspended";
    EXPECT_TRUE(frame.waitRanOut) << "and runs on once the program is back";
    EXPECT_EQ(frame.frames, 3);
    EXPECT_TRUE(frame.thirdAfterSuspension);
}

TEST_F(AppFrameTest, DisplayModeChosenBeforeRunIsUsedWhenTheDisplayOpens) {
    struct CModeFrame : CAppFrame {
        CModeFrame() : CAppFrame(TestConfig()) {}
        HRESULT OnFrame(CGapiSurface&, std::uint32_t) override {
            QueryDisplayMode(mode);
            return RequestQuit();
        }
        std::uint32_t mode = 0;
    } frame;
    EXPECT_EQ(frame.ChangeDisplayMode(3), S_OK);
    EXPECT_EQ(frame.Run(), S_OK);
    EXPECT_EQ(frame.mode, 3u);
}

// Hands work to the frame in its first frame, from the frame loop or from a modal wait, and
// notes what the work finds: the frame it drew already handed over, the clock not yet moved
// on to the next frame.
class CHandingFrame : public CAppFrame {
public:
    explicit CHandingFrame(bool modal) : CAppFrame(TestConfig()), modal_(modal) {}
    HRESULT OnFrame(CGapiSurface& back, std::uint32_t) override {
        if (++frames == 1) {
            back.FillRect(nullptr, RGB(10, 20, 30), 0, nullptr);
            drawnAt = CClock::TickCount();
            AfterNextFlip([this] {
                ++runs;
                CGapiSurface front;
                Display().CopyFrontBuffer(front);
                seen = front.GetPixel(5, 5);
                ranAt = CClock::TickCount();
            });
            if (modal_) PresentAndWait();
        }
        if (frames == 4) RequestQuit();
        return S_OK;
    }
    int frames = 0, runs = 0;
    COLORREF seen = 0;
    std::uint32_t drawnAt = 0, ranAt = 0;

private:
    bool modal_;
};

TEST_F(AppFrameTest, WorkHandedToTheFrameRunsOnceRightAfterTheNextFlip) {
    for (const bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "a modal wait's flip" : "the frame loop's flip");
        CHandingFrame frame(modal);
        EXPECT_EQ(frame.Run(), S_OK);
        EXPECT_EQ(frame.runs, 1);
        EXPECT_EQ(frame.seen, RGB(10, 20, 30));
        EXPECT_EQ(frame.ranAt, frame.drawnAt);
    }
}

TEST(AppFrame, RefusesABadConfiguration) {
    AppConfig config = TestConfig();
    config.framesPerSecond = 0;
    CAppFrame frame(config);
    EXPECT_EQ(frame.Run(), E_FAIL);
    EXPECT_TRUE(frame.ErrorText() == u"Invalid configuration.");
}

TEST(AppFrame, ErrorTexts) {
    struct Case {
        const char16_t* text;
        HRESULT code;
        HRESULT result;
        const char16_t* stored;
    };
    const Case cases[] = {
        {u"Could not open display.", 0, S_OK, u"Could not open display."},
        {u"Could not open display.", E_FAIL, S_OK,
         u"Could not open display.\nError code=0x80004005."},
        {nullptr, 0, E_FAIL, u"Invalid error code description."},
        {u"ignored", kGdUnsuitableDevice, S_OK,
         u"This application requires a 16-bit Pocket PC or Smartphone."},
        {u"ignored", kGdMissingGameLibrary, S_OK,
         u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows folder "
         u"on this device."},
    };
    for (const auto& c : cases) {
        CAppFrame frame(TestConfig());
        EXPECT_EQ(frame.SetErrorText(c.text, c.code), c.result);
        EXPECT_TRUE(frame.ErrorText() == c.stored) << frame.ErrorText().ToUtf8();
    }
}

TEST(AppFrame, SkipFramesRefusesZero) {
    CAppFrame frame(TestConfig());
    EXPECT_EQ(frame.SetSkipFrames(0), E_FAIL);
    EXPECT_EQ(frame.SetSkipFrames(3), S_OK);
}

// Counts what reaches the application from the window procedure.
class CCountingFrame : public CAppFrame {
public:
    CCountingFrame() : CAppFrame(TestConfig()) {}
    HRESULT OnKeyDown(std::uint32_t, const GDKEYLIST&) override { return ++keyDowns, S_OK; }
    HRESULT OnKeyUp(std::uint32_t, const GDKEYLIST&) override { return ++keyUps, S_OK; }
    HRESULT OnStylusDown(int, int) override { return ++downs, S_OK; }
    HRESULT OnStylusMove(int, int) override { return ++moves, S_OK; }
    int keyDowns = 0, keyUps = 0, downs = 0, moves = 0;
};

TEST(AppFrame, AHeldKeyGivesOneKeyDownAndTheCloseCommandQuits) {
    CCountingFrame frame;
    WindowMessage m;
    m.type = WindowMessageType::kKeyDown;
    frame.HandleWindowMessage(m);
    m.repeat = true;
    frame.HandleWindowMessage(m);
    frame.HandleWindowMessage(m);
    m.type = WindowMessageType::kKeyUp;
    m.repeat = false;
    frame.HandleWindowMessage(m);
    EXPECT_EQ(frame.keyDowns, 1);
    EXPECT_EQ(frame.keyUps, 1);

    m.type = WindowMessageType::kStylusMove;
    frame.HandleWindowMessage(m);
    m.type = WindowMessageType::kDoubleTap;
    frame.HandleWindowMessage(m);
    EXPECT_EQ(frame.moves, 1);
    EXPECT_EQ(frame.downs, 0) << "the base frame's double tap does nothing";

    EXPECT_FALSE(frame.IsQuitting());
    m.type = WindowMessageType::kClose;
    frame.HandleWindowMessage(m);
    EXPECT_TRUE(frame.IsQuitting());
}

}  // namespace
