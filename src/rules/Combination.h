#pragma once
// The rules that judge three cards and that tell whether the open cards still hold a move.
// Pure functions of suits and ranks; a joker has rank 0.

#include <vector>

enum CombinationKind { kNoCombination = 0, kSameValue = 1, kSequence = 2, kSameSuit = 3 };

constexpr int kJokerSuit = 4;
constexpr int kAceRank = 12;

struct CardFace {
    int suit;  // 0 spades, 1 clubs, 2 hearts, 3 diamonds, kJokerSuit
    int rank;  // 0 the two .. kAceRank; 0 for a joker
    bool IsJoker() const { return suit == kJokerSuit; }
};

struct Judgement {
    CombinationKind kind = kNoCombination;
    bool sameSuit = false;
};

// The three cards in selection order: falling rank, jokers last.
Judgement JudgeCards(const CardFace& a, const CardFace& b, const CardFace& c);
// The points of a judgement at a level, before the QuickHand bonus.
int CombinationPoints(const Judgement& j, int level);
// Whether the open cards can still make a combination (used once the deck is empty).
bool AnyMovePossible(const std::vector<CardFace>& open);
