#pragma once
// The cards the player has chosen, at most three, each named by its pile (the selected card is
// always that pile's top card). They stay in the order the judgement reads: falling rank, a
// newly chosen card before older ones of its rank, jokers last.

#include "rules/Combination.h"

class CTable;

class CSelection {
public:
    static constexpr int kFull = 3;

    int Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    bool IsFull() const { return count_ == kFull; }
    int PileAt(int index) const { return piles_[index]; }
    const int* Piles() const { return piles_; }
    int IndexOf(int pile) const;  // -1 when the pile is not selected

    // Selects the top card of an open pile in its place, or deselects it when it is selected.
    // Returns true when it was added.
    bool Toggle(int pile, const CTable& table);
    void RemoveAt(int index);
    void Clear() { count_ = 0; }
    // The judgement of a full selection; none for fewer cards.
    Judgement Judge(const CTable& table) const;

private:
    int piles_[kFull] = {0, 0, 0};
    int count_ = 0;
};
