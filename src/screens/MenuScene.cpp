#include "screens/MenuScene.h"

#include "app/Resources.h"
#include "engine/RectSprite.h"
#include "engine/TextSprite.h"
#include "online/RegStore.h"

namespace {

constexpr int kEntryTag = 100;
constexpr COLORREF kNoticeFill = RGB(120, 16, 20);
constexpr COLORREF kNoticeBorder = RGB(255, 211, 0);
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
    AddText(CStr("v3.0"), 313, 10, 10, kAnchorEnd, kAnchorCentre);
    for (int i = 0; i < 6; ++i)
        AddBox(73, kEntries[i].top, 175, 17, 10000, RGB(0, 0, 0), 0, 0, false, kEntryTag + i, true);
    if (!shownOnce_ && !CRegStore::CanWrite()) {
        notice_.Add(
            AddBox(4, 212, 312, 26, 10050, kNoticeFill, 255, kNoticeBorder, true, 0, false));
        const char* lines[] = {"The settings file cannot be written:",
                               "results will not be saved."};
        for (int i = 0; i < 2; ++i) {
            CTextSprite* line =
                AddText(CStr(lines[i]), 160, 219 + 12 * i, 10051, kAnchorCentre, kAnchorCentre);
            line->SetFont(gShared.smallFont);
            notice_.Add(line);
        }
    }
    shownOnce_ = true;
}

void CMenuScene::HideNotice() {
    for (CSprite* sprite : notice_)
        sprite->SetVisible(false);
    notice_.Clear();
}

void CMenuScene::OnStylusDown(int, int) {
    HideNotice();
}

void CMenuScene::Leave() {
    HideNotice();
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
