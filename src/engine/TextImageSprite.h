#pragma once
// A text rendered once into a picture of its own, then drawn like any image sprite: one blit a
// frame, and it can move and fade. The background is the key colour (255, 2, 2); screens that
// want it transparent key it out with SetColorKeyFromPixel (sprite, 0, 0). The sprite owns its
// picture.

#include <memory>

#include "base/Str.h"
#include "engine/ImageSprite.h"

class CGapiBitmapFont;

class CTextImageSprite : public CImageSprite {
public:
    static constexpr COLORREF kBackground = RGB(255, 2, 2);

    CTextImageSprite(const CStr& text, CGapiBitmapFont* font, int anchorX, int anchorY, int layer,
                     bool visible, bool tappable, bool alphaMasked, int spacing);
    ~CTextImageSprite() override;

    virtual CStr GetText() const { return text_; }
    virtual CGapiBitmapFont* GetFont() const { return font_; }
    virtual void Measure();

private:
    CStr text_;
    CGapiBitmapFont* font_;
    int spacing_;
    std::unique_ptr<CGapiSurface> picture_;
};
