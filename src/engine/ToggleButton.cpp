/*
 * Keeps the visible half of the picture in step with the state by moving the source rectangle.
 */
#include "engine/ToggleButton.h"

#include <utility>

#include "engine/Scene.h"

CToggleButton::CToggleButton(ToggleCallback callback, int anchorX, int anchorY, int layer,
                             CGapiSurface* surface, bool alphaMasked, int hitMargin,
                             ToggleClick click)
    : CImageSprite(anchorX, anchorY, layer, surface, 0, 0, -1, -1, true, true, alphaMasked),
      click_(std::move(click)),
      hitMargin_(hitMargin),
      callback_(std::move(callback)) {
    // Width() is still the whole picture here; afterwards it is one half, which SetState uses as
    // the offset of the on state.
    SetSourceRect(0, 0, Width() / 2, alphaMasked ? Height() / 2 : Height());
}

void CToggleButton::SetState(bool on) {
    state_ = on;
    SetSourceRect(on ? Width() : 0, SourceY(), Width(), Height());
}

bool CToggleButton::IsHit(int x, int y) {
    if (!IsVisible() || !IsTappable() || y < Top() || y >= Top() + Height()) return false;
    const int m = hitMargin_;
    // With Left() 10, width 60 and a margin of -5, x from 5 to 74 hits.
    const bool inside = m >= 0 ? x >= Left() && x < Left() + Width() + m
                               : x >= Left() + m && x < Left() + Width() - m;
    if (!inside) return false;
    if (click_) click_();
    SetState(!state_);
    // The state is already flipped, so the callback reads the new one.
    if (callback_) callback_(CurrentScene(), this);
    return true;
}
