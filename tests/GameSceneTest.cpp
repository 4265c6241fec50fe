// The game screen on its own, with the program's real resources and the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "RegistryFixture.h"
#include "TempDir.h"
#include "app/Resources.h"
#include "engine/NumberSprite.h"
#include "game/CardField.h"
#include "game/GameScene.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/os/Clock.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ResourceModule.h"
#include "screens/Screen.h"
#include "stores/Settings.h"

namespace {

// Presses a key at its first step: a player's key during the wait that runs it.
class CKeyPress : public CAction {
public:
    explicit CKeyPress(CScene* scene) : scene_(scene) {}
    void Advance(std::int32_t) override {
        GDKEYLIST keys;
        scene_->OnKeyDown(27, keys);
        SetFinished(true);
    }
    void Stop() override { SetFinished(true); }

private:
    CScene* scene_;
};

class GameSceneTest : public RegistryFixture {
protected:
    GameSceneTest() : RegistryFixture(1100000000) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RegistryFixture::SetUp());
        gShared.mainFont = GetFont(2, u"GIF", 0);
        gShared.largeFont = GetFont(3, u"GIF", 0);
        game_ = new CGameScene();
        RegisterScene(game_);
        ASSERT_TRUE(EnterScene(kGameScreen));
        game_->DoLoad();
        game_->DoEnter();
    }
    void TearDown() override {
        DestroyAllScenes();
        ReleaseAllResources();
        RegistryFixture::TearDown();
        gShared = SharedAssets();
    }
    // The number sprite whose anchor point is there, as the screen shows it.
    int NumberAt(int x, int y) {
        for (const CRefPtr<CSprite>& s : game_->Sprites())
            if (s->AnchorX() == x && s->AnchorY() == y)
                if (auto* n = dynamic_cast<CNumberSprite*>(s.Get())) return n->GetValue();
        return -1;
    }
    int TimerTenths() { return NumberAt(27, 11); }
    int Score() { return NumberAt(313, 217); }
    void PressKeyInTheNextWait() {
        auto* key = new CKeyPress(game_);
        game_->AddAction(key);
        key->StartNow();
    }
    CGameScene* game_ = nullptr;
};

TEST_F(GameSceneTest, AKeyPausesARunningLevelAndDoesNothingOtherwise) {
    GDKEYLIST keys;
    game_->OnKeyDown(27, keys);
    EXPECT_FALSE(game_->IsPaused()) << "no level runs yet";
    game_->StartLevel();
    ASSERT_TRUE(game_->IsPlaying());
    EXPECT_EQ(game_->Level(), 1);
    game_->OnKeyDown(27, keys);
    EXPECT_TRUE(game_->IsPaused());
    EXPECT_FALSE(game_->Field()->PileAt(15)->IsVisible()) << "the cards are hidden";
    game_->OnKeyDown(27, keys);
    EXPECT_TRUE(game_->IsPaused()) << "a second key keeps the pause";
    game_->TogglePause(true);
    EXPECT_FALSE(game_->IsPaused());
    EXPECT_TRUE(game_->Field()->PileAt(15)->IsVisible());
}

TEST_F(GameSceneTest, LevelTimesShrinkByFortySecondsToForty) {
    const int expected[] = {2400, 2000, 1600, 1200, 800, 400, 400};
    for (int level = 1; level <= 7; ++level) {
        SCOPED_TRACE(level);
        game_->ClearLevel();
        game_->StartLevel();
        ASSERT_EQ(game_->Level(), level);
        // The timer number shows the level's time in tenths until the timer first advances.
        int tenths = -1;
        for (const CRefPtr<CSprite>& s : game_->Sprites())
            if (s->Left() == 27 && s->Top() == 11)
                tenths = static_cast<CNumberSprite*>(s.Get())->GetValue();
        EXPECT_EQ(tenths, expected[level - 1]);
        game_->EndLevel(true);
    }
}

// The scene's frames on a primary thread of their own, on the virtual clock held as a script
// holds it: the test looks and acts only while that thread sleeps at the limit, as a key
// handler does while the frame thread waits.
class CHeldFrames {
public:
    explicit CHeldFrames(CScene* scene) : limit_(CClock::NowMicros()) {
        back_.CreateSurface(0, 320, 240);
        CClock::LimitVirtualTime(limit_);
        thread_ = std::thread([this, scene] {
            while (!stop_) {
                std::function<void()> task;
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    task.swap(task_);
                }
                if (task) task();
                scene->Step(back_);
                CClock::Sleep(50);
            }
        });
        EXPECT_TRUE(CClock::WaitForLimit(60000));
    }
    ~CHeldFrames() {
        stop_ = true;
        CClock::UnlimitVirtualTime();
        thread_.join();
    }
    // Lets ms of program time pass; the program then sleeps at the new limit.
    void Pass(int ms) {
        limit_ += static_cast<std::uint64_t>(ms) * 1000;
        CClock::LimitVirtualTime(limit_);
        // Minutes of program time are thousands of frames, which a busy machine may take longer
        // than any fixed wait to draw: only a clock that stood still for a minute short of the
        // limit means the frames never get there.
        std::uint64_t seen = CClock::NowMicros();
        while (!CClock::WaitForLimit(60000)) {
            const std::uint64_t now = CClock::NowMicros();
            ASSERT_NE(now, seen) << "the frames stopped short of the limit";
            seen = now;
        }
    }
    // Runs the task on the frame thread before its next frame.
    void Post(std::function<void()> task) {
        std::lock_guard<std::mutex> guard(lock_);
        task_ = std::move(task);
    }

private:
    CGapiSurface back_;
    std::uint64_t limit_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::function<void()> task_;
    std::thread thread_;
};

class GamePauseTest : public GameSceneTest {
protected:
    const CSprite* At(int x, int y) const {
        for (const CRefPtr<CSprite>& s : game_->Sprites())
            if (s->AnchorX() == x && s->AnchorY() == y) return s.Get();
        return nullptr;
    }
    int Number(int x, int y) const {
        const auto* n = dynamic_cast<const CNumberSprite*>(At(x, y));
        return n ? n->GetValue() : -1;
    }
    int TimerTenths() const { return Number(27, 11); }
    int Score() const { return Number(313, 217); }
    int HiScore() const { return Number(313, 204); }
    int DeckCount() const { return Number(116, 190); }
    bool PausedShown() const { return At(160, 100) && At(160, 100)->IsVisible(); }
    // A level fully paused or fully running, never half of each.
    void ExpectWholly(bool paused) const {
        EXPECT_EQ(game_->IsPaused(), paused);
        EXPECT_EQ(PausedShown(), paused) << "the word Paused";
        EXPECT_EQ(At(116, 190)->IsVisible(), !paused) << "the deck count";
        ASSERT_NE(game_->Field(), nullptr);
        EXPECT_EQ(game_->Field()->PileAt(15)->IsVisible(), !paused) << "the cards";
    }
    GDKEYLIST keys_;
};

TEST_F(GamePauseTest, AKeyDuringTheStartBannerHoldsTheLevelTimeUntilResumed) {
    game_->DoLeave();  // the test's frames start the level
    game_->DoEnter();
    CHeldFrames frames(game_);
    frames.Pass(500);
    ASSERT_TRUE(game_->IsPlaying()) << "the Start Game! banner is up";
    game_->OnKeyDown(27, keys_);
    frames.Pass(3000);
    ExpectWholly(true);
    EXPECT_EQ(TimerTenths(), 2400) << "no time passes while paused";
    frames.Pass(300000);
    EXPECT_TRUE(game_->IsPlaying()) << "a pause longer than the level does not end it";
    EXPECT_EQ(TimerTenths(), 2400);
    game_->TogglePause(true);
    frames.Pass(3000);
    ExpectWholly(false);
    EXPECT_NEAR(TimerTenths(), 2370, 1) << "the time goes on from where it stood";
}

TEST_F(GamePauseTest, AKeyDuringTheLevelBonusPausesTheNextLevelAndLosesNoPoints) {
    game_->DoLeave();
    game_->DoEnter();
    CHeldFrames frames(game_);
    frames.Pass(3000);
    ASSERT_EQ(game_->Level(), 1);
    const int tenths = TimerTenths(), deck = DeckCount();
    ASSERT_GT(deck, 0);
    // What the tap that clears the field does.
    frames.Post([this] {
        game_->AwardLevelBonus();
        game_->EndLevel(true);
    });
    frames.Pass(100);
    game_->OnKeyDown(27, keys_);
    frames.Pass(5000);
    ASSERT_EQ(game_->Level(), 2);
    ExpectWholly(true);
    EXPECT_EQ(TimerTenths(), 2000) << "level 2 has not lost any time";
    game_->TogglePause(true);
    frames.Pass(4000);
    ExpectWholly(false);
    EXPECT_NEAR(TimerTenths(), 1960, 1);
    // The bonus: 10000, ten points a tenth of a second left (a few tenths pass before its
    // flight leaves), 1000 a card in the deck.
    EXPECT_LE(Score(), 10000 + 10 * tenths + 1000 * deck);
    EXPECT_GE(Score(), 10000 + 10 * (tenths - 5) + 1000 * deck);
    EXPECT_EQ(HiScore(), Score());
}

TEST_F(GamePauseTest, TheHiScoreNeverLagsTheScoreAfterAClearedLevel) {
    game_->DoLeave();
    game_->DoEnter();
    CHeldFrames frames(game_);
    frames.Pass(3000);
    frames.Post([this] {
        game_->AwardLevelBonus();
        game_->EndLevel(true);
    });
    for (int i = 0; i < 30; ++i) {  // the bonus flights, then the Next Deal! banner
        frames.Pass(100);
        SCOPED_TRACE(i);
        EXPECT_GE(HiScore(), Score());
    }
    EXPECT_EQ(game_->Level(), 2);
    EXPECT_GT(Score(), 10000);
}

// A key in a banner or a bonus, when no clock runs, holds the level's clock from its start,
// loses none of the bonus and carries the pause into the next level.
TEST_F(GameSceneTest, AKeyOutsidePlayPausesTheLevelThatStartsNext) {
    PressKeyInTheNextWait();
    game_->StartLevel();  // the key comes in the "Start Game!" banner
    ASSERT_TRUE(game_->IsPlaying());
    EXPECT_TRUE(game_->IsPaused());
    EXPECT_FALSE(game_->Field()->PileAt(15)->IsVisible()) << "the cards are hidden";
    const int tenths = TimerTenths();
    CClock::Sleep(5000);
    game_->RunActions(true);
    EXPECT_EQ(TimerTenths(), tenths) << "the level's clock stands";

    game_->TogglePause(true);
    CClock::Sleep(1000);
    game_->RunActions(true);
    ASSERT_LT(TimerTenths(), tenths) << "and runs once resumed";
    // The clock runs on here, untapped: the time bonus is what is left after the first 300 ms.
    const int score = Score(), timeBonus = TimerTenths() * 10;
    const int fixedBonus = 10000 + 1000 * game_->Table().CardCount(CTable::kDeck);
    PressKeyInTheNextWait();
    game_->AwardLevelBonus();  // the key comes in the bonus and pauses its flights
    EXPECT_TRUE(game_->IsPaused());
    game_->EndLevel(true);  // the level's end lands what the pause froze on its way
    EXPECT_GE(Score(), score + fixedBonus + timeBonus - 40) << "the bonus landed";
    EXPECT_LE(Score(), score + fixedBonus + timeBonus);
    game_->StartLevel();
    EXPECT_EQ(game_->Level(), 2);
    EXPECT_TRUE(game_->IsPaused());
    const int level2 = TimerTenths();
    CClock::Sleep(5000);
    game_->RunActions(true);
    EXPECT_EQ(TimerTenths(), level2);
}

}  // namespace
