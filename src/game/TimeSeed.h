#pragma once
// The local clock as the deal and the game log read it.

#include <cstdint>

// The local date and time in whole seconds since 1 January 1970.
std::int32_t TimeSeed();
