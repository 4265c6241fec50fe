/*
 * Turns a loaded font picture into a table of glyph columns and looks characters up in it.
 * CreateFont has to come first and needs a freshly loaded picture, since it paints over the
 * markers it reads.
 */
#include "platform/gapi/GapiBitmapFont.h"

HRESULT CGapiBitmapFont::CreateFont(std::uint32_t /*flags*/, const void* /*fx*/) {
    ready_ = false;
    if (GetWidth() <= 0 || GetHeight() <= 4) return E_FAIL;
    int found = 0;
    for (int x = 0; x < GetWidth(); ++x) {
        if (GetPixel(x, 0) != kMarker) continue;
        if (found == kGlyphCount) return E_FAIL;
        starts_[found++] = x;
    }
    if (found != kGlyphCount || starts_[0] != 0) return E_FAIL;
    starts_[kGlyphCount] = GetWidth();

    const COLORREF background = GetPixel(0, 4);
    for (int i = 0; i < kGlyphCount; ++i)
        Row(0)[starts_[i]] = background;
    SetColorKey(background);
    ready_ = true;
    return S_OK;
}

namespace {

constexpr char16_t kNoBreakSpace = 0xA0;

// The glyph's place in the picture: "!" to "~", then U+00A1 to U+00FF; -1 for none.
int GlyphIndex(char16_t c) {
    if (c >= u'!' && c <= u'~') return c - u'!';
    // U+00A1 follows the 94 glyphs "!" to "~" and gets index 94; U+00FF gets 94 + 94 = 188, the
    // last one.
    if (c > kNoBreakSpace && c <= 0xFF) return 94 + (c - kNoBreakSpace - 1);
    return -1;
}

}  // namespace

bool CGapiBitmapFont::CanDraw(char16_t c) {
    return c == u' ' || c == kNoBreakSpace || GlyphIndex(c) >= 0;
}

bool CGapiBitmapFont::GlyphRect(char16_t c, Rect& rect) const {
    if (c == u' ' || c == kNoBreakSpace) return false;
    int i = GlyphIndex(c);
    if (i < 0) i = GlyphIndex(u'?');
    if (!ready_) {
        // An empty cell makes the text loops of CGapiSurface neither draw nor advance.
        rect = {0, 0, 0, 0};
        return true;
    }
    rect = {starts_[i], 0, starts_[i + 1], GetHeight()};
    return true;
}
