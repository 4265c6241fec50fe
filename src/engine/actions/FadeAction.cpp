/*
 * Computes the opacity from the time since the current ramp began and restarts that time after
 * each full ramp.
 */
#include "engine/actions/FadeAction.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/Sprite.h"

CFadeAction::CFadeAction(CSprite* target, int from, int to, int duration, int repetitions,
                         bool removeAtEnd)
    : target_(target),
      from_(from),
      to_(to),
      duration_(duration),
      repetitions_(repetitions),
      remaining_(repetitions == 0 ? -1 : repetitions),
      removeAtEnd_(removeAtEnd) {}

// The sprite leaves the scene when the action is destroyed, not when it stops.
CFadeAction::~CFadeAction() {
    if (removeAtEnd_) {
        if (CScene* scene = CurrentScene()) scene->RemoveSprite(target_.Get());
    }
}

void CFadeAction::Start(std::int32_t tick) {
    CAction::Start(tick);
    target_->SetAlpha(from_);
}

void CFadeAction::Stop() {
    target_->SetAlpha(to_);
    SetFinished(true);
}

void CFadeAction::Advance(std::int32_t now) {
    const std::int32_t elapsed = now - StartTime();
    const float f =
        duration_ > 0 ? static_cast<float>(elapsed) / static_cast<float>(duration_) : 1.0f;
    const int opacity =
        static_cast<int>(static_cast<float>(from_) - f * static_cast<float>(from_ - to_));
    // A late tick overshoots: 255 to 0 over 200 ms gives -63 at 250 ms, hence the clamp.
    target_->SetAlpha(std::clamp(opacity, 0, 255));
    if (elapsed >= duration_) {
        SetStartTime(now);
        // An endless fade keeps its -1 and so never reaches 0.
        if (repetitions_ != 0) --remaining_;
    }
    if (remaining_ == 0) Stop();
}
