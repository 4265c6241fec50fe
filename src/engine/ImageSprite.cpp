/*
 * Draws one rectangle of a surface at the sprite's place, cut to the target before the blit. The
 * source rectangle shrinks as the position moves to the edge, so what remains visible stays where
 * the whole picture would have put it. Plain and masked pictures take separate blits at the end.
 */
#include "engine/ImageSprite.h"

#include "platform/gapi/GapiSurface.h"

// Without a surface, a width or height of -1 is kept as it is.
CImageSprite::CImageSprite(int anchorX, int anchorY, int layer, CGapiSurface* surface, int sourceX,
                           int sourceY, int width, int height, bool visible, bool tappable,
                           bool alphaMasked)
    : CSprite(anchorX, anchorY, layer, visible, tappable),
      surface_(surface),
      sourceX_(sourceX),
      sourceY_(sourceY),
      width_(width == -1 && surface ? surface->GetWidth() : width),
      height_(height == -1 && surface ? surface->GetHeight() : height),
      alphaMasked_(alphaMasked) {}

void CImageSprite::SetPosition(int x, int y) {
    PlaceBox(x, y, width_, height_);
}

void CImageSprite::Draw(CGapiSurface& target) {
    if (!surface_) return;
    Rect source{sourceX_, sourceY_, sourceX_ + width_, sourceY_ + height_};
    int x = Left(), y = Top();
    if (x < 0) {
        // At x -10, ten columns are cut from the source and drawing starts at 0.
        source.left -= x;
        x = 0;
    }
    // On a target 320 wide, a sprite 40 wide at 300 with source x 0 ends at 0 - 300 + 320 = 20.
    if (Left() + width_ > target.GetWidth()) source.right = sourceX_ - Left() + target.GetWidth();
    if (!alphaMasked_) {
        if (y < 0) {
            source.top -= y;
            y = 0;
        }
        if (Top() + height_ > target.GetHeight())
            source.bottom = sourceY_ - Top() + target.GetHeight();
    } else if (y < 0) {
        source.top -= y;
        y = 0;
    }

    // No blit of ours reports busy, so a failed blit is not tried again: the frame goes on
    // without the sprite.
    if (!alphaMasked_) {
        target.BltFast(x, y, surface_, &source, blitFlags_, &fx_);
        return;
    }
    // The mask takes the same cut as the picture: with height 40, source y 0 and 5 rows cut, it
    // runs from 45 to 80.
    const Rect alpha{source.left, source.top + height_, source.right, sourceY_ + 2 * height_};
    target.AlphaBltFast(x, y, surface_, &source, surface_, &alpha, 0, nullptr);
}

bool CImageSprite::IsHit(int x, int y) {
    return IsVisible() && IsTappable() && x >= Left() && x < Left() + width_ && y >= Top() &&
           y < Top() + height_;
}

void CImageSprite::GetRect(Rect& rect) const {
    rect = {Left(), Top(), Left() + width_, Top() + height_};
}

void CImageSprite::SetAlpha(int alpha) {
    fx_.opacity = static_cast<std::uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    if (fx_.opacity == 255) {
        blitFlags_ &= ~kBltOpacity;
    } else {
        blitFlags_ |= kBltOpacity;
    }
}

void CImageSprite::SetFrame(int column, int row) {
    sourceX_ = column * width_;
    sourceY_ = row * height_;
}

void CImageSprite::GetSourceRect(Rect& rect) const {
    rect = {sourceX_, sourceY_, sourceX_ + width_, sourceY_ + height_};
}

void CImageSprite::SetSourceRect(int x, int y, int width, int height) {
    sourceX_ = x;
    sourceY_ = y;
    width_ = width;
    height_ = height;
}
