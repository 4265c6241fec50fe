#pragma once
// A two-state button on one picture: the off state on the left half, the on state on the
// right (masks in the lower half when masked). A tap that hits it gives its click, flips the
// state and calls the callback, all inside hit testing, before the scene hears of the tap.
// A hit margin of m >= 0 widens the tap area m pixels to the right (to take in a caption); a
// negative one widens it |m| on both sides.

#include <functional>

#include "engine/ImageSprite.h"

class CScene;
class CToggleButton;

using ToggleCallback = std::function<void(CScene*, CToggleButton*)>;
// What a hit sounds like, given by the screen that owns the sound; empty: silent.
using ToggleClick = std::function<void()>;

class CToggleButton : public CImageSprite {
public:
    CToggleButton(ToggleCallback callback, int anchorX, int anchorY, int layer,
                  CGapiSurface* surface, bool alphaMasked, int hitMargin, ToggleClick click);

    bool IsHit(int x, int y) override;
    void SetState(bool on);
    bool GetState() const { return state_; }

private:
    ToggleClick click_;
    bool state_ = false;
    int hitMargin_;
    ToggleCallback callback_;
};
