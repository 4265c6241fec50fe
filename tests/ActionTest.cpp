/*
 * Drives the timed actions by hand and checks what they do to their sprites. No clock runs: a test
 * starts an action at a fixed tick and passes later absolute ticks to Advance, so the expected
 * values follow from the elapsed time alone. Sprites used without a scene get a reference of the
 * test's own, which keeps them readable until the matching Release. In the burst and score tests
 * the sprites and actions are handed to a scene, and its counts show what has joined or left.
 */
#include <gtest/gtest.h>

#include "FontFixture.h"
#include "engine/CardSprite.h"
#include "engine/ImageSprite.h"
#include "engine/NumberImageSprite.h"
#include "engine/NumberSprite.h"
#include "engine/Scene.h"
#include "engine/actions/BurstAction.h"
#include "engine/actions/CountdownAction.h"
#include "engine/actions/FadeAction.h"
#include "engine/actions/FrameAction.h"
#include "engine/actions/ScoreAdderAction.h"
#include "engine/actions/TimerAction.h"
#include "platform/gapi/GapiSurface.h"
#include "rules/Random.h"

namespace {

constexpr std::int32_t t = 100000;  // every action here starts at this tick

TEST(CountdownAction, QuickHandReadsInHalfSecondSteps) {
    auto* numberSprite = new CNumberSprite(0, 0, 0, 1, true, false, 0);
    numberSprite->AddRef();
    CNumberSprite& number = *numberSprite;
    // From 1000 to 0 in 10 steps over 5000 ms, a step is 500 ms and 100 points. At 499 ms no step
    // is complete; at 4999 ms nine are, which leaves 100.
    CCountdownAction countdown(numberSprite, 5000, 1000, 0, 10);
    countdown.Start(t);
    EXPECT_EQ(number.GetValue(), 1000);
    struct Case {
        std::int32_t at;
        int value;
    };
    for (const Case& c : {Case{t + 499, 1000}, Case{t + 500, 900}, Case{t + 4999, 100},
                          Case{t + 5000, 0}, Case{t + 60000, 0}}) {
        countdown.Advance(c.at);
        EXPECT_EQ(number.GetValue(), c.value) << c.at - t;
    }
    // Reaching zero does not finish the countdown; it stays at 0 until Start sets it going again.
    EXPECT_FALSE(countdown.IsFinished());
    countdown.Start(t + 70000);  // restarted after a combination
    EXPECT_EQ(number.GetValue(), 1000);
    numberSprite->Release();
}

class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        mugs_.CreateSurface(1, 260, 50);  // thirteen frames of 20 by 25, masks below
        mug_ = new CImageSprite(0, 0, 1, &mugs_, 0, 0, 20, 25, true, false, true);
        number_ = new CNumberSprite(0, 0, 0, 1, true, false, 0);
        mug_->AddRef();
        number_->AddRef();
    }
    // The timers are local to the test bodies, so they are gone before these references are
    // dropped.
    void TearDown() override {
        mug_->Release();
        number_->Release();
    }
    int MugFrame() const { return mug_->SourceX() / 20; }
    CGapiSurface mugs_;
    CImageSprite* mug_ = nullptr;
    CNumberSprite* number_ = nullptr;
    CScene scene_{2};
};

TEST_F(TimerTest, FourMinutesDrainTheMugAFrameEveryTwentySeconds) {
    CTimerAction timer(&scene_, mug_, number_, 240000);
    EXPECT_EQ(number_->GetValue(), 2400);
    timer.Start(t);
    struct Case {
        std::int32_t at;
        int value, frame;
        bool finished;
    };
    // The number shows the remaining tenths of a second, cut down: after 1 ms, 239999 / 100 gives
    // 2399. The frame is the elapsed time over 20000, so one millisecond before the end the number
    // is already 0 but the mug is at frame 11; the thirteenth frame, 12, comes only with the
    // finish.
    for (const Case& c : {Case{t + 1, 2399, 0, false}, Case{t + 19999, 2200, 0, false},
                          Case{t + 20000, 2200, 1, false}, Case{t + 239999, 0, 11, false},
                          Case{t + 240000, 0, 12, true}}) {
        SCOPED_TRACE(c.at - t);
        timer.Advance(c.at);
        EXPECT_EQ(number_->GetValue(), c.value);
        EXPECT_EQ(MugFrame(), c.frame);
        EXPECT_EQ(timer.IsFinished(), c.finished);
    }
}

TEST_F(TimerTest, APauseOfTenSecondsAddsTenSeconds) {
    CTimerAction timer(&scene_, mug_, number_, 240000);
    timer.Start(t);
    timer.Advance(t + 100000);
    timer.Pause(t + 100000);
    timer.Advance(t + 105000);
    EXPECT_EQ(number_->GetValue(), 1400) << "frozen while paused";
    timer.Resume(t + 110000);
    // The pause lasted from 100000 to 110000, so the end moves from 240000 to 250000. Here one
    // millisecond is left, which shows as 0 tenths although the timer still runs.
    timer.Advance(t + 249999);
    EXPECT_FALSE(timer.IsFinished());
    EXPECT_EQ(number_->GetValue(), 0);
    timer.Advance(t + 250000);
    EXPECT_TRUE(timer.IsFinished());
}

TEST(FrameAction, SixFramesInThreeHundredMilliseconds) {
    CGapiSurface strip;
    strip.CreateSurface(1, 306, 138);  // the froth: six 51 by 69 frames, masks below
    auto* froth = new CImageSprite(0, 0, 1, &strip, 0, 0, 51, 69, true, false, true);
    froth->AddRef();
    {
        CFrameAction looping(froth, 300, true, kFramesSideBySide, false);
        EXPECT_EQ(looping.FrameCount(), 6);
        looping.Start(t);
        for (int k = 0; k < 6; ++k) {
            // A frame lasts 300 / 6 = 50 ms; both the first and the last millisecond of its slice
            // must show it.
            looping.Advance(t + 50 * k);
            EXPECT_EQ(froth->SourceX(), 51 * k) << k;
            looping.Advance(t + 50 * k + 49);
            EXPECT_EQ(froth->SourceX(), 51 * k) << k;
        }
        looping.Advance(t + 300);
        EXPECT_EQ(froth->SourceX(), 0);
        EXPECT_FALSE(looping.IsFinished());
    }
    {
        // Late updates skip the last frame's slice: the one-shot wraps and goes on.
        CFrameAction once(froth, 300, false, kFramesSideBySide, false);
        once.Start(t);
        once.Advance(t + 10);
        once.Advance(t + 240);
        EXPECT_EQ(froth->SourceX(), 51 * 4);
        // Frame 5 was due from 250 to 299 ms, and no update fell there. At 320 the action is 20 ms
        // into a second pass and shows frame 0; at 560 it is 260 ms into that pass, reaches frame
        // 5 and only then finishes.
        once.Advance(t + 320);
        EXPECT_EQ(froth->SourceX(), 0);
        EXPECT_FALSE(once.IsFinished());
        once.Advance(t + 560);
        EXPECT_EQ(froth->SourceX(), 51 * 5);
        EXPECT_TRUE(once.IsFinished());
    }
    froth->Release();
}

TEST(FadeAction, RepetitionsZeroNeverEndsAndOneEndsOnTheTarget) {
    CGapiSurface picture;
    picture.CreateSurface(1, 4, 4);
    auto* logo = new CImageSprite(0, 0, 1, &picture, 0, 0, -1, -1, true, false, false);
    logo->AddRef();
    {
        CFadeAction in(logo, 0, 255, 1000, 1, false);
        in.Start(t);
        EXPECT_EQ(logo->Opacity(), 0);
        in.Advance(t + 500);
        EXPECT_EQ(logo->Opacity(), 127);
        in.Advance(t + 1000);
        EXPECT_TRUE(in.IsFinished());
        EXPECT_EQ(logo->Opacity(), 255);
    }
    {
        CFadeAction pulse(logo, 255, 0, 1000, 0, false);
        pulse.Start(t);
        for (int i = 1; i <= 10; ++i)
            pulse.Advance(t + 1000 * i);
        EXPECT_FALSE(pulse.IsFinished());
        // A quarter of the way through a cycle: 255 - 63.75 = 191.25, cut to 191.
        pulse.Advance(t + 10250);
        EXPECT_EQ(logo->Opacity(), 191);
    }
    logo->Release();
}

TEST(BurstAction, PiecesScatterWithinTheSpread) {
    CGapiSurface sheet;
    sheet.CreateSurface(1, 481, 648);
    CScene scene(2);
    auto* card = new CCardSprite(1, 3, 60, 70, 25, &sheet, 37, 54, true, false, true, 5);
    scene.AddSprite(card);
    // The seed must be set before the burst is constructed, because the pieces draw their offsets
    // there and not in Start.
    SeedRandom(1000000000);
    CBurstAction* burst = new CBurstAction(&scene, card, 4, 4, 40, 1000, true, 0, 0, NextRandom);
    scene.AddAction(burst);
    // Stops the test here on a wrong count, since Pieces()[0] is read further down.
    ASSERT_EQ(burst->Pieces().size(), 16u);
    EXPECT_EQ(scene.Sprites().Count(), 17);
    for (const auto& p : burst->Pieces()) {
        EXPECT_GE(p.targetX - p.homeX, -40);
        EXPECT_LE(p.targetX - p.homeX, 39);
        EXPECT_GE(p.targetY - p.homeY, -40);
        EXPECT_LE(p.targetY - p.homeY, 39);
        EXPECT_EQ(p.sprite->Width(), 9);
        EXPECT_EQ(p.sprite->Height(), 13);
    }
    // The first piece's offsets are the first two draws of that seed.
    EXPECT_EQ(burst->Pieces()[0].targetX - 60, static_cast<int>(2010066381u % 80) - 40);
    // 308138497 % 80 is 17, so targetY is 70 + 17 - 40 = 47. The horizontal draw leaves 61, so
    // targetX is 60 + 61 - 40 = 81.
    EXPECT_EQ(burst->Pieces()[0].targetY - 70, static_cast<int>(308138497u % 80) - 40);
    burst->Start(t);
    EXPECT_FALSE(card->IsVisible());
    burst->Advance(t + 500);
    const auto& p = burst->Pieces()[0];
    // The offset is homeX - targetX, so the piece moves to the opposite side of its home: halfway,
    // 60 - 21 / 2 = 49.5, cut to 49.
    EXPECT_EQ(p.sprite->Left(),
              static_cast<int>(static_cast<float>(p.homeX) +
                               static_cast<float>(p.homeX - p.targetX) / 1000.0f * 500.0f));
    EXPECT_EQ(p.sprite->Opacity(), 128);
    burst->Advance(t + 1000);
    EXPECT_TRUE(burst->IsFinished());
    scene.RemoveAction(burst);
    EXPECT_EQ(scene.Sprites().Count(), 1) << "the pieces leave with the burst";
}

// A score of 100 with its collector running on a scene.
class ScoreAdderTest : public testing::Test {
protected:
    void SetUp() override {
        MakeFixtureFont(font_);
        font_.CreateFont(0, nullptr);
        score_ = new CNumberSprite(100, 280, 217, 100, true, false, 0);
        // Added first, the score is sprite 0 and the adder action 0; a launched flight and its
        // label then take index 1, which the landing test relies on.
        scene_.AddSprite(score_);
        adder_ = new CScoreAdderAction(&scene_, score_);
        scene_.AddAction(adder_);
        adder_->Start(t);
    }
    CNumberImageSprite* Label(int value) {
        return new CNumberImageSprite(value, &font_, 0, 0, 200, true, false, false, 0);
    }
    CGapiBitmapFont font_;
    CScene scene_{2};
    CNumberSprite* score_ = nullptr;
    CScoreAdderAction* adder_ = nullptr;
};

TEST_F(ScoreAdderTest, AFlightUnderWayCountsWhenTheAdderStops) {
    adder_->LaunchFlight(Label(50), {10, 10}, nullptr, 800);
    EXPECT_EQ(adder_->FlightsUnderWay(), 1);
    EXPECT_EQ(scene_.Sprites().Count(), 2);
    // Stop credits the 50 at once, though the flight never landed; the label stays in the scene
    // until the actions run again.
    adder_->Stop();
    EXPECT_EQ(score_->GetValue(), 150);
    EXPECT_EQ(adder_->FlightsUnderWay(), 0);
    scene_.RunActions(false);
    EXPECT_EQ(scene_.Sprites().Count(), 1) << "the label leaves once both let go";
}

TEST_F(ScoreAdderTest, ALandedFlightAddsItsValue) {
    const FlightPoint to{200, 200};
    adder_->LaunchFlight(Label(30), {0, 0}, &to, 800);
    CAction* flight = scene_.Actions()[1].Get();
    flight->Start(t);
    flight->Advance(t + 400);
    EXPECT_EQ(scene_.Sprites()[1]->Left(), 100);
    flight->Advance(t + 800);
    // The flight is advanced by hand, so the adder needs an update of its own after the landing to
    // collect the 30.
    adder_->Advance(t + 801);
    EXPECT_EQ(score_->GetValue(), 130);
}

}  // namespace
