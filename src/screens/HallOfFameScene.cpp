/*
 * Draws the current tournament's table as text, number and box sprites, and turns taps on its
 * buttons into scene requests. Build loads the tournament list and table from the store and lays
 * out the whole page, TearDown takes it away again, and ClearTable empties the local table between
 * the two so that the page is redrawn. What happened before the screen opened arrives in globals
 * such as gLastPlace and gResultLost, which Build only reads.
 */
#include "screens/HallOfFameScene.h"

#include "engine/ImageSprite.h"
#include "engine/NumberImageSprite.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/TextImageSprite.h"
#include "game/Layers.h"
#include "platform/resources/ResourceIds.h"
#include "stores/Results.h"
#include "stores/Settings.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

constexpr int kMenuTag = 401;
constexpr int kPlayTag = 402;
constexpr int kClearTag = 403;
constexpr int kBackTag = 404;
constexpr int kShownRows = 6;
constexpr COLORREF kPanelFill = RGB(255, 211, 0);
constexpr COLORREF kPanelBorder = RGB(249, 170, 1);
constexpr COLORREF kLostFill = RGB(120, 16, 20);

}  // namespace

// The vertical anchor is fixed to the centre, so y is the middle of the line; horizontal decides
// which part of the text x stands for.
void CHallOfFameScene::AddRowText(const CStr& text, int x, int y, int horizontal) {
    auto* sprite =
        new CTextImageSprite(text, gShared.mainFont, x, y, kLayerRowText, true, false, false, -1);
    sprite->SetAnchor(horizontal, kAnchorCentre);
    Add(sprite);
    SetColorKeyFromPixel(sprite, 0, 0);
}

// Anchored at its end, so x is the right edge and numbers of different lengths line up in a
// column.
void CHallOfFameScene::AddRowNumber(int value, int x, int y) {
    auto* sprite = new CNumberImageSprite(value, gShared.mainFont, x, y, kLayerRowText, true, false,
                                          false, -1);
    sprite->SetAnchor(kAnchorEnd, kAnchorCentre);
    Add(sprite);
    SetColorKeyFromPixel(sprite, 0, 0);
}

// With result set, a fixed label takes the place of the rank and name, and place goes unused;
// otherwise place counts from 0 and is shown plus one.
void CHallOfFameScene::AddRow(const CScoreEntry& row, const CTournament& t, int place, int y,
                              bool result) {
    if (result) {
        AddRowText(CStr(".."), 22, y, kAnchorEnd);
        AddRowText(CStr("Your  Score  :"), 32, y, kAnchorStart);
    } else {
        AddRowNumber(place + 1, 22, y);
        // The name ends a few pixels before its score begins.
        const int scoreLeft = 220 - TextWidth(CStr(static_cast<int>(row.score)));
        // The name starts at 32, so a score 50 pixels wide leaves it 220 - 50 - 4 - 32 = 134
        // pixels.
        AddRowText(FitText(CStr(), row.playerName, CStr(), scoreLeft - 4 - 32), 32, y,
                   kAnchorStart);
    }
    AddRowNumber(static_cast<int>(row.score), 220, y);
    // The player's result that the server refused as too late stays, marked.
    const bool notCounted = t.resultExpired && row.playerName == t.player;
    // The refusal is tested first and so hides the date. A scoreDate of 0 shows dots; others count
    // seconds from the tournament's start, hence the sum, made in 64 bits.
    AddRowText(notCounted ? CStr("not counted")
               : row.scoreDate == 0
                   ? CStr("...")
                   : FormatDateTime(static_cast<std::int64_t>(row.scoreDate) + t.start),
               225, y, kAnchorStart);
}

void CHallOfFameScene::Enter() {
    Build();
}

void CHallOfFameScene::Build() {
    AddFurniture(kMenuTag, kPlayTag, 0);
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    const CTournament* t = CurrentTournament(list);
    CTournamentTable table;
    table.Load(*t);
    // Id 0 stands for the local tournament, the only one that gets a Clear button.
    const bool local = gSettings.currentTournamentId == 0;

    if (gCameFromChooser) {
        SetColorKeyFromPixel(AddPicture(kGifBackArrow, 4, 58, kLayerPage), 0, 0);
        AddTapArea(4, 58, 50, 15, kLayerPageTap, kBackTag);
        AddText(CStr("Back"), 22, 59, kLayerPage, kAnchorStart, kAnchorStart);
    }
    if (local) {
        AddBox(275, 85, 40, 17, kLayerButton, Edged(RGB(250, 30, 1), 100, RGB(250, 190, 80)),
               kClearTag);
        AddText(CStr("Clear"), 282, 87, kLayerButtonText, kAnchorStart, kAnchorStart);
    }
    AddRowText(local ? CStr("Tournament: Local till ...")
                     : FitTournamentLine(CStr("Tournament: "), *t, 313 - 10),
               10, 95, kAnchorStart);
    AddBox(5, 85, 310, 17, kLayerRows, Edged(kPanelFill, 100, kPanelBorder));

    int highlighted = -1;
    for (int i = 0; i < std::min(table.Count(), kShownRows); ++i) {
        // Rows are 18 apart and their boxes 17 high: the sixth starts at 197 and ends at 214, just
        // above the bottom line's box at 218.
        const int y = 107 + 18 * i;
        AddRow(*table.EntryAt(i), *t, i, y + 10, false);
        // Only the player's first row is marked, even when the name fills several.
        if (highlighted < 0 && table.EntryAt(i)->playerName == t->player) {
            AddBox(5, y, 310, 17, kLayerRows, Filled(RGB(0, 163, 15), 190));
            highlighted = i;
        }
    }
    // A last place of 7 is beyond the six rows, so the highlighted row is used instead; with no
    // such row either, bottom is -1.
    const int bottom = gLastPlace >= 0 && gLastPlace < kShownRows ? gLastPlace : highlighted;
    if (gResultLost || gNameLost) {
        // In place of the last result, which the store did not take, or of its row, which the
        // table shows under its old name.
        AddRowText(CStr(gResultLost ? "Your  result  could  not  be  saved!"
                                    : "Your  name  could  not  be  saved!"),
                   160, 228, kAnchorCentre);
        AddBox(5, 218, 310, 17, kLayerRows, Edged(kLostFill, 255, kPanelBorder));
    } else {
        if (const CScoreEntry* row = table.EntryAt(bottom)) AddRow(*row, *t, bottom, 228, true);
        AddBox(5, 218, 310, 17, kLayerRows, Edged(kPanelFill, 100, kPanelBorder));
    }
}

void CHallOfFameScene::TearDown() {
    RemoveAdded();
    ReleaseFurniture();
    ReleaseSurface(kGifBackArrow);
}

void CHallOfFameScene::ClearTable() {
    {
        // The block ends the life of this list and table before Build loads its own copies.
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        if (const CTournament* t = list.Find(gSettings.currentTournamentId)) {
            CTournamentTable table;
            table.Load(*t);
            table.Clear();
        }
    }
    // The remembered place belonged to the table as it was before clearing.
    gLastPlace = -1;
    gNameEntryDue = false;
    TearDown();
    Wait(10, WaitOptions().StopOnTap());
    Build();
}

void CHallOfFameScene::OnSpriteTapped(CSprite* sprite, int, int) {
    PlayEffect(gShared.buttonClick);
    switch (sprite->Tag()) {
        case kMenuTag:
            RequestScene(kMenuScreen);
            break;
        case kPlayTag:
            RequestScene(kGameScreen);
            break;
        case kClearTag:
            if (gSettings.currentTournamentId == 0) ClearTable();
            break;
        case kBackTag:
            RequestScene(kTournamentScreen);
            break;
        default:
            break;
    }
}

// The flags are reset here and not in Build or TearDown, because ClearTable runs both while the
// screen stays open and the Back button must survive that.
void CHallOfFameScene::Leave() {
    gCameFromChooser = false;
    gResultLost = false;  // told once
    gNameLost = false;
    TearDown();
}
