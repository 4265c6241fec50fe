#pragma once
// A filled rectangle, optionally framed and translucent. With opacity 0 it draws nothing and
// serves as an invisible tap area over a part of a picture that carries a label.

#include "engine/Sprite.h"

class CRectSprite : public CSprite {
public:
    CRectSprite(int anchorX, int anchorY, int layer, int width, int height, COLORREF fillColor,
                bool visible, bool tappable);

    void SetPosition(int x, int y) override;
    void Draw(CGapiSurface& surface) override;
    bool IsHit(int x, int y) override;
    void GetRect(Rect& rect) const override;
    void SetAlpha(int opacity) override;
    void SetFrame(bool framed, COLORREF color);
    void SetFillColor(COLORREF color) { fillColor_ = color; }
    int Opacity() const { return static_cast<int>(fx_.opacity); }

private:
    int width_;
    int height_;
    COLORREF fillColor_;
    COLORREF frameColor_ = RGB(0, 0, 0);
    bool framed_ = false;
    GDFILLRECTFX fx_;  // opaque until the screen sets it
};
