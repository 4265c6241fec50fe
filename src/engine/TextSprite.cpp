/*
 * Shows a string in a box whose size is measured once, when the text or the font changes, and then
 * reused for placing, hit testing and drawing. SetText and SetFont therefore measure first and
 * place afterwards, because placing needs the new size. Drawing goes straight to the surface while
 * the text fits its maximum area; otherwise the text is drawn aside and its end is copied over.
 */
#include "engine/TextSprite.h"

#include <algorithm>

#include "engine/FrameHost.h"
#include "platform/gapi/BuiltinFont.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"

namespace {

// Measuring needs a surface even when nothing is shown. Without a frame, a one-pixel scratch
// surface is created on first use and kept for later calls.
CGapiSurface& MeasuringSurface() {
    if (CFrameHost* frame = CFrameHost::Current()) return frame->BackBuffer();
    static CGapiSurface scratch;
    if (scratch.GetWidth() == 0) scratch.CreateSurface(1, 1, 1);
    return scratch;
}

}  // namespace

CTextSprite::CTextSprite(const CStr& text, int anchorX, int anchorY, int layer, bool visible,
                         bool tappable, int spacing)
    : CSprite(anchorX, anchorY, layer, visible, tappable), spacing_(spacing) {
    // No font is set yet, so this first measurement uses the built-in font; SetFont measures
    // again.
    SetText(text);
}

int CTextSprite::MeasureText(const CStr& text, const CGapiBitmapFont* font) {
    int width = 0;
    if (font) {
        MeasuringSurface().DrawTextW(0, 0, text.Chars(), font, kTextMeasure, &width);
    } else {
        MeasuringSurface().DrawTextW(0, 0, text.Chars(), RGB(0, 0, 0), kTextMeasure, &width);
    }
    return width;
}

void CTextSprite::DrawSpaced(CGapiSurface& surface, int x, int y, const CStr& text,
                             const CGapiBitmapFont* font, int spacing) {
    // The second element stays 0 and ends the one-character string.
    char16_t one[2] = {0, 0};
    int advance = 0;
    for (int i = 0; i < text.Length(); ++i) {
        one[0] = text.At(i);
        int width = 0;
        surface.DrawTextW(x + advance, y, one, font, kTextDraw, &width);
        // Widths of 8 and 6 with a spacing of 2 put the third character at x + 18.
        advance += width + spacing;
    }
}

void CTextSprite::Measure() {
    // Spacing counts once per character, the last included, just as DrawSpaced advances.
    width_ = MeasureText(text_, font_) + spacing_ * text_.Length();
    height_ = font_ ? font_->GetHeight() : kBuiltinHeight;
}

void CTextSprite::SetText(const CStr& text) {
    text_ = text;
    Measure();
    SetPosition(AnchorX(), AnchorY());
}

void CTextSprite::SetFont(CGapiBitmapFont* font) {
    font_ = font;
    Measure();
    SetPosition(AnchorX(), AnchorY());
}

void CTextSprite::GetSize(int& width, int& height) const {
    width = width_;
    height = height_;
}

void CTextSprite::SetMaxSize(int maxWidth, int maxHeight) {
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
}

void CTextSprite::SetPosition(int x, int y) {
    PlaceBox(x, y, width_, height_);
}

bool CTextSprite::IsHit(int x, int y) {
    Rect r;
    GetRect(r);
    // The right and bottom edges are outside: a box at 10 that is 20 wide takes x from 10 to 29.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void CTextSprite::GetRect(Rect& rect) const {
    rect = {Left(), Top(), Left() + std::min(width_, maxWidth_),
            Top() + std::min(height_, maxHeight_)};
}

void CTextSprite::DrawText(CGapiSurface& surface, int x, int y) {
    if (font_) {
        DrawSpaced(surface, x, y, text_, font_, spacing_);
    } else {
        surface.DrawTextW(x, y, text_.Chars(), color_, kTextDraw, nullptr);
    }
}

void CTextSprite::Draw(CGapiSurface& surface) {
    if (width_ <= maxWidth_ && height_ <= maxHeight_) {
        DrawText(surface, Left(), Top());
        return;
    }
    DrawEnd(surface, Left(), Top(), width_, height_, maxWidth_,
            [this](CGapiSurface& s, int x, int y) { DrawText(s, x, y); });
}

void CTextSprite::DrawEnd(CGapiSurface& surface, int x, int y, int width, int height, int maxWidth,
                          const std::function<void(CGapiSurface&, int, int)>& draw) {
    CGapiSurface aside;
    if (aside.CreateSurface(1, width, height) != S_OK) return;
    // The key is read before drawing, while pixel (0, 0) is still background; a glyph covering it
    // would otherwise make the text's colour transparent.
    aside.SetColorKey(aside.GetPixel(0, 0));
    draw(aside, 0, 0);
    // A width of 300 with a maximum of 120 copies columns 180 to 298.
    const Rect end{width - maxWidth, 0, width - 1, height};
    surface.BltFast(x, y, &aside, &end, kBltKeySrc, nullptr);
}
