/*
 * Reads the local clock and narrows its seconds to 32 bits.
 */
#include "game/TimeSeed.h"

#include "platform/os/Clock.h"

std::int32_t TimeSeed() {
    return static_cast<std::int32_t>(CClock::LocalSeconds());
}
