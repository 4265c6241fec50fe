#pragma once
// Logs of tournament games that the server's replay accepts, made on the game's table rules:
// one level, dealt from a seed of the tournament's form, played greedily and lost when its time
// runs out, with QuickHand bonuses chosen so that the game scores the wanted points.

#include <cstdint>
#include <string>

// The log, or "" when no deal tried reaches the score (reachable: 0, and from 500 on in steps
// of 100 for most values). The level starts levelStart seconds after the tournament's start, so
// that logs of equal scores can differ.
std::string MakeGameLog(std::int32_t tournamentSeed, std::uint32_t score,
                        std::int32_t levelStart = 60);
// The result's time of such a log, as the game sends it: its end in days, with six decimals.
std::string MadeGameDays(std::int32_t levelStart = 60);
