/*
 * Holds what the screens share: date and text formatting, the click helper, and methods that build
 * a sprite, set its look and add it in one step. A screen puts itself together from these in Enter
 * and clears up with RemoveAdded, which empties added_. Typed characters and Backspace are handed
 * to the on-screen keyboard when it stands on this screen.
 */
#include "screens/Screen.h"

#include <ctime>

#include "engine/ImageSprite.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/TextSprite.h"
#include "game/Layers.h"
#include "platform/resources/ResourceIds.h"
#include "screens/OnScreenKeyboard.h"
#include "sound/SoundEffect.h"
#include "stores/Settings.h"
#include "stores/Tournament.h"

bool gCameFromChooser = false;

namespace {

// Gives the time in the local time zone; localtime_r fills the struct passed to it instead of a
// shared one.
std::tm Local(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

CStr FormatDate(std::int64_t seconds) {
    const std::tm t = Local(seconds);
    // tm_mon counts from 0 and tm_year from 1900.
    return CStr(t.tm_mon + 1) + CStr("/") + CStr(t.tm_mday) + CStr("/") + CStr(t.tm_year + 1900);
}

CStr FormatDateTime(std::int64_t seconds) {
    const std::tm t = Local(seconds);
    // 22:04, not 22:4, which reads as 22:40.
    return FormatDate(seconds) + CStr(" ") + CStr(t.tm_hour) + CStr(t.tm_min < 10 ? ":0" : ":") +
           CStr(t.tm_min);
}

namespace {

CStr TillText(const CTournament& tournament) {
    return CStr("  till  ") + (tournament.end == 0 ? CStr("...") : FormatDateTime(tournament.end));
}

}  // namespace

int TextWidth(const CStr& text) {
    // Takes off 1 for each gap between characters: ten characters measured at 60 come out as 51.
    return CTextSprite::MeasureText(text, gShared.mainFont) - (text.Length() - 1);
}

CStr FitText(const CStr& head, const CStr& middle, const CStr& tail, int width) {
    if (TextWidth(head + middle + tail) <= width) return head + middle + tail;
    int keep = middle.Length();
    // Only the middle gives way, a character at a time. If the head, dots and tail alone are too
    // wide, they are returned all the same.
    while (keep > 0 && TextWidth(head + middle.Left(keep) + CStr("...") + tail) > width)
        --keep;
    // Spaces at the cut are dropped, so "Spring Cup" cut after seven characters reads "Spring..."
    // and not "Spring ...".
    while (keep > 0 && middle.At(keep - 1) == u' ')
        --keep;
    return head + middle.Left(keep) + CStr("...") + tail;
}

CStr FitTournamentLine(const CStr& head, const CTournament& tournament, int width) {
    return FitText(head + CStr(tournament.id) + CStr("  "), tournament.title, TillText(tournament),
                   width);
}

void PlayEffect(CSoundEffect* effect) {
    if (effect && gSettings.effectsOn) effect->Play(false);
}

void CScreen::OnTextTyped(char32_t character) {
    // A keyboard standing on another scene gets nothing from this screen.
    COnScreenKeyboard* keyboard = COnScreenKeyboard::Current();
    if (keyboard && keyboard->Scene() == this) keyboard->Type(character);
}

void CScreen::OnBackspaceKey() {
    COnScreenKeyboard* keyboard = COnScreenKeyboard::Current();
    if (keyboard && keyboard->Scene() == this) keyboard->TypeBackspace();
}

void CScreen::RemoveAdded() {
    while (!added_.IsEmpty()) {
        CSprite* sprite = added_[added_.Count() - 1];
        // Off the list before the sprite is removed, so added_ keeps no pointer to it. Pointers
        // that a screen holds in its own members are left for that screen to clear.
        added_.RemoveAt(added_.Count() - 1);
        RemoveSprite(sprite);
    }
}

CImageSprite* CScreen::AddPicture(int id, int x, int y, int layer) {
    auto* sprite = new CImageSprite(x, y, layer, GetSurface(id, u"GIF", false), 0, 0, -1, -1, true,
                                    false, false);
    return Add(sprite);
}

CRectSprite* CScreen::AddBox(int x, int y, int w, int h, int layer, const BoxLook& look, int tag) {
    auto* box = new CRectSprite(x, y, layer, w, h, look.fill, true, true);
    box->SetAlpha(look.opacity);
    if (look.hasBorder) box->SetFrame(true, look.border);
    box->SetTag(tag);
    return Add(box);
}

CRectSprite* CScreen::AddTapArea(int x, int y, int w, int h, int layer, int tag) {
    return AddBox(x, y, w, h, layer, BoxLook(), tag);
}

CTextSprite* CScreen::AddText(const CStr& text, int x, int y, int layer, int horizontal,
                              int vertical) {
    auto* sprite = new CTextSprite(text, x, y, layer, true, false, -1);
    sprite->SetFont(gShared.mainFont);
    sprite->SetAnchor(horizontal, vertical);
    return Add(sprite);
}

void CScreen::AddFurniture(int menuTag, int playTag, int titleX) {
    AddPicture(kGifBackdrop, 0, 0, kLayerBackdrop);
    AddTapArea(3, 6, 50, 23, kLayerRowText, menuTag);
    AddTapArea(267, 6, 50, 23, kLayerRowText, playTag);
    // The title is a piece of 114 by 28 cut from a strip, starting at column titleX.
    auto* title = new CImageSprite(105, 48, kLayerPanel, GetSurface(kGifTitleStrip, u"GIF", false),
                                   titleX, 0, 114, 28, true, false, false);
    Add(title);
}

// Belongs after RemoveAdded, since the furniture's sprites use these surfaces until then.
void CScreen::ReleaseFurniture() {
    ReleaseSurface(kGifBackdrop);
    ReleaseSurface(kGifTitleStrip);
}
