/*
 * Derives the number from the elapsed time at each tick, so late ticks skip steps without losing
 * time.
 */
#include "engine/actions/CountdownAction.h"

#include <algorithm>

#include "engine/NumberSprite.h"

// At least one step, since Advance divides by the count.
CCountdownAction::CCountdownAction(CNumberSprite* target, int duration, int from, int to, int steps)
    : target_(target),
      duration_(duration),
      from_(from),
      to_(to),
      steps_(std::max(1, steps)),
      current_(from) {}

CCountdownAction::~CCountdownAction() = default;

void CCountdownAction::Start(std::int32_t tick) {
    CAction::Start(tick);
    SetPaused(false);
    current_ = from_;
    if (target_) target_->SetValue(from_);
}

void CCountdownAction::Stop() {
    SetFinished(true);
    current_ = to_;
    if (target_) target_->SetValue(to_);
}

void CCountdownAction::Advance(std::int32_t now) {
    if (IsPaused()) return;
    const std::int32_t elapsed = now - StartTime();
    const int stepTime = std::max(1, duration_ / steps_);
    // From 100 to 0 in 4 steps over 1000 ms, 600 ms gives 100 - 25 * 2 = 50. Any remainder of the
    // division is made up at the end.
    current_ = elapsed < duration_ ? from_ - ((from_ - to_) / steps_) * (elapsed / stepTime) : to_;
    if (target_) target_->SetValue(current_);
}
