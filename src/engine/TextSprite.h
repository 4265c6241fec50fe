#pragma once
// A text drawn live every frame: glyph by glyph with a bitmap font, or in one colour with the
// built-in font. A text larger than its maximum area shows its end: the beginning is cut off.
// Suits short and changing texts; CTextImageSprite suits fixed or animated ones.

#include <functional>

#include "base/Str.h"
#include "engine/Sprite.h"

class CGapiBitmapFont;
class CGapiSurface;

class CTextSprite : public CSprite {
public:
    CTextSprite(const CStr& text, int anchorX, int anchorY, int layer, bool visible, bool tappable,
                int spacing);

    void SetPosition(int x, int y) override;
    void Draw(CGapiSurface& surface) override;
    bool IsHit(int x, int y) override;
    void GetRect(Rect& rect) const override;
    virtual void SetText(const CStr& text);
    virtual CStr GetText() const { return text_; }
    virtual void SetFont(CGapiBitmapFont* font);
    virtual CGapiBitmapFont* GetFont() const { return font_; }
    virtual void SetColor(COLORREF color) { color_ = color; }  // the built-in font's colour
    virtual void GetSize(int& width, int& height) const;
    virtual void Measure();
    virtual void SetMaxSize(int maxWidth, int maxHeight);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Spacing() const { return spacing_; }

    // Measures text on the frame's back buffer (or a scratch surface without a frame).
    static int MeasureText(const CStr& text, const CGapiBitmapFont* font);
    // Draws text character by character, each followed by spacing extra pixels.
    static void DrawSpaced(CGapiSurface& surface, int x, int y, const CStr& text,
                           const CGapiBitmapFont* font, int spacing);
    // Draws a text of width by height whole aside (draw puts it at a point of a surface) and
    // shows at (x, y) only its last maxWidth columns, less the very last one.
    static void DrawEnd(CGapiSurface& surface, int x, int y, int width, int height, int maxWidth,
                        const std::function<void(CGapiSurface&, int, int)>& draw);

private:
    void DrawText(CGapiSurface& surface, int x, int y);

    CStr text_;
    CGapiBitmapFont* font_ = nullptr;
    COLORREF color_ = RGB(255, 255, 255);
    int width_ = 0;
    int height_ = 0;
    int maxWidth_ = 10000;
    int maxHeight_ = 10000;
    int spacing_;
};
