#pragma once
// The random generator of the deal: Park and Miller's minimal standard generator, multiplier
// 48271, in Schrage's form. The game shares one process-wide generator between the deal and the
// burst animation (primary thread); the log replay gives every table its own.

#include <cstdint>

class CRandom {
public:
    explicit CRandom(std::uint32_t state = 0) : state_(state) {}
    void Seed(std::uint32_t state) { state_ = state; }
    std::uint32_t Next();  // advances the state and returns it; a state of 0 stays 0

private:
    std::uint32_t state_;
};

// The process-wide generator, re-seeded at every level start.
CRandom& SharedRandom();
void SeedRandom(std::uint32_t state);
std::uint32_t NextRandom();
