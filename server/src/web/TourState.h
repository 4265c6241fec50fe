#pragma once
// What every standings page works out the same way from a tournament and its rows: its state at
// a moment, the ranks of its rows, and when each row was played.

#include <cstdint>
#include <vector>

#include "store/Store.h"

// Closing: over, but results whose game ended in time may still come; over is final.
enum TourState { kNotStarted = 0, kRunning = 1, kOver = 2, kClosing = 3 };

// now: seconds since 1970 (UTC).
int StateOf(std::int64_t start, std::int64_t end, std::int64_t grace, std::int64_t now);
int StateOf(const TournamentRecord& t, std::int64_t now);
const char* StateWord(int state);  // as the pages write it: "not started"
const char* StateKey(int state);   // as the JSON and the class names write it: "upcoming"

// Equal scores share a rank, and the next score takes the rank its position gives it (1, 2, 2, 4).
std::vector<int> Ranks(const std::vector<ResultRecord>& rows);
// Whether the row at i shares its rank with a neighbour.
bool SharedRank(const std::vector<int>& ranks, std::size_t i);
// The second a result was played: the game sends days since the start with six decimals.
std::int64_t PlayedAt(const TournamentRecord& t, double days);
