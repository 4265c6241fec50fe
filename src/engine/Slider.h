#pragma once
// A horizontal slider with a knob picture, value 0.0 (left) to 1.0 (right). It follows the
// stylus as one of the scene's input listeners, never as a tapped sprite. The anchor point is
// the left end of the track at its vertical centre. The knob belongs to the resource cache.

#include <functional>

#include "engine/InputListener.h"
#include "engine/Sprite.h"

class CScene;
class CGapiSurface;
class CSlider;

using SliderCallback = std::function<void(CScene*, CSlider*)>;

class CSlider : public CSprite, public CInputListener {
public:
    CSlider(int anchorX, int anchorY, int layer, CGapiSurface* knob, int width, int height,
            bool visible, bool tappable);

    void SetPosition(int x, int y) override;  // the slider stays where it was made
    void Draw(CGapiSurface& surface) override;
    bool IsHit(int /*x*/, int /*y*/) override { return false; }
    void GetRect(Rect& rect) const override;
    void OnInput(int type, int x, int y, std::uint32_t time) override;

    void SetCallback(SliderCallback callback) { callback_ = std::move(callback); }
    void SetValue(double value);
    double Value() const { return value_; }
    bool IsDragging() const { return dragging_; }

private:
    double ValueAt(int x) const;
    void Changed();

    double value_ = 0.5;
    CGapiSurface* knob_;
    int width_;
    int height_;
    int knobWidth_;
    int knobHeight_;
    bool dragging_ = false;
    SliderCallback callback_;
};
