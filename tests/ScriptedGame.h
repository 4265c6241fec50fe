#pragma once
// The real game, headless on the virtual clock, driven by a script in a data directory of its
// own: its settings set up and read back in the registry's text form, its shots decoded, and
// the texts on them checked against the game's own font.

#include <memory>
#include <string>
#include <vector>

#include "Program.h"
#include "TempDir.h"
#include "base/Str.h"
#include "platform/gapi/GapiTypes.h"
#include "platform/resources/ResourceIds.h"

class CGapiSurface;

// The intro's length in program time: a script that waits this long from its start sees the
// menu.
constexpr int kIntroMs = 7200;
inline const std::string kPastIntro = "wait " + std::to_string(kIntroMs) + "\n";

class CScriptedGame {
public:
    // Runs the script with the extra options after the usual ones.
    ProgramResult Play(const std::string& script, const std::vector<std::string>& extra = {});
    void Import(const std::string& registryText);
    std::string Export();
    std::string ShotLine(const std::string& name) const;  // "shot DIR/NAME\n"
    std::unique_ptr<CGapiSurface> Shot(const std::string& name) const;
    const std::string& Dir() const { return dir_.Path(); }

private:
    TempDir dir_;
};

// The point of a key of the on-screen keyboard (lower set) whose origin is (x0, y0).
void KeyPoint(char key, int x0, int y0, int& x, int& y);
// Script lines that type the text on that keyboard: lower-case letters, digits and the other
// keys of the lower set.
std::string TypeLines(const std::string& text, int x0, int y0);

// Whether the area of the shot shows exactly the text in the main font (or the font of that
// picture id), anchored at (x, y), on the plain colour of the area's top left pixel, and nothing
// else. Spacing is the text sprite's: -1 for the screens' texts, 0 for an edit field's.
constexpr int kMainFontId = kGifMainFont;
constexpr int kSmallFontId = kGifSmallFont;
bool ShowsText(const CGapiSurface& shot, const Rect& area, const CStr& text, int x, int y,
               int horizontal, int vertical, int spacing = -1, int fontId = kMainFontId);
// The text that the area of the shot shows in one line of the font, read glyph by glyph as the
// screens place them (spacing -1, or an edit field's 0), light ink on any background: the
// longest text found at any height inside the area. A glyph the font does not hold ends it.
CStr ReadText(const CGapiSurface& shot, const Rect& area, int spacing = -1,
              int fontId = kMainFontId);
// The main font's height in pixels, and the width of a text in it as the screens draw it.
int MainFontHeight();
int MainFontWidth(const CStr& text);
// A row of a tournament's table in the registry's text form: its name, score and date.
std::string ScoreRowKey(int tournament, int row, const std::string& name, int score, int date);
// A tournament key of the registry's text form.
std::string TournamentKey(int id, const std::string& title, int start, int end,
                          const std::string& player = "ann", int seed = 7);
