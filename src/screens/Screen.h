#pragma once
// The helpers the screens share (dates, fitted texts, effects), and a scene that remembers what
// it adds for a visit, so that leaving takes it all off again. Primary thread.

#include <cstdint>

#include "base/GrowArray.h"
#include "base/Str.h"
#include "engine/Scene.h"
#include "game/ScreenId.h"
#include "game/SharedAssets.h"
#include "platform/gapi/GapiTypes.h"

class CGapiBitmapFont;
class CImageSprite;
class CRectSprite;
class CSoundEffect;
class CTextSprite;
struct CTournament;

extern bool gCameFromChooser;  // the hall of fame was opened from the tournament chooser

// "7/4/2004 7:9" for a time in seconds since 1970, in local time; FormatDate without the time.
CStr FormatDateTime(std::int64_t seconds);
CStr FormatDate(std::int64_t seconds);
// The width of a text in the main font as the screens draw it (spacing -1).
int TextWidth(const CStr& text);
// head, middle and tail as one text of at most width pixels in the main font as the screens
// draw it: a middle too long for that is cut and ends in "...".
CStr FitText(const CStr& head, const CStr& middle, const CStr& tail, int width);
// head and "42  Spring Cup  till  7/4/2004 7:9" ("..." for an end of 0) in at most width
// pixels, the title cut by FitText.
CStr FitTournamentLine(const CStr& head, const CTournament& tournament, int width);
// Plays a shared effect when the effects are on.
void PlayEffect(CSoundEffect* effect);

// How a box looks: its fill at an opacity (255 opaque), and its border, if any.
struct BoxLook {
    COLORREF fill = RGB(0, 0, 0);
    int opacity = 0;
    COLORREF border = 0;
    bool hasBorder = false;
};
// A box filled and edged in one colour, and one edged in another.
inline BoxLook Filled(COLORREF colour, int opacity) {
    return {colour, opacity, colour, true};
}
inline BoxLook Edged(COLORREF fill, int opacity, COLORREF border) {
    return {fill, opacity, border, true};
}

class CScreen : public CScene {
public:
    explicit CScreen(int id) : CScene(id) {}

    // Typing goes to the on-screen keyboard shown on this screen, as its keys would; a screen
    // gives Enter and Escape their meaning.
    void OnTextTyped(char32_t character) override;
    void OnBackspaceKey() override;

protected:
    template <typename T>
    T* Add(T* sprite) {
        AddSprite(sprite);
        added_.Add(sprite);
        return sprite;
    }
    void RemoveAdded();
    CImageSprite* AddPicture(int id, int x, int y, int layer);
    // A box that takes the taps of its tag (0: none of its own).
    CRectSprite* AddBox(int x, int y, int w, int h, int layer, const BoxLook& look, int tag = 0);
    // A box that draws nothing and only takes the taps of its tag.
    CRectSprite* AddTapArea(int x, int y, int w, int h, int layer, int tag);
    CTextSprite* AddText(const CStr& text, int x, int y, int layer, int horizontal, int vertical);
    // The backdrop with its Menu and Play corners and one frame of the title strip.
    void AddFurniture(int menuTag, int playTag, int titleX);
    void ReleaseFurniture();

private:
    CGrowArray<CSprite*> added_;
};
