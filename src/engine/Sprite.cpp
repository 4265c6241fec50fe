/*
 * Keeps the anchor point and works out the top-left corner from it, so that a change of either
 * position or anchors places the sprite anew.
 */
#include "engine/Sprite.h"

CSprite::CSprite(int anchorX, int anchorY, int layer, bool visible, bool tappable)
    : left_(anchorX),
      top_(anchorY),
      layer_(layer),
      visible_(visible),
      tappable_(tappable),
      anchorX_(anchorX),
      anchorY_(anchorY) {}

void CSprite::SetPosition(int x, int y) {
    PlaceBox(x, y, 0, 0);
}

void CSprite::PlaceBox(int x, int y, int width, int height) {
    anchorX_ = x;
    anchorY_ = y;
    left_ = horizontalAnchor_ == kAnchorCentre ? x - width / 2
            : horizontalAnchor_ == kAnchorEnd  ? x - width
                                               : x;
    top_ = verticalAnchor_ == kAnchorCentre ? y - height / 2
           : verticalAnchor_ == kAnchorEnd  ? y - height
                                            : y;
}

bool CSprite::IsHit(int x, int y) {
    Rect r;
    GetRect(r);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void CSprite::GetRect(Rect& rect) const {
    // Empty, so the base IsHit is false at every point; a subclass with a size overrides this.
    rect = {left_, top_, left_, top_};
}

void CSprite::SetAnchor(int horizontal, int vertical) {
    horizontalAnchor_ = horizontal;
    verticalAnchor_ = vertical;
    // A virtual call, so that an override can place the box with its own size.
    SetPosition(anchorX_, anchorY_);
}

