/*
 * Builds the menu from one picture with tap areas laid over its entries, and turns a tapped area's
 * tag back into an index into kEntries to find the screen to request. Enter also stacks notices
 * about the settings store, each broken into lines by WrapText and boxed by AddNotice. Their
 * sprites are listed in notice_ too, so a press can hide them while the rest of the menu stays.
 */
#include "screens/MenuScene.h"

#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/TextSprite.h"
#include "game/Layers.h"
#include "platform/resources/ResourceIds.h"
#include "stores/RegStore.h"

#include <string>
#include <vector>

namespace {

constexpr int kEntryTag = 100;
constexpr COLORREF kNoticeFill = RGB(120, 16, 20);
constexpr COLORREF kNoticeBorder = RGB(255, 211, 0);
// Stands in the target column for the entry that closes the program instead of opening a screen.
constexpr int kExit = -1;
constexpr int kNoticeTextWidth = 300;

// The text in lines no wider than width: broken at each newline, at spaces, and in a word too
// long for a line (a file's path) after one of its slashes.
std::vector<CStr> WrapText(const std::string& text, const CGapiBitmapFont* font, int width) {
    auto fits = [&](const std::string& line) {
        return CTextSprite::MeasureText(CStr::FromUtf8(line), font) <= width;
    };
    std::vector<CStr> lines;
    std::string line;
    bool open = false;  // a line has been started
    // Puts a piece on the current line if it fits, else closes that line and starts another with
    // it. The open flag tells whether there is a line to close, so an empty line counts as one
    // too.
    auto add = [&](const std::string& piece, bool glued) {
        const std::string joined = line + (glued ? "" : " ") + piece;
        if (open && fits(joined)) {
            line = joined;
        } else {
            if (open) lines.push_back(CStr::FromUtf8(line));
            line = piece;
            open = true;
        }
    };
    std::size_t at = 0;
    // Runs once more when at equals the size, so an empty text gives one empty line and a text
    // ending in a newline gets an empty last line.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        bool glued = false;
        for (;;) {
            // Backs up to the longest beginning that fits and ends in a slash. Searching from
            // slash - 2 steps over the slash that ends the current try: "a/bc/d" is tried whole,
            // then as "a/bc/", then as "a/".
            std::size_t slash = word.size();
            while (!fits(word.substr(0, slash))) {
                const std::size_t before =
                    slash > 1 ? word.rfind('/', slash - 2) : std::string::npos;
                if (before == std::string::npos) break;
                slash = before + 1;
            }
            if (slash == word.size() || !fits(word.substr(0, slash))) break;  // whole, or shown cut
            add(word.substr(0, slash), glued);
            word = word.substr(slash);
            glued = true;
        }
        add(word, glued);
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(CStr::FromUtf8(line));
            line.clear();
            open = false;
        }
        at = end + 1;
    }
    if (open) lines.push_back(CStr::FromUtf8(line));
    return lines;
}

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
    AddPicture(kGifMainMenu, 0, 0, kLayerBackdrop);
    AddText(CStr("v" FROTHEX_VERSION), 313, 10, kLayerPage, kAnchorEnd, kAnchorCentre);
    for (int i = 0; i < 6; ++i)
        AddTapArea(73, kEntries[i].top, 175, 17, kLayerOverlay, kEntryTag + i);
    // Notices stack upwards from the screen's foot.
    int bottom = 238;
    const auto tell = [&](const std::string& text) { bottom = AddNotice(text, bottom) - 2; };
    if (!shownOnce_) {
        if (!CRegStore::CanWrite())
            tell("The settings file cannot be written:\nresults will not be saved.");
        const CStr keptAs = CRegStore::DamagedFileKeptAs();
        if (!keptAs.IsEmpty())
            tell("Settings were damaged and have been reset; the old file is kept as " +
                 keptAs.ToUtf8());
    }
    shownOnce_ = true;
    if (!toldNotKept_ && !CRegStore::KeepsWrites()) {
        tell("The browser's storage takes no more (no room?):\nresults will not be saved.");
        toldNotKept_ = true;
    }
}

int CMenuScene::AddNotice(const std::string& text, int bottom) {
    const std::vector<CStr> lines = WrapText(text, gShared.smallFont, kNoticeTextWidth);
    const int count = static_cast<int>(lines.size());
    // Two lines above a bottom of 238 give a top of 212, with the text centred on 219 and 231;
    // Enter then ends the next notice at 210.
    const int top = bottom - 12 * count - 2;
    CRectSprite* box =
        AddBox(4, top, 312, bottom - top, kLayerNotice, Edged(kNoticeFill, 255, kNoticeBorder));
    box->SetTappable(false);  // a tap goes through the notice to the menu under it
    notice_.Add(box);
    for (int i = 0; i < count; ++i) {
        CTextSprite* line = AddText(lines[i], 160, top + 7 + 12 * i, kLayerNotice + 1,
                                    kAnchorCentre, kAnchorCentre);
        line->SetFont(gShared.smallFont);
        notice_.Add(line);
    }
    return top;
}

// Only hides the sprites; RemoveAdded takes them away in Leave. Clearing the list keeps it from
// pointing at removed sprites.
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
    ReleaseSurface(kGifMainMenu);
}

void CMenuScene::OnSpriteTapped(CSprite* sprite, int, int) {
    const int entry = sprite->Tag() - kEntryTag;
    // Tags 100 to 105 are entries 0 to 5; a sprite with another tag is ignored.
    if (entry < 0 || entry >= 6) return;
    PlayEffect(gShared.buttonClick);
    if (kEntries[entry].target == kExit) {
        Close();  // no successor: the program ends once the menu is left
    } else {
        RequestScene(kEntries[entry].target);
    }
}
