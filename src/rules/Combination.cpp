/*
 * Judging and scoring are two steps: JudgeCards turns three ordered cards into a kind and a suit
 * flag, and CombinationPoints turns those into points. AnyMovePossible does not call the judge; it
 * counts the open cards by suit and rank, so their order does not matter to it.
 */
#include "rules/Combination.h"

#include <algorithm>

Judgement JudgeCards(const CardFace& c1, const CardFace& c2, const CardFace& c3) {
    Judgement j;
    const int jokers = c1.IsJoker() + c2.IsJoker() + c3.IsJoker();
    // A later rule wins: same value beats sequence beats same suit; the suit flag stays.
    if (jokers == 2) {
        j.kind = kSameValue;
        j.sameSuit = true;
    } else if (jokers == 1) {
        // With the joker last, c1 and c2 are the real cards and r1 is not below r2.
        const int r1 = c1.rank, r2 = c2.rank;
        if (c1.suit == c2.suit) {
            j.kind = kSameSuit;
            j.sameSuit = true;
        }
        if (r1 == r2) {
            // The joker fills the gap or extends the run: ranks 7 and 5 take it as 6. An ace also
            // counts low, beside rank 0 or 1.
            j.kind = kSameValue;
        } else if (r1 == r2 + 1 || r1 == r2 + 2 || (r1 == kAceRank && (r2 == 0 || r2 == 1))) {
            j.kind = kSequence;
        }
    } else if (jokers == 0) {
        const int r1 = c1.rank, r2 = c2.rank, r3 = c3.rank;
        if (c1.suit == c2.suit && c2.suit == c3.suit) {
            j.kind = kSameSuit;
            j.sameSuit = true;
        }
        // The ace joins both ends: 12, 11, 0 runs through it and 12, 1, 0 starts with it.
        if (r1 == r2 && r2 == r3) {
            j.kind = kSameValue;
        } else if ((r1 == r2 + 1 && r2 == r3 + 1) || (r1 == kAceRank && r2 == 11 && r3 == 0) ||
                   (r1 == kAceRank && r2 == 1 && r3 == 0)) {
            j.kind = kSequence;
        }
    }
    return j;
}

int CombinationPoints(const Judgement& j, int level) {
    int points = 0;
    // The suit adds to a better kind; a plain kSameSuit is paid below instead. At level 2 a suited
    // sequence gives 1000 + 2000 = 3000.
    if (j.sameSuit && (j.kind == kSameValue || j.kind == kSequence)) points += 500 * level;
    if (j.kind == kSameValue) points += 2000 * level;
    if (j.kind == kSequence) points += 1000 * level;
    if (j.kind == kSameSuit) points += 500 * level;
    return points;
}

bool AnyMovePossible(const std::vector<CardFace>& open) {
    int jokers = 0;
    int suits[4] = {0, 0, 0, 0};
    int ranks[13] = {0};
    for (const CardFace& c : open) {
        if (c.IsJoker())
            ++jokers;
        else
            ++suits[c.suit];
        ++ranks[c.rank];
    }
    if (jokers >= 2 && open.size() >= 3) return true;
    for (int s : suits)
        if (s + jokers >= 3) return true;
    // The bounds keep both neighbours inside the array; runs that wrap at the ace are tested last.
    for (int r = 1; r < 12; ++r)
        if (ranks[r] && ranks[r - 1] && ranks[r + 1]) return true;
    for (int r = 0; r < 13; ++r)
        if (ranks[r] >= 3) return true;
    return ranks[kAceRank] && ranks[0] && (ranks[11] || ranks[1]);
}
