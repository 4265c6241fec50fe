/*
 * Runs the game binary headless against one data directory and reads its screenshots back for
 * tests. A test can import registry text, play a script that takes shots, then load those shots or
 * export the registry, with each step passing the same directory to a new run. Shots are checked
 * in two ways: by matching font glyphs pixel by pixel to recover the text, or by drawing the
 * expected text and comparing pixels. The remaining helpers build script lines and registry text
 * to feed into those runs.
 */
#include "ScriptedGame.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "engine/TextSprite.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/resources/ResourceModule.h"

namespace {

const std::string kGame = FROTHEX_BINARY;

// The game's fonts by picture id, loaded as its resource cache loads them, owned here for the
// whole test run.
CGapiBitmapFont* Font(int id) {
    static std::map<int, std::unique_ptr<CGapiBitmapFont>> fonts;
    // A first request inserts a null pointer here, which is what triggers the load below.
    std::unique_ptr<CGapiBitmapFont>& font = fonts[id];
    if (!font) {
        font = std::make_unique<CGapiBitmapFont>();
        font->CreateSurface(&CResourceModule::Program(), id, u"GIF");
        // The key colour is read from the picture itself, so the surface must be created first.
        font->SetColorKey(font->GetPixel(0, 4));
        font->CreateFont(0, nullptr);
    }
    return font.get();
}

CGapiBitmapFont* MainFont() {
    return Font(kMainFontId);
}

const char* const kLowerRows[] = {"\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
// Pixel shift of each row in kLowerRows; the two arrays are indexed together.
const int kRowOffsets[] = {0, 30, 40, 50};

// A glyph of a font as the reader matches it: which pixels of its cell are light ink.
struct InkGlyph {
    char16_t character;
    int width;
    // Stays -1 for a glyph without light pixels, which GlyphAt then skips.
    int firstInk;  // the first column with ink
    // Row by row, so pixel (x, y) is at y * width + x.
    std::vector<bool> ink;
};

// Exact comparison: text drawn in any other colour reads as background.
bool IsLight(COLORREF c) {
    return c == RGB(255, 244, 214) || c == RGB(232, 222, 190);
}

// Built once per font. GlyphAt hands out pointers into the cached vector, so it must not change
// after it is filled.
const std::vector<InkGlyph>& InkGlyphs(int fontId) {
    static std::map<int, std::vector<InkGlyph>> cache;
    std::vector<InkGlyph>& glyphs = cache[fontId];
    if (!glyphs.empty()) return glyphs;
    const CGapiBitmapFont* font = Font(fontId);
    // Starts after the space, which has no ink to match; ReadLine works out spaces from gaps
    // instead.
    for (char16_t c = u'!'; c <= 0xFF; ++c) {
        Rect r;
        if (!CGapiBitmapFont::CanDraw(c) || !font->GlyphRect(c, r)) continue;
        if (c > u'~' && c < 0xA1) continue;
        InkGlyph g{c, r.right - r.left, -1, {}};
        for (int y = 0; y < font->GetHeight(); ++y)
            for (int x = 0; x < g.width; ++x) {
                g.ink.push_back(IsLight(font->GetPixel(r.left + x, y)));
                if (g.ink.back() && (g.firstInk < 0 || x < g.firstInk)) g.firstInk = x;
            }
        glyphs.push_back(g);
    }
    return glyphs;
}

// Points outside the area count as dark and the shot is not read there, so a glyph with ink past
// the edge cannot match.
bool LightAt(const CGapiSurface& shot, const Rect& area, int x, int y) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom &&
           IsLight(shot.GetPixel(x, y));
}

bool Matches(const CGapiSurface& shot, const Rect& area, const InkGlyph& g, int left, int top,
             int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.ink[static_cast<std::size_t>(y * g.width + x)] !=
                LightAt(shot, area, left + x, top + y))
                return false;
    return true;
}

// The widest glyph whose cell matches the shot exactly, at the left edge or, with first set,
// with its first ink at that column; null for none.
const InkGlyph* GlyphAt(const CGapiSurface& shot, const Rect& area, int left, int top, int fontId,
                        bool first = false) {
    const int height = Font(fontId)->GetHeight();
    const InkGlyph* best = nullptr;
    for (const InkGlyph& g : InkGlyphs(fontId)) {
        // Taking the widest matters because a narrow glyph may also fit the left part of a wider
        // one. Glyphs of equal width keep the lower character code.
        if (g.firstInk < 0 || (best && g.width <= best->width)) continue;
        if (Matches(shot, area, g, first ? left - g.firstInk : left, top, height)) best = &g;
    }
    return best;
}

// The line read with the glyphs' tops at the row.
std::u16string ReadLine(const CGapiSurface& shot, const Rect& area, int top, int spacing,
                        int fontId) {
    const int height = Font(fontId)->GetHeight();
    int first = -1;
    for (int x = area.left; x < area.right && first < 0; ++x)
        for (int y = top; y < top + height && first < 0; ++y)
            if (LightAt(shot, area, x, y)) first = x;
    std::u16string text;
    if (first < 0) return text;
    // The cell's left edge may be blank, so the first glyph is aligned by its ink. Later ones are
    // aligned by cell, because their left edge follows from the previous width: at left 20, width
    // 8 and spacing -1 give 27.
    const InkGlyph* g = GlyphAt(shot, area, first, top, fontId, true);
    int left = g ? first - g->firstInk : area.right;
    const int space = Font(fontId)->SpaceWidth() + spacing;
    while (g) {
        text += g->character;
        left += g->width + spacing;
        std::u16string spaces;
        g = GlyphAt(shot, area, left, top, fontId);
        // Tries up to three spaces before giving up. They are kept only if a glyph follows, so the
        // line never ends in spaces.
        for (int k = 0; k < 3 && !g && left < area.right; ++k) {
            left += space;
            spaces += u' ';
            g = GlyphAt(shot, area, left, top, fontId);
        }
        if (g) text += spaces;
    }
    return text;
}

// Eight digits as a registry dword needs: 26 gives 0000001a, and -1 gives ffffffff.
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

// Uses the same path as Shot, so one name serves both; the newline lets the result be joined with
// other script lines.
std::string CScriptedGame::ShotLine(const std::string& name) const {
    return "shot " + dir_.Path() + "/" + name + "\n";
}

std::unique_ptr<CGapiSurface> CScriptedGame::Shot(const std::string& name) const {
    return LoadShot(dir_.Path() + "/" + name);
}

// Finds the key's row and column, 14 pixels apart each way. For 'w', row 1 and column 1, x is x0 -
// 6 + 30 + 14 + 7 = x0 + 45 and y is y0 + 14. A character in none of the rows gives -1, -1.
void KeyPoint(char key, int x0, int y0, int& x, int& y) {
    for (int r = 0; r < 4; ++r) {
        if (const char* at = std::strchr(kLowerRows[r], key)) {
            x = x0 - 6 + kRowOffsets[r] + 14 * static_cast<int>(at - kLowerRows[r]) + 7;
            y = y0 + 14 * r;
            return;
        }
    }
    x = -1;
    y = -1;
}

// With x0 10 and y0 100, "a" becomes "tap 51 128" and "wait 100".
std::string TypeLines(const std::string& text, int x0, int y0) {
    std::string lines;
    for (char c : text) {
        int x, y;
        KeyPoint(c, x0, y0, x, y);
        lines += "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 100\n";
    }
    return lines;
}

CStr ReadText(const CGapiSurface& shot, const Rect& area, int spacing, int fontId) {
    std::u16string longest;
    // Begins where just the glyphs' last row touches the area: top 50 and height 12 start at 39.
    // Wrong offsets tend to read little or nothing, so the longest line wins, and the uppermost on
    // a tie.
    for (int top = area.top - Font(fontId)->GetHeight() + 1; top < area.bottom; ++top) {
        const std::u16string line = ReadLine(shot, area, top, spacing, fontId);
        if (line.size() > longest.size()) longest = line;
    }
    return CStr(longest.c_str());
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

// Compares the whole area exactly, so stray pixels around the text fail it as well as wrong
// letters.
bool ShowsText(const CGapiSurface& shot, const Rect& area, const CStr& text, int x, int y,
               int horizontal, int vertical, int spacing, int fontId) {
    if (shot.GetWidth() != 320 || shot.GetHeight() != 240) return false;
    CGapiSurface expected;
    expected.CreateSurface(0, 320, 240);
    // The area's top left pixel supplies the background, so it must be free of text and the
    // background must be one plain colour.
    expected.FillRect(&area, shot.GetPixel(area.left, area.top), 0, nullptr);
    CTextSprite sprite(text, x, y, 0, true, false, spacing);
    sprite.SetFont(Font(fontId));
    sprite.SetAnchor(horizontal, vertical);
    sprite.Draw(expected);
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            if (expected.GetPixel(px, py) != shot.GetPixel(px, py)) return false;
    return true;
}

// The closing blank line lets keys be joined into one import text. Row and tournament are decimal
// in the path, while the values are hexadecimal.
std::string ScoreRowKey(int tournament, int row, const std::string& name, int score, int date) {
    return "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(tournament) + "\\" +
           std::to_string(row) + "]\n\"PLAYER_NAME\"=\"" + name +
           "\"\n\"SCORE_DATE\"=dword:" + Hex(date) + "\n\"SCORE\"=dword:" + Hex(score) + "\n\n";
}

// The id appears twice, so 26 is written as 26 in the path and 0000001a in its value. The record
// limit is fixed at ten.
std::string TournamentKey(int id, const std::string& title, int start, int end,
                          const std::string& player, int seed) {
    return "[Software\\qorvel\\Frothex\\Tournaments\\" + std::to_string(id) +
           "]\n\"TOURNAMENT_PLAYER\"=\"" + player + "\"\n\"TOURNAMENT_TITLE\"=\"" + title +
           "\"\n\"TOURNAMENT_START_DATE\"=dword:" + Hex(start) +
           "\n\"TOURNAMENT_END_DATE\"=dword:" + Hex(end) + "\n\"TOURNAMENT_ID\"=dword:" + Hex(id) +
           "\n\"TOURNAMENT_SEED\"=dword:" + Hex(seed) +
           "\n\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n\n";
}
