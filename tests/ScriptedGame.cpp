/*
 * Each Play, Import and Export starts the game binary anew, and what links the runs is the data
 * directory they all name, so settings imported first are there for a later run. Play writes its
 * script into that directory, and the shot lines of a script name files there that Shot then
 * decodes. The free functions turn text into taps on the on-screen keyboard, and compare a decoded
 * shot with a picture drawn here in the main font.
 */
#include "ScriptedGame.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/TextSprite.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/resources/ResourceModule.h"

namespace {

const std::string kGame = FROTHEX_BINARY;

// The game's main font, loaded as its resource cache loads it, owned here for the whole test run.
CGapiBitmapFont* MainFont() {
    // Built on the first call and kept until the program ends. The picture must be loaded before
    // its pixel (0, 4) can be read as the colour key.
    static CGapiBitmapFont* font = [] {
        static CGapiBitmapFont loaded;
        loaded.CreateSurface(&CResourceModule::Program(), 2, u"GIF");
        loaded.SetColorKey(loaded.GetPixel(0, 4));
        loaded.CreateFont(0, nullptr);
        return &loaded;
    }();
    return font;
}

const char* const kLowerRows[] = {"\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
// How far each row is shifted right, in pixels, in the order of kLowerRows.
const int kRowOffsets[] = {0, 30, 40, 50};

// Always eight digits: 10 gives 0000000a, and the cast turns -1 into ffffffff.
std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return text;
}

}  // namespace

ProgramResult CScriptedGame::Play(const std::string& script,
                                  const std::vector<std::string>& extra) {
    const std::string path = dir_.Path() + "/script.txt";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the game starts.
    std::ofstream(path) << script;
    std::vector<std::string> args = {"--headless", "--data-dir", dir_.Path(), "--script",
                                     path,         "--fast",     "--epoch",   "1100000000"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(kGame, args);
}

void CScriptedGame::Import(const std::string& registryText) {
    const std::string path = dir_.Path() + "/in.reg";
    std::ofstream(path) << registryText;
    RunProgram(kGame, {"--data-dir", dir_.Path(), "--import-registry", path});
}

std::string CScriptedGame::Export() {
    return RunProgram(kGame, {"--data-dir", dir_.Path(), "--export-registry", "-"}).output;
}

std::string CScriptedGame::ShotLine(const std::string& name) const {
    return "shot " + dir_.Path() + "/" + name + "\n";
}

std::unique_ptr<CGapiSurface> CScriptedGame::Shot(const std::string& name) const {
    return LoadShot(dir_.Path() + "/" + name);
}

void KeyPoint(char key, int x0, int y0, int& x, int& y) {
    for (int r = 0; r < 4; ++r) {
        if (const char* at = std::strchr(kLowerRows[r], key)) {
            // Keys are 14 pixels apart both ways. With the origin at (0, 0), 'w' is column 1 of
            // row 1: x = -6 + 30 + 14 + 7 = 45, y = 14.
            x = x0 - 6 + kRowOffsets[r] + 14 * static_cast<int>(at - kLowerRows[r]) + 7;
            y = y0 + 14 * r;
            return;
        }
    }
    // A character on none of the rows, such as a capital, gives (-1, -1), and TypeLines still
    // writes a tap for it.
    x = -1;
    y = -1;
}

std::string TypeLines(const std::string& text, int x0, int y0) {
    std::string lines;
    for (char c : text) {
        int x, y;
        KeyPoint(c, x0, y0, x, y);
        lines += "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 100\n";
    }
    return lines;
}

int MainFontHeight() {
    return MainFont()->GetHeight();
}

int MainFontWidth(const CStr& text) {
    CTextSprite sprite(text, 0, 0, 0, true, false, -1);
    sprite.SetFont(MainFont());
    Rect r;
    sprite.GetRect(r);
    return r.right - r.left;
}

bool ShowsText(const CGapiSurface& shot, const Rect& area, const CStr& text, int x, int y,
               int horizontal, int vertical, int spacing) {
    if (shot.GetWidth() != 320 || shot.GetHeight() != 240) return false;
    CGapiSurface expected;
    expected.CreateSurface(0, 320, 240);
    // The background is read from the shot itself, so the text must not cover the area's top left
    // pixel.
    expected.FillRect(&area, shot.GetPixel(area.left, area.top), 0, nullptr);
    CTextSprite sprite(text, x, y, 0, true, false, spacing);
    sprite.SetFont(MainFont());
    sprite.SetAnchor(horizontal, vertical);
    sprite.Draw(expected);
    // Right and bottom are exclusive, and pixels outside the area are not compared.
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            if (expected.GetPixel(px, py) != shot.GetPixel(px, py)) return false;
    return true;
}

// The id is decimal in the key name but hexadecimal in its value: 26 gives Tournaments\26 and
// dword:0000001a. Player and title go in unescaped.
std::string TournamentKey(int id, const std::string& title, int start, int end,
                          const std::string& player, int seed) {
    return "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) +
           "]\n\"TOURNAMENT_PLAYER\"=\"" + player + "\"\n\"TOURNAMENT_TITLE\"=\"" + title +
           "\"\n\"TOURNAMENT_START_DATE\"=dword:" + Hex(start) +
           "\n\"TOURNAMENT_END_DATE\"=dword:" + Hex(end) + "\n\"TOURNAMENT_ID\"=dword:" + Hex(id) +
           "\n\"TOURNAMENT_SEED\"=dword:" + Hex(seed) +
           "\n\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n\n";
}
