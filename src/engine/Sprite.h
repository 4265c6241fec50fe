#pragma once
// Anything a scene draws. The sprite's drawn rectangle follows its anchor point: the point
// last given to SetPosition, taken as its left, centre or right edge (and top, centre or
// bottom) as the anchors say. Primary thread only.

#include <cstdint>

#include "base/RefCounted.h"
#include "platform/gapi/GapiTypes.h"

class CGapiSurface;

enum SpriteAnchor { kAnchorStart = 0, kAnchorCentre = 1, kAnchorEnd = 2 };

class CSprite : public CRefCounted {
public:
    CSprite(int anchorX, int anchorY, int layer, bool visible, bool tappable);

    virtual void SetPosition(int x, int y);
    virtual void Draw(CGapiSurface& /*surface*/) {}
    virtual bool IsHit(int x, int y);
    virtual void GetRect(Rect& rect) const;
    virtual void SetAlpha(int /*alpha*/) {}

    void SetAnchor(int horizontal, int vertical);
    // Puts the top-left corner at the point and makes it the anchor point (piles and flights
    // move their sprites so).
    void PlaceAt(int left, int top) {
        left_ = left;
        top_ = top;
        anchorX_ = left;
        anchorY_ = top;
    }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Layer() const { return layer_; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsTappable() const { return tappable_; }
    void SetTappable(bool tappable) { tappable_ = tappable; }
    int AnchorX() const { return anchorX_; }
    int AnchorY() const { return anchorY_; }

protected:
    // Places left and top so that the anchor point sits where the anchors say on a box of
    // width by height.
    void PlaceBox(int x, int y, int width, int height);
    void SetLeftTop(int left, int top) {
        left_ = left;
        top_ = top;
    }
    void SetAnchorPoint(int x, int y) {
        anchorX_ = x;
        anchorY_ = y;
    }

private:
    int left_;
    int top_;
    const int layer_;
    int tag_ = 0;
    bool visible_;
    bool tappable_;
    int horizontalAnchor_ = kAnchorStart;
    int verticalAnchor_ = kAnchorStart;
    int anchorX_;
    int anchorY_;
};
