/*
 * Makes one object of each of the eight screen classes and hands it straight to RegisterScene,
 * keeping no pointer here; the order of the calls is the order of registration.
 */
#include "screens/Screens.h"

#include "game/GameScene.h"
#include "screens/HallOfFameScene.h"
#include "screens/HelpScene.h"
#include "screens/IntroScene.h"
#include "screens/MenuScene.h"
#include "screens/NameEntryScene.h"
#include "screens/OptionsScene.h"
#include "screens/TournamentsScene.h"

void RegisterGameScreens() {
    RegisterScene(new CGameScene());
    RegisterScene(new CHelpScene());
    RegisterScene(new CHallOfFameScene());
    RegisterScene(new CIntroScene());
    RegisterScene(new CMenuScene());
    RegisterScene(new CNameEntryScene());
    RegisterScene(new COptionsScene());
    RegisterScene(new CTournamentsScene());
}
