#pragma once
// A bitmap font: a picture holding the 189 glyphs "!" to "~" and U+00A1 to U+00FF (the printable
// characters of ISO 8859-1) in one row. Row 0 marks the first
// column of every glyph with a pure magenta pixel; a glyph runs to the next marker (the last one
// to the right edge). Pixels of the colour key, the pixel at (0, 4), are transparent.

#include <array>

#include "platform/gapi/GapiSurface.h"

class CGapiBitmapFont : public CGapiSurface {
public:
    static constexpr int kGlyphCount = 189;
    static constexpr COLORREF kMarker = RGB(255, 0, 255);

    // Reads the glyph markers of the loaded picture and paints them with the background.
    // Fails, leaving a font that draws nothing, when the picture does not hold 189 markers.
    HRESULT CreateFont(std::uint32_t flags, const void* fx);

    // The glyph's cell in the picture; false for a space or a no-break space. A character the
    // font lacks gives "?".
    bool GlyphRect(char16_t c, Rect& rect) const;
    int SpaceWidth() const { return GetHeight() / 3; }
    bool IsReady() const { return ready_; }
    // Whether the character has a glyph of its own or is one of the two spaces.
    static bool CanDraw(char16_t c);

private:
    std::array<int, kGlyphCount + 1> starts_{};  // the last entry is the picture's width
    bool ready_ = false;
};
