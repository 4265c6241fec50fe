/*
 * Judges trios of open piles, each through a fresh selection, until one combines.
 */
#include "GreedyPlayer.h"

#include "rules/Selection.h"

bool FindGreedyCombination(const CTable& table, std::vector<int>& taps, Judgement& judgement) {
    std::vector<int> open;
    for (int i = CTable::kWaste; i <= CTable::kLastField; ++i)
        if (table.IsOpen(i)) open.push_back(i);
    // The indexes rise, so each trio is tried once: 5 open piles give 10 trios, fewer than three
    // give none.
    for (std::size_t a = 0; a < open.size(); ++a)
        for (std::size_t b = a + 1; b < open.size(); ++b)
            for (std::size_t c = b + 1; c < open.size(); ++c) {
                CSelection s;
                for (int pile : {open[a], open[b], open[c]})
                    s.Toggle(pile, table);
                // Overwritten at each try, so it counts only when the result is true.
                judgement = s.Judge(table);
                if (judgement.kind != kNoCombination) {
                    taps = {open[a], open[b], open[c]};
                    return true;
                }
            }
    return false;
}
