// A running level pauses when the window loses the focus or is minimised, exactly as the pause
// button pauses it, and stays paused when the focus comes back. Driven through the real binary.
#include <gtest/gtest.h>

#include <memory>

#include "ScriptedGame.h"
#include "platform/gapi/GapiSurface.h"

namespace {

// Compares pixel for pixel, with the right and bottom edges left out. The area must lie within
// both pictures.
bool SameArea(const CGapiSurface& a, const CGapiSurface& b, const Rect& area) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

// Screen areas that change separately, so a comparison can tell a moving clock from hidden cards
// or a changed button.
const Rect kTimer{20, 4, 70, 30};
const Rect kPauseIcon{274, 7, 292, 29};
const Rect kField{0, 34, 320, 180};
const Rect kWholeScreen{0, 0, 320, 240};
const Rect kBannerWords{70, 85, 250, 120};

TEST(FocusPause, LosingTheFocusOrMinimisingPausesARunningLevelUntilThePlayerResumes) {
    // Each string is both the script's command and the name in the trace. Each way of leaving gets
    // a game of its own.
    for (const char* leave : {"focus lost", "minimize"}) {
        SCOPED_TRACE(leave);
        CScriptedGame game;
        // The shots are timed so that every comparison has one cause. "later" is taken just before
        // the window is left and "left" 3 s after, so an equal timer means a held clock. "back"
        // comes another 3 s after the focus returns, and "resumed" 1 s after the tap at 283, 18,
        // the middle of kPauseIcon.
        const std::string script =
            // Leaving the window on the menu pauses nothing: the game starts and runs.
            kPastIntro + std::string(leave) + "\nfocus gained\ntap 160 60\nwait 2000\n" +
            game.ShotLine("running.png") + "wait 1000\n" + game.ShotLine("later.png") + leave +
            "\nwait 3000\n" + game.ShotLine("left.png") + "focus gained\nwait 3000\n" +
            game.ShotLine("back.png") +
            // The pause button resumes, as after a key press.
            "tap 283 18\nwait 1000\n" + game.ShotLine("resumed.png");
        const ProgramResult run = game.Play(script);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto running = game.Shot("running.png");
        const auto later = game.Shot("later.png");
        const auto left = game.Shot("left.png");
        const auto back = game.Shot("back.png");
        const auto resumed = game.Shot("resumed.png");
        // kWholeScreen and the other areas reach as far as x = 319, so the picture's width is
        // settled before pixels are compared.
        ASSERT_EQ(resumed->GetWidth(), 320);

        // Shows that one second is enough to change the timer's picture. Without this, the equal
        // timers below would prove nothing.
        EXPECT_FALSE(SameArea(*running, *later, kTimer)) << "the level's clock runs";
        EXPECT_TRUE(SameArea(*later, *left, kTimer)) << "the clock stopped when the window went";
        EXPECT_FALSE(SameArea(*later, *left, kField)) << "the cards are hidden";
        EXPECT_FALSE(SameArea(*later, *left, kPauseIcon)) << "the button shows resume";
        EXPECT_TRUE(SameArea(*left, *back, kWholeScreen))
            << "the focus came back and the game is still paused, its clock held";
        EXPECT_TRUE(SameArea(*later, *resumed, kField)) << "resuming shows the same cards";
        EXPECT_TRUE(SameArea(*later, *resumed, kPauseIcon));
        EXPECT_FALSE(SameArea(*later, *resumed, kTimer)) << "and the clock runs on";
    }
}

TEST(FocusPause, ALevelPausedDuringItsStartBannerStartsHeld) {
    CScriptedGame game;
    // The pause falls about 500 ms after the start tap, with the banner still up. "held" is taken
    // 3 s after the pause, when the banner has gone, and "still" 2 s later.
    const ProgramResult run =
        game.Play(kPastIntro + "tap 160 60\nwait 500\n" + game.ShotLine("banner.png") +
                  "focus lost\nwait 200\n" + game.ShotLine("banner-paused.png") + "wait 2800\n" +
                  game.ShotLine("held.png") + "wait 2000\n" + game.ShotLine("still.png") +
                  "focus gained\ntap 283 18\nwait 1000\n" + game.ShotLine("resumed.png") +
                  "wait 1000\n" + game.ShotLine("later.png"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto held = game.Shot("held.png");
    const auto still = game.Shot("still.png");
    const auto resumed = game.Shot("resumed.png");
    const auto later = game.Shot("later.png");
    ASSERT_EQ(later->GetWidth(), 320);
    EXPECT_TRUE(SameArea(*game.Shot("banner.png"), *game.Shot("banner-paused.png"), kBannerWords))
        << "\"Paused\" waits for the banner's end rather than print over its words";
    // Two seconds would show on a running clock, so equal pictures mean that the end of the banner
    // did not set the paused level going.
    EXPECT_TRUE(SameArea(*held, *still, kWholeScreen))
        << "after the banner the clock and the QuickHand bonus stay where they started";
    // The cards were covered in "held", so the field has to differ after the resume tap.
    EXPECT_FALSE(SameArea(*held, *resumed, kField)) << "the cards show once resumed";
    EXPECT_FALSE(SameArea(*resumed, *later, kTimer)) << "and the clock runs";
}

}  // namespace
