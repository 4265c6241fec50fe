/*
 * Lets the player rename one row of a loaded tournament table. Enter loads the list and the table,
 * points row_ at the entry for gLastPlace and starts the keyboard's field with the name that row
 * has. OK and leaving the screen both go through Commit, which stores the name and then frees the
 * lot. A non-null row_ means a name is still to be stored, and the callers of Commit test it
 * first.
 */
#include "screens/NameEntryScene.h"

#include "engine/EditField.h"
#include "engine/RectSprite.h"
#include "engine/TextSprite.h"
#include "game/Layers.h"
#include "platform/registry/RegTransaction.h"
#include "platform/resources/ResourceIds.h"
#include "screens/OnScreenKeyboard.h"
#include "stores/RegStore.h"
#include "stores/Results.h"
#include "stores/Settings.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

constexpr int kOkTag = 333;
constexpr int kMaxName = 15;

}  // namespace

CNameEntryScene::CNameEntryScene() : CScreen(kNameEntryScreen) {}

// Defined here, where the types held by the unique_ptr members are complete.
CNameEntryScene::~CNameEntryScene() = default;

void CNameEntryScene::Enter() {
    list_ = std::make_unique<CTournamentList>();
    list_->Load(TournamentsKeyPath());
    table_ = std::make_unique<CTournamentTable>();
    const CTournament* t = list_->Find(gSettings.currentTournamentId);
    if (!t) t = CurrentTournament(*list_);
    table_->Load(*t);
    // Points into table_, so it is valid only until Commit resets the table.
    row_ = table_->EntryAt(gLastPlace);
    if (!row_) {  // only a shown local result leads here; without one there is nothing to name
        RequestScene(kHallOfFameScreen);
        return;
    }

    AddBox(20, 40, 280, 160, kLayerRowText, Edged(RGB(66, 0, 148), 255, RGB(255, 255, 255)));
    // gLastPlace counts from 0, so 0 is shown as place 1. The row's date counts seconds from the
    // tournament's start, and 0 shows as dots.
    AddText(CStr("You  are  ") + CStr(gLastPlace + 1) + CStr(".  Score  =  ") +
                CStr(static_cast<std::int32_t>(row_->score)) + CStr(".  Time :  ") +
                (row_->scoreDate == 0
                     ? CStr("...")
                     : FormatDate(static_cast<std::int64_t>(row_->scoreDate) + t->start)),
            30, 55, kLayerButton, kAnchorStart, kAnchorStart);
    AddText(CStr("Player :  "), 30, 80, kLayerButton, kAnchorStart, kAnchorStart);
    // Key tags start at 1000, so Press does not take the OK box, tag 333, for a key.
    keyboard_ = std::make_unique<COnScreenKeyboard>(kGifSmallFont, RGB(0, 200, 8), RGB(0, 200, 8),
                                                    120, 1000, 92, 113, kLayerButton);
    keyboard_->SetKeySound(gShared.keyClick);
    field_ = keyboard_->AddField(kGifSmallFont, 85, 79, kLayerButton, 159, 20, row_->playerName,
                                 kMaxName);
    field_->SetBackground(true, RGB(0, 200, 8));
    CEditField::SetFocused(field_);
    AddText(CStr("OK"), 160, 185, kLayerButtonText, kAnchorCentre, kAnchorCentre);
    AddBox(145, 175, 30, 16, kLayerButton, Filled(RGB(255, 255, 255), 180), kOkTag);
}

void CNameEntryScene::OnSpriteTapped(CSprite* sprite, int, int) {
    if (keyboard_) keyboard_->Press(sprite);
    PlayEffect(gShared.buttonClick);
    if (sprite->Tag() == kOkTag) Ok();
}

void CNameEntryScene::OnEnterKey() {
    if (!row_) return;  // OK has been given already
    PlayEffect(gShared.buttonClick);
    Ok();
}

void CNameEntryScene::Leave() {
    if (row_) Commit();  // the window closed with a name typed and no OK given
}

void CNameEntryScene::Ok() {
    if (!row_) return;
    Commit();
    RequestScene(kHallOfFameScreen);
}

void CNameEntryScene::Commit() {
    // Read before the keyboard, which holds the field, is reset below.
    const CStr name = field_->GetText();
    row_->playerName = name;
    {
        // The row's name and the tournament's player change together or not at all.
        CRegTransaction transaction;
        if (CTournament* t = list_->Find(gSettings.currentTournamentId)) {
            t->player = name;
            CRegStore(CRegStore::kCurrentUser, TournamentsKeyPath() + CStr("\\") + CStr(t->id))
                .WriteString(CStr("TOURNAMENT_PLAYER"), name);
        }
        // A failed Save skips the commit, and gNameLost then records that the new name was not
        // stored.
        const bool saved = table_->Save() && transaction.Commit();
        // The result itself is stored already, under the name it had.
        gNameLost = !saved;
    }
    table_->Destroy(false);
    table_.reset();
    list_.reset();
    // Marks the name as dealt with: the Leave that follows OK, or another Enter key, finds null
    // and does nothing.
    row_ = nullptr;
    RemoveAdded();
    keyboard_.reset();
    field_ = nullptr;
}
