// The game screen on its own, with the program's real resources and the virtual clock.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "app/Resources.h"
#include "engine/NumberSprite.h"
#include "game/CardField.h"
#include "game/GameScene.h"
#include "online/Settings.h"
#include "platform/os/Clock.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ResourceModule.h"
#include "screens/Screen.h"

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

class GameSceneTest : public testing::Test {
protected:
    void SetUp() override {
        CClock::UseVirtualTime(1100000000);
        SetModuleInstance(&CResourceModule::Program());
        ASSERT_TRUE(CRegistry::Instance().Open(dir_.Path() + "/registry.sqlite3"));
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
        CRegistry::Instance().Close();
        gShared = SharedAssets();
    }
    // The number sprite whose anchor point is there, as the screen shows it.
    int NumberAt(int x, int y) {
        for (CSprite* s : game_->Sprites())
            if (s->AnchorX() == x && s->AnchorY() == y)
                if (auto* n = dynamic_cast<CNumberSprite*>(s)) return n->GetValue();
        return -1;
    }
    int TimerTenths() { return NumberAt(27, 11); }
    int Score() { return NumberAt(313, 217); }
    void PressKeyInTheNextWait() {
        auto* key = new CKeyPress(game_);
        game_->AddAction(key);
        key->StartNow();
    }
    TempDir dir_;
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
        for (CSprite* s : game_->Sprites())
            if (s->Left() == 27 && s->Top() == 11)
                tenths = static_cast<CNumberSprite*>(s)->GetValue();
        EXPECT_EQ(tenths, expected[level - 1]);
        game_->EndLevel(true);
    }
}

// A key in a banner or a bonus, when no clock runs, leaves those waits alone (the bonus still
// lands in the score) and pauses the next level as soon as its clock starts.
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
    const int fixedBonus = 10000 + 1000 * game_->Field()->CardCount(CCardField::kDeck);
    PressKeyInTheNextWait();
    game_->AwardLevelBonus();  // the key comes in the bonus
    EXPECT_FALSE(game_->IsPaused());
    CClock::Sleep(1000);
    game_->RunActions(true);  // the last flight arrives
    game_->RunActions(true);  // and the score collects it
    EXPECT_GE(Score(), score + fixedBonus + timeBonus - 40) << "the bonus landed";
    EXPECT_LE(Score(), score + fixedBonus + timeBonus);
    game_->EndLevel(true);
    game_->StartLevel();
    EXPECT_EQ(game_->Level(), 2);
    EXPECT_TRUE(game_->IsPaused());
    const int level2 = TimerTenths();
    CClock::Sleep(5000);
    game_->RunActions(true);
    EXPECT_EQ(TimerTenths(), level2);
}

}  // namespace
