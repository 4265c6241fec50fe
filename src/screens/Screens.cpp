#include "screens/Screens.h"

#include "game/GameScene.h"
#include "screens/HallOfFameScene.h"
#include "screens/HelpScene.h"
#include "screens/IntroScene.h"
#include "screens/MenuScene.h"
#include "screens/OptionsScene.h"

void RegisterGameScreens() {
    // The name entry (100) and the tournament chooser (9) join when they exist; until then
    // choosing the chooser ends the program, as any unknown screen does.
    RegisterScene(new CGameScene());
    RegisterScene(new CHelpScene());
    RegisterScene(new CHallOfFameScene());
    RegisterScene(new CIntroScene());
    RegisterScene(new CMenuScene());
    RegisterScene(new COptionsScene());
}
