#pragma once
// A bitmap font picture in the house format, made in memory: markers in row 0 and one column
// of ink per glyph at x + 1, as tall as its index says.

#include "platform/gapi/GapiBitmapFont.h"

constexpr COLORREF kFixtureBackground = RGB(10, 20, 30);
constexpr COLORREF kFixtureInk = RGB(250, 250, 250);
constexpr int kFixtureHeight = 10;

inline int FixtureGlyphWidth(int i) {
    return 3 + i % 3;
}

inline void MakeFixtureFont(CGapiBitmapFont& font, int markers = CGapiBitmapFont::kGlyphCount) {
    int width = 0;
    for (int i = 0; i < CGapiBitmapFont::kGlyphCount; ++i)
        width += FixtureGlyphWidth(i);
    font.CreateSurface(1, width, kFixtureHeight);
    font.FillRect(nullptr, kFixtureBackground, 0, nullptr);
    int x = 0;
    for (int i = 0; i < CGapiBitmapFont::kGlyphCount; ++i) {
        const Rect marker{x, 0, x + 1, 1}, ink{x + 1, 2, x + 2, 2 + 1 + i % 7};
        if (i < markers) font.FillRect(&marker, CGapiBitmapFont::kMarker, 0, nullptr);
        font.FillRect(&ink, kFixtureInk, 0, nullptr);
        x += FixtureGlyphWidth(i);
    }
}
