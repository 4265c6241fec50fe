/*
 * Starts an action at a clock tick and clears its finished mark.
 */
#include "engine/Action.h"

#include "platform/os/Clock.h"

void CAction::StartNow() {
    Start(static_cast<std::int32_t>(CClock::TickCount()));
}

void CAction::Start(std::int32_t tick) {
    startTime_ = tick;
    finished_ = false;
}
