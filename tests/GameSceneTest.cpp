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

}  // namespace
