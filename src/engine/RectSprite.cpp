/*
 * Fills a rectangle at the set opacity and can draw a frame over it, to which the opacity is not
 * passed.
 */
#include "engine/RectSprite.h"

#include <algorithm>

#include "platform/gapi/GapiSurface.h"

CRectSprite::CRectSprite(int anchorX, int anchorY, int layer, int width, int height,
                         COLORREF fillColor, bool visible, bool tappable)
    : CSprite(anchorX, anchorY, layer, visible, tappable),
      width_(width),
      height_(height),
      fillColor_(fillColor) {}

void CRectSprite::SetPosition(int x, int y) {
    PlaceBox(x, y, width_, height_);
}

void CRectSprite::Draw(CGapiSurface& surface) {
    const Rect r{Left(), Top(), Left() + width_, Top() + height_};
    surface.FillRect(&r, fillColor_, fx_.opacity != 255 ? kFillOpacity : 0, &fx_);
    if (framed_) surface.DrawRect(&r, frameColor_, 0, nullptr);
}

// Tests the box alone; CScene::HitTest asks for visible and tappable first.
bool CRectSprite::IsHit(int x, int y) {
    return x >= Left() && x < Left() + width_ && y >= Top() && y < Top() + height_;
}

void CRectSprite::GetRect(Rect& rect) const {
    rect = {Left(), Top(), Left() + width_, Top() + height_};
}

void CRectSprite::SetAlpha(int opacity) {
    // A value of 300 is held to 255, which makes Draw fill without the opacity flag.
    fx_.opacity = static_cast<std::uint32_t>(std::clamp(opacity, 0, 255));
}

void CRectSprite::SetFrame(bool framed, COLORREF color) {
    framed_ = framed;
    // Turning the frame off keeps its last colour.
    if (framed) frameColor_ = color;
}
