#include "screens/MenuScene.h"

#include "app/Resources.h"
#include "engine/RectSprite.h"
#include "engine/TextSprite.h"

namespace {

constexpr int kEntryTag = 100;
constexpr int kExit = -1;

struct Entry {
    int top;
    int target;
};

const Entry kEntries[] = {
    {52, kGameScreen},     {69, kHallOfFameScreen},  {86, kHelpScreen},
    {103, kOptionsScreen}, {120, kTournamentScreen}, {154, kExit},
};

}  // namespace

void CMenuScene::Enter() {
    AddPicture(301, 0, 0, 0);
    AddText(CStr("v" FROTHEX_VERSION), 313, 10, 10, kAnchorEnd, kAnchorCentre);
    for (int i = 0; i < 6; ++i)
        AddBox(73, kEntries[i].top, 175, 17, 10000, RGB(0, 0, 0), 0, 0, false, kEntryTag + i, true);
}

void CMenuScene::Leave() {
    RemoveAdded();
    ReleaseSurface(301);
}

void CMenuScene::OnSpriteTapped(CSprite* sprite, int, int) {
    const int entry = sprite->Tag() - kEntryTag;
    if (entry < 0 || entry >= 6) return;
    PlayEffect(gShared.buttonClick);
    if (kEntries[entry].target == kExit) {
        Close();  // no successor: the program ends once the menu is left
    } else {
        RequestScene(kEntries[entry].target);
    }
}
