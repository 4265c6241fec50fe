/*
 * Keeps one shared state that SeedRandom replaces and NextRandom advances.
 */
#include "game/Random.h"

#include "platform/os/Clock.h"

namespace {

std::uint32_t gState = 0;

}  // namespace

std::int32_t TimeSeed() {
    return static_cast<std::int32_t>(CClock::LocalSeconds());
}

void SeedRandom(std::uint32_t state) {
    gState = state;
}

std::uint32_t NextRandom() {
    const std::uint32_t q = gState / 44488;
    const std::uint32_t r = gState % 44488;
    std::uint32_t t = 48271u * r - 3399u * q;  // wraps as 32-bit two's complement
    // State 44488 gives q 1 and r 0, so t is -3399 and becomes 2147480248.
    if (static_cast<std::int32_t>(t) < 0) t += 2147483647u;
    gState = t;
    return t;
}
