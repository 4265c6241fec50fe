#pragma once
// The tests' one greedy player: the move it makes on a table is the first three open piles, in
// pile order, that make a combination. The log maker and the scripted games both choose by it,
// so a game the tests script and a log they make are dealt and played alike.

#include <vector>

#include "rules/Combination.h"
#include "rules/Table.h"

// The three piles in the order they are tapped, and what they make; false when none combine.
bool FindGreedyCombination(const CTable& table, std::vector<int>& taps, Judgement& judgement);
