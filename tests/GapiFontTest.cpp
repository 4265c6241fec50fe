/*
 * Checks how text is measured and drawn with two kinds of font: a bitmap font that finds its
 * glyphs from markers in a picture, and the built-in font chosen by passing a colour instead of a
 * font. The bitmap tests paint a fixture picture into the font first and then call CreateFont,
 * which reads the glyph widths out of it. The expected numbers come from the fixture's own width,
 * height and ink rules, so these tests and the fixture must change together.
 */
#include <gtest/gtest.h>

#include "FontFixture.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"

namespace {

constexpr COLORREF kBackground = kFixtureBackground;
constexpr COLORREF kInk = kFixtureInk;
constexpr int kHeight = kFixtureHeight;

int GlyphWidth(int i) {
    return FixtureGlyphWidth(i);
}
void MakeFont(CGapiBitmapFont& font, int markers = CGapiBitmapFont::kGlyphCount) {
    MakeFixtureFont(font, markers);
}

// The character of the glyph at the index: "!" to "~", then U+00A1 to U+00FF.
char16_t GlyphChar(int i) {
    // Index 93 gives "~" and 94 gives U+00A1; the codes between them, 0x7F to 0xA0, have no index.
    return static_cast<char16_t>(i < 94 ? u'!' + i : 0xA1 + (i - 94));
}

TEST(GapiBitmapFont, ReadsEveryLatin1GlyphWithItsWidth) {
    CGapiBitmapFont font;
    MakeFont(font);
    ASSERT_EQ(font.CreateFont(0, nullptr), S_OK);
    EXPECT_EQ(font.GetColorKey(), kBackground);
    EXPECT_EQ(font.GetPixel(0, 0), kBackground) << "markers are painted over";
    // Running left edge: the glyphs must abut, each starting where the widths before it end.
    int x = 0;
    for (int i = 0; i < CGapiBitmapFont::kGlyphCount; ++i) {
        SCOPED_TRACE(i);
        Rect r;
        ASSERT_TRUE(font.GlyphRect(GlyphChar(i), r));
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.right - r.left, GlyphWidth(i));
        EXPECT_EQ(r.bottom, kHeight);
        x += GlyphWidth(i);
    }
}

TEST(GapiBitmapFont, RefusesAPictureWithoutAllMarkers) {
    CGapiBitmapFont font;
    // One marker short of even the 94 glyphs from "!" to "~".
    MakeFont(font, 93);
    EXPECT_LT(font.CreateFont(0, nullptr), 0);
    CGapiSurface dst;
    dst.CreateSurface(1, 20, 20);
    int width = -1;
    // Drawing with the refused font still succeeds, but advances by nothing and leaves no ink.
    // Starting width at -1 shows that the call wrote the 0.
    EXPECT_EQ(dst.DrawTextW(0, 0, u"AB", &font, kTextDraw, &width), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(dst.GetPixel(1, 2), 0u);
}

TEST(GapiBitmapFont, MeasuredWidthMatchesDrawnGlyphs) {
    CGapiBitmapFont font;
    MakeFont(font);
    ASSERT_EQ(font.CreateFont(0, nullptr), S_OK);
    CGapiSurface dst;
    ASSERT_EQ(dst.CreateSurface(1, 60, 20), S_OK);
    const int a = u'A' - u'!', b = u'B' - u'!', q = u'?' - u'!';
    // These follow GlyphChar's order, so U+00E9 is 94 + 72 = 166.
    const int eAcute = 94 + (0xE9 - 0xA1), yDiaeresis = CGapiBitmapFont::kGlyphCount - 1;

    struct Case {
        const char16_t* text;
        int width;
    };
    // A space has no glyph in the picture; it advances by a third of the font's height.
    const Case cases[] = {
        {u"A", GlyphWidth(a)},
        {u"AB", GlyphWidth(a) + GlyphWidth(b)},
        {u"A B", GlyphWidth(a) + kHeight / 3 + GlyphWidth(b)},
        {u"\u00e9\u00ff", GlyphWidth(eAcute) + GlyphWidth(yDiaeresis)},
        {u"A\u00a0B", GlyphWidth(a) + kHeight / 3 + GlyphWidth(b)},  // a no-break space
        // Characters the font lacks measure as "?": past Latin-1, the C1 controls, and the
        // sign-extended bytes of narrow text.
        {u"\u0100", GlyphWidth(q)},
        {u"\u0085", GlyphWidth(q)},
        {u"\uffe9", GlyphWidth(q)},
        {u"\u4e2d", GlyphWidth(q)},
        {u"", 0},
    };
    for (const auto& c : cases) {
        int measured = -1;
        EXPECT_EQ(dst.DrawTextW(0, 0, c.text, &font, kTextMeasure, &measured), S_OK);
        EXPECT_EQ(measured, c.width);
    }
    EXPECT_EQ(dst.GetPixel(1, 2), 0u) << "measuring draws nothing";

    int drawn = 0;
    dst.DrawTextW(5, 3, u"AB", &font, kTextDraw, &drawn);
    EXPECT_EQ(drawn, GlyphWidth(a) + GlyphWidth(b));
    // Ink at column 1 of each glyph, as tall as its glyph's index says; the background is keyed.
    EXPECT_EQ(dst.GetPixel(5 + 1, 3 + 2), kInk);
    // For "A" the index is 32 and 32 % 7 is 4, so its ink runs from row 5 to row 9 of the surface
    // and row 10 is bare.
    EXPECT_EQ(dst.GetPixel(5 + 1, 3 + 2 + a % 7), kInk);
    EXPECT_EQ(dst.GetPixel(5 + 1, 3 + 3 + a % 7), 0u);
    EXPECT_EQ(dst.GetPixel(5 + GlyphWidth(a) + 1, 3 + 2), kInk);
    EXPECT_EQ(dst.GetPixel(5, 3), 0u);
    EXPECT_EQ(dst.GetPixel(5 + 2, 3 + 2), 0u);
}

TEST(GapiBitmapFont, TextClipsAtTheSurfaceEdge) {
    CGapiBitmapFont font;
    MakeFont(font);
    ASSERT_EQ(font.CreateFont(0, nullptr), S_OK);
    CGapiSurface dst;
    ASSERT_EQ(dst.CreateSurface(1, 4, 4), S_OK);
    // The shift by -1, -2 brings the first glyph's ink at column 1, row 2 onto pixel 0, 0, while
    // the rest of the text runs past the right edge.
    EXPECT_EQ(dst.DrawTextW(-1, -2, u"AAAAAA", &font, kTextDraw, nullptr), S_OK);
    EXPECT_EQ(dst.GetPixel(0, 0), kInk);
    EXPECT_EQ(dst.DrawTextW(1000, 1000, u"A", &font, kTextDraw, nullptr), S_OK);
}

TEST(GapiBuiltinFont, SevenPixelsHighSixAcross) {
    CGapiSurface dst;
    ASSERT_EQ(dst.CreateSurface(1, 40, 12), S_OK);
    int width = 0;
    EXPECT_EQ(dst.DrawTextW(2, 3, u"H|", RGB(0, 255, 0), kTextDraw, &width), S_OK);
    EXPECT_EQ(width, 12);
    // The starting values lie outside the 40 by 12 surface, so the first inked pixel replaces them
    // all, and a blank surface fails the checks below.
    int top = 99, bottom = -1, left = 99, right = -1;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            if (dst.GetPixel(x, y) == RGB(0, 255, 0)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom - top + 1, 7);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2 + 6 + 2) << "the bar of the second glyph sits in its middle column";

    int measured = 0;
    dst.DrawTextW(0, 0, u"Score 1500", RGB(0, 0, 0), kTextMeasure, &measured);
    // Ten characters, the space included, at six pixels each.
    EXPECT_EQ(measured, 60);
    // Starts left of the surface and runs below its bottom edge, so clipping is needed on both
    // sides; only the result code is checked.
    EXPECT_EQ(dst.DrawTextW(-3, 10, u"\u00e9x", RGB(1, 1, 1), kTextDraw, nullptr), S_OK);
}

}  // namespace
