#pragma once
// Plays a level on the table model along with a script for the real binary: the same deal as
// the game, a greedy choice of combinations and deck taps, and the taps that make them.

#include <cstdint>
#include <string>
#include <vector>

#include "rules/Combination.h"
#include "rules/Table.h"

struct PlayedLevel {
    std::string script;  // the taps, each followed by a short wait
    int points = 0;      // the combinations' points with a full QuickHand each
    int combinations = 0;
    bool cleared = false;
    int deckLeft = 0;
    // Each move: {0} for a deck tap, or a combination's three piles in the order judged.
    std::vector<std::vector<int>> moves;
};

class CTablePlayer {
public:
    explicit CTablePlayer(std::uint32_t seed);

    // The first three open piles that make a combination, in the order they are tapped.
    bool FindCombination(std::vector<int>& taps, Judgement& j) const;
    void Take(const std::vector<int>& taps);
    // Greedy play: a combination when there is one, else the deck (at most maxDeckTaps in a
    // row), up to maxCombinations or until the game would end with no move left; each
    // combination made at once, with the full QuickHand.
    PlayedLevel Play(int level, int maxCombinations, int maxDeckTaps);
    const CTable& Table() const { return table_; }

    // A script line tapping the middle of a pile's top card.
    static std::string Tap(int pile);

private:
    CTable table_;
};
