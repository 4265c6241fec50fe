/*
 * Turns stylus events into a value and draws the knob at the matching place on the track. A press
 * inside the box starts a drag, moves then set the value even outside it, and the release ends the
 * drag; each step runs the callback.
 */
#include "engine/Slider.h"

#include <algorithm>

#include "engine/Scene.h"
#include "platform/gapi/GapiSurface.h"

CSlider::CSlider(int anchorX, int anchorY, int layer, CGapiSurface* knob, int width, int height,
                 bool visible, bool tappable)
    : CSprite(anchorX, anchorY, layer, visible, tappable),
      knob_(knob),
      width_(width),
      height_(std::max(height, knob ? knob->GetHeight() : 0)),
      knobWidth_(knob ? knob->GetWidth() : 0),
      knobHeight_(knob ? knob->GetHeight() : 0) {
    SetLeftTop(anchorX, anchorY - height_ / 2);
}

void CSlider::SetPosition(int /*x*/, int /*y*/) {
    SetAnchorPoint(Left(), Top());
}

void CSlider::Draw(CGapiSurface& surface) {
    if (!knob_) return;
    const int x = Left() + static_cast<int>((width_ - knobWidth_) * value_);
    surface.BltFast(x, Top() + (height_ - knobHeight_) / 2, knob_, nullptr, 0, nullptr);
}

void CSlider::GetRect(Rect& rect) const {
    rect = {Left(), Top(), Left() + width_, Top() + height_};
}

// Takes off half the knob's width so that its centre lands under the stylus. With Left() 10, width
// 120 and a knob of 20, x = 70 gives (70 - 10 - 10) / 100 = 0.5, and Draw puts the knob's left
// edge at 60.
double CSlider::ValueAt(int x) const {
    const int span = width_ - knobWidth_;
    if (span <= 0) return 0.0;
    const double v = static_cast<double>(x - knobWidth_ / 2 - Left()) / static_cast<double>(span);
    return std::clamp(v, 0.0, 1.0);
}

void CSlider::Changed() {
    if (callback_) callback_(CurrentScene(), this);
}

void CSlider::SetValue(double value) {
    value_ = value;
    Changed();
}

void CSlider::OnInput(int type, int x, int y, std::uint32_t /*time*/) {
    if (type == kInputStylusDown) {
        if (!IsVisible() || !IsTappable() || x < Left() || x >= Left() + width_ || y < Top() ||
            y >= Top() + height_)
            return;
        value_ = ValueAt(x);
        Changed();
        dragging_ = true;
    } else if (type == kInputStylusMove && dragging_) {
        value_ = ValueAt(x);
        Changed();
    } else if (type == kInputStylusUp && dragging_) {
        // Cleared first, so that the callback finds IsDragging() false on release.
        dragging_ = false;
        Changed();
    }
}
