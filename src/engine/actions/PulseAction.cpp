/*
 * Derives opacity from the tick alone: tick 300 gives 155.
 */
#include "engine/actions/PulseAction.h"

void CPulseAction::Advance(std::int32_t now) {
    const std::uint32_t t = static_cast<std::uint32_t>(now);
    setOpacity_(static_cast<int>(255 - (t % 765) / 3));
}
