/*
 * Measures a text, draws it once into a surface of its own and hands that surface to the image
 * sprite base for drawing. The constructor does this through Measure, which builds a new picture
 * on each call.
 */
#include "engine/TextImageSprite.h"

#include "engine/TextSprite.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/gapi/GapiSurface.h"

CTextImageSprite::CTextImageSprite(const CStr& text, CGapiBitmapFont* font, int anchorX,
                                   int anchorY, int layer, bool visible, bool tappable,
                                   bool alphaMasked, int spacing)
    : CImageSprite(anchorX, anchorY, layer, nullptr, 0, 0, 0, 0, visible, tappable, alphaMasked),
      text_(text),
      font_(font),
      spacing_(spacing) {
    Measure();
}

CTextImageSprite::~CTextImageSprite() = default;

void CTextImageSprite::Measure() {
    // One spacing fewer than a live text: none after the last character.
    const int width = CTextSprite::MeasureText(text_, font_) + spacing_ * (text_.Length() - 1);
    const int height = font_ ? font_->GetHeight() : 0;
    SetSourceRect(0, 0, width, height);
    auto picture = std::make_unique<CGapiSurface>();
    if (picture->CreateSurface(1, width, height) == S_OK) {
        // The fill comes before the text, as it would otherwise paint over the characters.
        picture->FillRect(nullptr, kBackground, 0, nullptr);
        picture->SetColorKey(kBackground);
        CTextSprite::DrawSpaced(*picture, 0, 0, text_, font_, spacing_);
        picture_ = std::move(picture);
    } else {
        picture_.reset();
    }
    // The base gets a plain pointer while picture_ keeps ownership; it is null when the surface
    // could not be created.
    SetSurface(picture_.get());
    SetPosition(AnchorX(), AnchorY());
}
