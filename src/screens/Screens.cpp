#include "screens/Screens.h"

#include "game/GameScene.h"
#include "screens/HallOfFameScene.h"
#include "screens/HelpScene.h"
#include "screens/IntroScene.h"
#include "screens/MenuScene.h"
#include "screens/NameEntryScene.h"
#include "screens/OptionsScene.h"

void RegisterGameScreens() {
    // The tournament chooser (9) joins when it exists; until then choosing it ends the
    // program, as any unknown screen does.
    RegisterScene(new CGameScene());
    RegisterScene(new CHelpScene());
    RegisterScene(new CHallOfFameScene());
    RegisterScene(new CIntroScene());
    RegisterScene(new CMenuScene());
    RegisterScene(new CNameEntryScene());
    RegisterScene(new COptionsScene());
}
