/*
 * Places and fades the sprite by the fraction of the duration that has passed, so the result does
 * not depend on how often it is advanced.
 */
#include "engine/actions/FlightAction.h"

#include "engine/Scene.h"

CFlightAction::CFlightAction(CScene* scene, CSprite* target, FlightPoint from, FlightPoint to,
                             int duration)
    : scene_(scene), target_(target), from_(from), to_(to), duration_(duration) {
    scene_->AddSprite(target_.Get());
}

CFlightAction::~CFlightAction() {
    scene_->RemoveSprite(target_.Get());
}

void CFlightAction::Start(std::int32_t tick) {
    CAction::Start(tick);
    target_->PlaceAt(from_.x, from_.y);
}

void CFlightAction::Advance(std::int32_t now) {
    if (IsPaused()) return;
    const std::int32_t elapsed = now - StartTime();
    // Leaves the sprite at its last placement, and keeps a duration of 0 from reaching the
    // division.
    if (elapsed >= duration_) {
        Stop();
        return;
    }
    const float f = static_cast<float>(elapsed) / static_cast<float>(duration_);
    target_->PlaceAt(
        static_cast<int>(static_cast<float>(from_.x) + static_cast<float>(to_.x - from_.x) * f),
        static_cast<int>(static_cast<float>(from_.y) + static_cast<float>(to_.y - from_.y) * f));
    // A quarter of the way, the opacity is 191.
    target_->SetAlpha(static_cast<int>(255.0f - 255.0f * f));
}
