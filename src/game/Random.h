#pragma once
// The one random generator (shared by the deal and the burst animation) and the local clock's
// seed. Primary thread.

#include <cstdint>

// The local date and time in whole seconds since 1 January 1970.
std::int32_t TimeSeed();
void SeedRandom(std::uint32_t state);
// Park and Miller's minimal standard generator, multiplier 48271, in Schrage's form.
std::uint32_t NextRandom();
