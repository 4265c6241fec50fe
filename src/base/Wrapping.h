#pragma once
// Sums and differences of 32-bit numbers that come from the settings store or the clock. They
// wrap as two's complement, as the values always have, so no stored number makes them undefined.

#include <cstdint>

inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
