#include "rules/Random.h"

std::uint32_t CRandom::Next() {
    const std::uint32_t q = state_ / 44488;
    const std::uint32_t r = state_ % 44488;
    // 2147483647 is 44488 * 48271 + 3399, so this difference equals the full product modulo that
    // prime without needing 64 bits. State 44488 gives -3399, lifted to 2147480248.
    std::uint32_t t = 48271u * r - 3399u * q;  // wraps as 32-bit two's complement
    if (static_cast<std::int32_t>(t) < 0) t += 2147483647u;
    state_ = t;
    return t;
}

CRandom& SharedRandom() {
    static CRandom shared;
    return shared;
}

void SeedRandom(std::uint32_t state) {
    SharedRandom().Seed(state);
}

std::uint32_t NextRandom() {
    return SharedRandom().Next();
}
