#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gapi/GapiDisplay.h"
#include "platform/gapi/GapiInput.h"
#include "platform/gapi/GapiTimer.h"
#include "platform/os/Clock.h"
#include "platform/os/Window.h"

namespace {

class GapiDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.Create("Frothex test", 2, false));
        ASSERT_EQ(display_.OpenDisplay(window_.Handle(), 0x1000), S_OK);
        ASSERT_EQ(display_.GetBackBuffer(back_), S_OK);
    }
    void TearDown() override { display_.CloseDisplay(); }

    CWindow window_;
    CGapiDisplay display_;
    CGapiSurface back_;
};

TEST_F(GapiDisplayTest, FlipHandsTheBackBufferOverFromAnotherThread) {
    EXPECT_EQ(back_.GetWidth(), 320);
    EXPECT_EQ(back_.GetHeight(), 240);
    std::atomic<int> flips{0};
    display_.SetFlipListener([&] { ++flips; });

    const Rect box{10, 20, 30, 40};
    std::thread primary([&] {
        back_.FillRect(nullptr, RGB(0, 0, 128), 0, nullptr);
        back_.FillRect(&box, RGB(255, 200, 0), 0, nullptr);
        display_.Flip();
    });
    primary.join();
    display_.Present();
    EXPECT_EQ(flips, 1);

    back_.FillRect(nullptr, RGB(1, 1, 1), 0, nullptr);  // drawing goes on after the flip
    CGapiSurface shown;
    ASSERT_EQ(display_.CopyFrontBuffer(shown), S_OK);
    EXPECT_EQ(shown.GetPixel(10, 20), RGB(255, 200, 0));
    EXPECT_EQ(shown.GetPixel(29, 39), RGB(255, 200, 0));
    EXPECT_EQ(shown.GetPixel(30, 40), RGB(0, 0, 128));
}

// A frame that drew nothing into the back buffer is not compared with the shown one; one that
// drew hands over what it drew.
TEST_F(GapiDisplayTest, AFlipAfterNothingWasDrawnComparesNothing) {
    back_.FillRect(nullptr, RGB(0, 0, 128), 0, nullptr);
    display_.Flip();
    EXPECT_EQ(display_.ComparedFrames(), 1);
    for (int i = 0; i < 3; ++i)
        display_.Flip();
    EXPECT_EQ(display_.ComparedFrames(), 1);
    const Rect box{300, 230, 320, 240};
    back_.FillRect(&box, RGB(255, 0, 0), 0, nullptr);
    display_.Flip();
    EXPECT_EQ(display_.ComparedFrames(), 2);
    CGapiSurface shown;
    ASSERT_EQ(display_.CopyFrontBuffer(shown), S_OK);
    EXPECT_EQ(shown.GetPixel(319, 239), RGB(255, 0, 0));
    EXPECT_EQ(shown.GetPixel(299, 239), RGB(0, 0, 128));
}

TEST_F(GapiDisplayTest, SuspendedDisplayKeepsTheLastFrame) {
    back_.FillRect(nullptr, RGB(0, 90, 0), 0, nullptr);
    display_.Flip();
    display_.SuspendDisplay();
    back_.FillRect(nullptr, RGB(90, 0, 0), 0, nullptr);
    display_.Flip();
    display_.Present();
    CGapiSurface shown;
    display_.CopyFrontBuffer(shown);
    EXPECT_EQ(shown.GetPixel(5, 5), RGB(0, 90, 0));
    display_.ResumeDisplay();
    display_.Flip();
    display_.CopyFrontBuffer(shown);
    EXPECT_EQ(shown.GetPixel(5, 5), RGB(90, 0, 0));
}

// A frame the window already shows costs no present; a changed one, wherever the change
// lies, goes out at the next present; the window's own needs show it again unchanged.
TEST_F(GapiDisplayTest, PresentsOnlyFramesThatDifferFromTheShownOne) {
    display_.Invalidate();  // exposed before anything was drawn: there is nothing to show
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), 0);
    display_.Flip();  // the first frame is shown, even one as blank as the buffer's start
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), 1);
    back_.FillRect(nullptr, RGB(0, 0, 128), 0, nullptr);
    display_.Flip();
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), 2);
    for (int i = 0; i < 5; ++i) {  // a static screen, flipped every frame
        display_.Flip();
        display_.Present();
    }
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), 2);

    struct Case {
        Rect box;
        const char* where;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, "the first pixel"},
        {{319, 239, 320, 240}, "the last pixel"},
        {{5, 3, 6, 4}, "one pixel of one row"},
        {{0, 0, 320, 240}, "every row"},
    };
    int expected = 2;
    COLORREF colour = RGB(200, 0, 0);
    for (const auto& c : cases) {
        back_.FillRect(&c.box, colour, 0, nullptr);
        display_.Flip();
        display_.Present();
        EXPECT_EQ(display_.PresentCount(), ++expected) << c.where;
        display_.Flip();
        display_.Present();
        EXPECT_EQ(display_.PresentCount(), expected) << c.where << ", unchanged again";
        colour += 1;
    }
    const Rect top{100, 10, 101, 11}, bottom{3, 200, 4, 201};  // two runs of rows
    back_.FillRect(&top, RGB(9, 9, 9), 0, nullptr);
    back_.FillRect(&bottom, RGB(9, 9, 9), 0, nullptr);
    display_.Flip();
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), ++expected);
    // Drawn and drawn back before the window thread looked: the window shows that already.
    const Rect dot{7, 7, 8, 8};
    const COLORREF before = back_.GetPixel(7, 7);
    back_.FillRect(&dot, RGB(1, 2, 3), 0, nullptr);
    display_.Flip();
    back_.FillRect(&dot, before, 0, nullptr);
    display_.Flip();
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), expected);

    display_.Invalidate();  // exposed or resized
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), ++expected);
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), expected);
    display_.SuspendDisplay();
    display_.ResumeDisplay();  // back from the background
    display_.Present();
    EXPECT_EQ(display_.PresentCount(), ++expected);
}

TEST_F(GapiDisplayTest, DeviceToLogicalScalesAndClamps) {
    struct Case {
        int x, y, logicalX, logicalY;
    };
    // The window is 640 by 480: two window pixels to a screen pixel.
    const Case cases[] = {
        {0, 0, 0, 0},         {1, 1, 0, 0},        {300, 200, 150, 100},
        {639, 479, 319, 239}, {-20, 5000, 0, 239}, {7000, -1, 319, 0},
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        display_.DeviceToLogical(x, y);
        EXPECT_EQ(x, c.logicalX) << c.x;
        EXPECT_EQ(y, c.logicalY) << c.y;
    }
    for (int p : {0, 1, 159, 319}) {
        int x = p, y = p * 239 / 319;
        const int y0 = y;
        display_.LogicalToDevice(x, y);
        display_.DeviceToLogical(x, y);
        EXPECT_EQ(x, p);
        EXPECT_EQ(y, y0);
    }
}

// Points follow the window's new size once the window thread has measured it, and any
// thread converts them from that measure.
TEST_F(GapiDisplayTest, PointsFollowTheWindowOnceItIsMeasuredAgain) {
    window_.SetFullScreenChoice(true);
    window_.EnterFullScreen();  // the dummy desktop: 1024 by 768, three pixels to one
    display_.Invalidate();
    int x = 10, y = 20;
    std::thread script([&] { display_.LogicalToDevice(x, y); });
    script.join();
    EXPECT_EQ(x, 32 + 10 * 3 + 1);
    EXPECT_EQ(y, 24 + 20 * 3 + 1);
    display_.DeviceToLogical(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST(GapiDisplay, DisplayModeIsKeptAndOpeningNeedsAWindow) {
    CGapiDisplay display;
    std::uint32_t mode = 0;
    EXPECT_EQ(display.SetDisplayMode(2), S_OK);
    EXPECT_EQ(display.GetDisplayMode(mode), S_OK);
    EXPECT_EQ(mode, 2u);
    EXPECT_LT(display.OpenDisplay(nullptr, 0x1000), 0);
    EXPECT_FALSE(display.IsOpen());
}

TEST(GapiTimer, WaitsForEachFrameAndReportsALateOne) {
    CClock::UseVirtualTime(1000000000);
    CGapiTimer timer;
    EXPECT_LT(timer.WaitForNextFrame(), 0) << "not started";
    ASSERT_EQ(timer.StartTimer(50), S_OK);  // 20 ms a frame
    const std::uint64_t t = CClock::NowMicros();
    EXPECT_EQ(timer.WaitForNextFrame(), S_OK);
    EXPECT_EQ(CClock::NowMicros(), t + 20000);
    EXPECT_EQ(timer.WaitForNextFrame(), S_OK);
    EXPECT_EQ(CClock::NowMicros(), t + 40000);

    CClock::Sleep(25);  // a frame that took longer than its time
    EXPECT_EQ(timer.WaitForNextFrame(), kGdFrameLate);
    EXPECT_EQ(CClock::NowMicros(), t + 65000) << "a late frame does not sleep";
    EXPECT_EQ(timer.WaitForNextFrame(), S_OK);
    EXPECT_EQ(CClock::NowMicros(), t + 85000);

    ASSERT_EQ(timer.StartTimer(90), S_OK);
    EXPECT_EQ(timer.FramesPerSecond(), 90u);
    EXPECT_EQ(timer.WaitForNextFrame(), S_OK);
    EXPECT_EQ(CClock::NowMicros(), t + 85000 + 1000000 / 90);
    EXPECT_LT(timer.StartTimer(0), 0);
}

TEST(GapiInput, OpensClosesAndListsKeys) {
    CGapiInput input;
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(input.OpenInput(), S_OK);
    EXPECT_TRUE(input.IsOpen());
    GDKEYLIST keys;
    EXPECT_EQ(input.GetKeyList(keys), S_OK);
    EXPECT_NE(keys.up, keys.down);
    EXPECT_NE(keys.start, 0u);
    EXPECT_EQ(input.CloseInput(), S_OK);
    EXPECT_FALSE(input.IsOpen());
}

}  // namespace
