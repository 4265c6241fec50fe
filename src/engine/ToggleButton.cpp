#include "engine/ToggleButton.h"

#include "engine/Scene.h"
#include "sound/SoundEffect.h"

CToggleButton::CToggleButton(ToggleCallback callback, int anchorX, int anchorY, int layer,
                             CGapiSurface* surface, bool alphaMasked, int hitMargin,
                             CSoundEffect* sound)
    : CImageSprite(anchorX, anchorY, layer, surface, 0, 0, -1, -1, true, true, alphaMasked),
      sound_(sound),
      hitMargin_(hitMargin),
      callback_(std::move(callback)) {
    SetSourceRect(0, 0, Width() / 2, alphaMasked ? Height() / 2 : Height());
    if (sound_) sound_->AddRef();
}

CToggleButton::~CToggleButton() {
    if (sound_) sound_->Release();
}

void CToggleButton::SetState(bool on) {
    state_ = on;
    SetSourceRect(on ? Width() : 0, SourceY(), Width(), Height());
}

bool CToggleButton::IsHit(int x, int y) {
    if (!IsVisible() || !IsTappable() || y < Top() || y >= Top() + Height()) return false;
    const int m = hitMargin_;
    const bool inside = m >= 0 ? x >= Left() && x < Left() + Width() + m
                               : x >= Left() + m && x < Left() + Width() - m;
    if (!inside) return false;
    if (sound_) sound_->Play(false);
    SetState(!state_);
    if (callback_) callback_(CurrentScene(), this);
    return true;
}
