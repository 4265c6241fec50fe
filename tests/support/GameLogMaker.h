#pragma once
// Logs of tournament games that the server's replay accepts, made on the game's table rules:
// one level, dealt from a seed of the tournament's form, played greedily and lost when its time
// runs out, with QuickHand bonuses chosen so that the game scores the wanted points.

#include <cstdint>
#include <string>

// The log, or "" when no deal tried reaches the score (reachable: 0, and from 500 on in steps
// of 100 for most values).
std::string MakeGameLog(std::int32_t tournamentSeed, std::uint32_t score);
