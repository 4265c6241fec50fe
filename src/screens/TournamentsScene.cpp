/*
 * Draws the tournament chooser from the stored list and runs its login dialog, which starts an
 * online synchronisation. Build makes every chooser sprite from a freshly loaded list, the scroll
 * offset and the current tournament id in the settings; a scroll, a selection or a finished
 * synchronisation changes one of these and then calls Rebuild. Taps arrive in OnSpriteTapped and
 * are told apart by tag. The login lies over the chooser and has its own sprite list, so it can
 * come and go without a rebuild.
 */
#include "screens/TournamentsScene.h"

#include "engine/EditField.h"
#include "engine/ImageSprite.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/TextSprite.h"
#include "game/Layers.h"
#include "platform/resources/ResourceIds.h"
#include "screens/OnScreenKeyboard.h"
#include "stores/RegStore.h"
#include "stores/Results.h"
#include "stores/Settings.h"
#include "stores/TournamentList.h"

namespace {

// A sprite's tag picks its case in OnSpriteTapped, so the actions need distinct values. The
// login's two buttons reuse the Menu and Synchronize tags, and loginShown_ decides which meaning
// applies.
constexpr int kMenuTag = 301;
constexpr int kHofTag = 302;
constexpr int kPlayTag = 303;
constexpr int kUpTag = 304;
constexpr int kDownTag = 305;
constexpr int kSyncTag = 306;
constexpr int kFirstRowTag = 307;
constexpr int kLastRowTag = 315;
constexpr int kListedRows = 8;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kStrip = RGB(255, 211, 0);
constexpr COLORREF kCurrentRow = RGB(0, 163, 15);
constexpr COLORREF kOtherRow = RGB(100, 100, 100);

constexpr COLORREF kLoginGrey = RGB(200, 200, 200);
constexpr COLORREF kLoginBorder = RGB(250, 190, 80);
constexpr int kLoginKeyFont = kGifSmallFont;
constexpr int kLoginFieldFont = kGifMainFont;
constexpr int kLoginMaxLength = 32;

// One button of the bottom row: the box carries the tag and so takes the tap, while the label is
// only drawn over it.
struct Button {
    int boxX;
    int boxWidth;
    const char* label;
    int labelX;
    int tag;
};

const Button kButtons[] = {
    {274, 40, "Play", 284, kPlayTag},
    {230, 40, "Hof", 240, kHofTag},
    {5, 40, "Menu", 10, kMenuTag},
    {65, 80, "Synchronize...", 70, kSyncTag},
};

// The rows' and the footer's texts end inside their box, at x 313.
constexpr int kTextRight = 313;

CStr RowText(int index, const CTournament& t, int width) {
    // The title is the part that gets cut, so number, id and end time stay readable. Index 0 with
    // id 0 and end 0 gives "0. Local  <title>  till  ...".
    return FitText(CStr(index) + CStr(". ") + (t.id == 0 ? CStr("Local") : CStr(t.id)) + CStr("  "),
                   t.title, CStr("  till  ") + (t.end == 0 ? CStr("...") : FormatDateTime(t.end)),
                   width);
}

}  // namespace

// The login screen's Cancel button.
constexpr CancelArea kCancelButton{7, 215, 60, 17};

// Handing out *this this early is fine because the synchronisation's constructor only stores the
// reference.
CTournamentsScene::CTournamentsScene() : CScreen(kTournamentScreen), sync_(*this, kCancelButton) {}

CTournamentsScene::~CTournamentsScene() = default;

void CTournamentsScene::Load() {
    // Enter does not touch the offset, so the list keeps its scroll position between visits until
    // the next Load.
    scrollOffset_ = 0;
}

void CTournamentsScene::Enter() {
    loginShown_ = false;
    Build();
}

void CTournamentsScene::Build() {
    CTournamentList list;
    list.Load(TournamentsKeyPath());
    // Points to the tournament shown in the footer; it is used only while the local list is alive.
    const CTournament* current = CurrentTournament(list);

    AddBox(0, 0, 320, 240, kLayerBackdrop, Filled(kWhite, 255));
    AddBox(5, 7, 310, 17, kLayerPanel, Filled(kStrip, 100));
    AddText(CStr("Tournaments:"), 7, 9, kLayerPanelText, kAnchorStart, kAnchorStart);
    // Each Build takes the arrow surface once, and Rebuild and Leave each release it once. A new
    // path that calls Build must keep that balance.
    CGapiSurface* arrows = GetSurface(kGifArrows, u"GIF", false);
    for (int frame = 0; frame < 2; ++frame) {
        const int x = 280 + 20 * frame;
        // The picture's corners carry its key colour, which stays off the strip.
        SetColorKeyFromPixel(Add(new CImageSprite(x, 10, kLayerPanelPicture, arrows, 11 * frame, 0,
                                                  11, 11, true, false, false)),
                             0, 0);
        AddTapArea(x, 10, 11, 11, kLayerPanelTap, frame == 0 ? kUpTag : kDownTag);
    }

    AddBox(5, 186, 310, 17, kLayerPanel, Filled(kStrip, 100));
    AddText(FitTournamentLine(CStr(), *current, kTextRight - 8), 8, 188, kLayerPanelText,
            kAnchorStart, kAnchorStart);
    for (const Button& b : kButtons) {
        AddBox(b.boxX, 211, b.boxWidth, 20, kLayerPanel, Filled(kWhite, 150), b.tag);
        AddText(CStr(b.label), b.labelX, 223, kLayerPanelText, kAnchorStart, kAnchorCentre);
    }

    // Near the end fewer rows may be left than fit: 5 tournaments at offset 0 give min(5, 8) = 5
    // rows.
    const int shown = std::min(list.Count() - scrollOffset_, kListedRows);
    for (int i = 0; i < shown; ++i) {
        const CTournament& t = *list.At(scrollOffset_ + i);
        // Rows are 17 high with a gap of 2. The eighth starts at 30 + 19 * 7 = 163 and ends at
        // 180, just above the footer box at 186.
        const int y = 30 + 19 * i;
        // Compared by id, not by position, so the highlight follows its tournament when the list
        // scrolls.
        const COLORREF colour = t.id == gSettings.currentTournamentId ? kCurrentRow : kOtherRow;
        AddBox(5, y, 310, 17, kLayerRows, Filled(colour, 190), kFirstRowTag + i);
        AddText(RowText(scrollOffset_ + i, t, kTextRight - 7), 7, y + 2, kLayerRowText,
                kAnchorStart, kAnchorStart);
    }
}

void CTournamentsScene::Rebuild() {
    // The arrow sprites go before the surface they draw from is released.
    RemoveAdded();
    ReleaseSurface(kGifArrows);
    Build();
}

void CTournamentsScene::Leave() {
    if (loginShown_) HideLogin();
    RemoveAdded();
    ReleaseSurface(kGifArrows);
}

void CTournamentsScene::Select(int index) {
    {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        // An index outside the list selects id 0, the local tournament. The setting must change
        // before Rebuild, since the row colours are chosen from it.
        gSettings.currentTournamentId = index >= 0 && index < list.Count() ? list.At(index)->id : 0;
    }
    Rebuild();
    CRegStore::ProductKey().WriteNumber(CStr("CURRENT_TORNAMENT_ID"),
                                        gSettings.currentTournamentId);
}

void CTournamentsScene::OnSpriteTapped(CSprite* sprite, int, int) {
    // The keyboard sees the tap first, and the switch below still runs afterwards, so a key whose
    // tag equalled one of the cases would trigger that action too.
    if (loginShown_ && keyboard_) keyboard_->Press(sprite);
    const int tag = sprite->Tag();
    switch (tag) {
        case kMenuTag:
            PlayEffect(gShared.buttonClick);
            if (loginShown_) {
                HideLogin();
            } else {
                RequestScene(kMenuScreen);
            }
            return;
        case kHofTag:
            PlayEffect(gShared.buttonClick);
            gCameFromChooser = true;
            RequestScene(kHallOfFameScreen);
            return;
        case kPlayTag:
            PlayEffect(gShared.buttonClick);
            RequestScene(kGameScreen);
            return;
        case kUpTag: {
            PlayEffect(gShared.buttonClick);
            CTournamentList list;
            list.Load(TournamentsKeyPath());
            // Stops once the last tournament is in the bottom row: with 11 in the list the offset
            // ends at 3, since 3 + 8 is no longer below 11.
            if (scrollOffset_ + kListedRows < list.Count()) {
                ++scrollOffset_;
                Rebuild();
            }
            return;
        }
        case kDownTag:
            PlayEffect(gShared.buttonClick);
            if (scrollOffset_ > 0) {
                --scrollOffset_;
                Rebuild();
            }
            return;
        case kSyncTag:
            PlayEffect(gShared.buttonClick);
            if (loginShown_) {
                Synchronize();
            } else {
                ShowLogin();
            }
            return;
        default:
            if (tag >= kFirstRowTag && tag <= kLastRowTag) {
                PlayEffect(gShared.toggleClick);
                // Turns the row on screen back into a list index: tag 310 at offset 2 gives 310 -
                // 307 + 2 = 5.
                Select(tag - kFirstRowTag + scrollOffset_);
            }
            return;
    }
}

void CTournamentsScene::OnEnterKey() {
    if (!loginShown_) return;
    PlayEffect(gShared.buttonClick);
    Synchronize();
}

void CTournamentsScene::OnEscapeKey() {
    if (!loginShown_) return;
    PlayEffect(gShared.buttonClick);
    HideLogin();
}

void CTournamentsScene::OnTabKey(bool backwards) {
    if (!loginShown_) return;
    // Two fields: either way leads to the other one; from neither, forwards is the first.
    CEditField* focused = CEditField::Focused();
    CEditField* next = focused == userField_       ? passwordField_
                       : focused == passwordField_ ? userField_
                       : backwards                 ? passwordField_
                                                   : userField_;
    next->TakeFocus();
}

void CTournamentsScene::AddLoginSprite(CSprite* sprite) {
    AddSprite(sprite);
    loginSprites_.Add(sprite);
}

void CTournamentsScene::ShowLogin() {
    loginShown_ = true;
    // Tappable, so that the chooser's rows and buttons beneath it take no taps.
    auto* cover = new CRectSprite(0, 0, kLayerDialog, 320, 240, RGB(0, 0, 0), true, true);
    cover->SetAlpha(255);
    AddLoginSprite(cover);
    auto text = [this](const char* label, int x, int y, int horizontal) {
        auto* sprite = new CTextSprite(CStr(label), x, y, kLayerDialog + 2, true, false, -1);
        sprite->SetFont(gShared.mainFont);
        sprite->SetAnchor(horizontal, kAnchorStart);
        AddLoginSprite(sprite);
    };
    text("LOGIN", 160, 9, kAnchorCentre);
    text("User name :", 7, 53, kAnchorStart);
    text("User password :", 7, 90, kAnchorStart);

    keyboard_ = std::make_unique<COnScreenKeyboard>(kLoginKeyFont, kLoginGrey, kLoginGrey, 120,
                                                    1000, 97, 125, kLayerDialog + 3);
    keyboard_->SetKeySound(gShared.keyClick);
    userField_ = keyboard_->AddField(kLoginFieldFont, 90, 49, kLayerDialog + 3, 225, 21, CStr(),
                                     kLoginMaxLength);
    userField_->SetBackground(true, kLoginGrey);
    CEditField::SetFocused(userField_);
    CStr alias;
    if (CRegStore::ProductKey().ReadString(CStr("USER_ALIAS"), alias)) userField_->SetText(alias);
    passwordField_ = keyboard_->AddField(kLoginFieldFont, 90, 86, kLayerDialog + 3, 225, 21, CStr(),
                                         kLoginMaxLength);
    passwordField_->SetBackground(true, kLoginGrey);
    passwordField_->SetMasked(true);

    // The y of 215 and height of 17 repeat those in kCancelButton, the area given to the
    // synchronisation, so a moved button needs both changed. Labels are centred on their box: 7 +
    // 60 / 2 = 37 and 75 + 100 / 2 = 125.
    auto button = [this](int x, int width, COLORREF fill, int tag, const char* label, int labelX) {
        auto* box = new CRectSprite(x, 215, kLayerDialog + 1, width, 17, fill, true, true);
        box->SetAlpha(100);
        box->SetFrame(true, kLoginBorder);
        box->SetTag(tag);
        AddLoginSprite(box);
        auto* text = new CTextSprite(CStr(label), labelX, 217, kLayerDialog + 2, true, false, -1);
        text->SetFont(gShared.mainFont);
        text->SetAnchor(kAnchorCentre, kAnchorStart);
        AddLoginSprite(text);
    };
    button(kCancelButton.x, kCancelButton.width, RGB(200, 30, 1), kMenuTag, "Cancel", 37);
    button(75, 100, RGB(0, 163, 15), kSyncTag, "Synchronize...", 125);
}

void CTournamentsScene::HideLogin() {
    loginShown_ = false;
    // The field pointers refer to fields of this keyboard, so they are cleared together with it.
    keyboard_.reset();  // takes both fields and every key off the scene
    userField_ = nullptr;
    passwordField_ = nullptr;
    while (!loginSprites_.IsEmpty()) {
        CSprite* sprite = loginSprites_[loginSprites_.Count() - 1];
        // The pointer leaves the list before the sprite leaves the scene, so the list never holds
        // a removed sprite.
        loginSprites_.RemoveAt(loginSprites_.Count() - 1);
        RemoveSprite(sprite);
    }
}

void CTournamentsScene::Synchronize() {
    const CStr user = userField_->GetText();
    if (user.IsEmpty() || passwordField_->GetText().IsEmpty()) return;
    // Blocks until the run has ended. After a time-out the login stays with both fields as typed,
    // ready for another try; otherwise the chooser is rebuilt, because the run may have changed
    // the stored list.
    if (sync_.Run(user, passwordField_->GetText()) == SyncEnd::kBackToChooser) {
        HideLogin();
        Rebuild();
    }
}
