#pragma once
// The table of one level without a picture: the 54 cards on the 21 piles, the shuffle and the
// deal, which piles are open and which cards lie face up, a tap on the deck and the taking of a
// combination. A card is its creation index: 0..51 the suits in order (spades, clubs, hearts,
// diamonds), each from the two to the ace, then the two jokers. The game's card field shows a
// table; the log replay plays one. A table belongs to one thread at a time.

#include <cstdint>

#include "rules/Combination.h"

class CRandom;

class CTable {
public:
    struct PileRule {
        int closed, open, capacity;  // dealt face down, dealt face up (the top cards), room
        int coveredBy[2];            // piles that must be empty for this one to be open; -1: none
    };

    static constexpr int kPileCount = 21;
    static constexpr int kCardCount = 54;
    static constexpr int kDeck = 0;
    static constexpr int kWaste = 1;         // the open card
    static constexpr int kFirstField = 2;    // the field, three heaps
    static constexpr int kFirstTopRow = 15;  // the heaps' top row, open from the deal
    static constexpr int kLastField = 19;
    static constexpr int kDiscard = 20;
    static constexpr int kNoCard = -1;

    CTable();  // every pile empty, every card face down

    static CardFace FaceOf(int card);
    static const PileRule& RuleOf(int pile);
    // Whether a pile index is one the game tags and a log may name.
    static bool IsPile(int pile) { return pile >= 0 && pile < kPileCount; }

    void Shuffle(CRandom& random);  // one draw a position, on a copy of the creation order
    void Deal();                    // the shuffled cards onto the piles in index order
    int Dealt(int position) const { return shuffled_[position]; }

    int CardCount(int pile) const { return counts_[pile]; }
    bool IsEmpty(int pile) const { return counts_[pile] == 0; }
    int CardAt(int pile, int index) const { return piles_[pile][index]; }  // from the bottom
    int TopCard(int pile) const;  // kNoCard for an empty pile
    CardFace TopFace(int pile) const { return FaceOf(TopCard(pile)); }
    bool IsFaceDown(int card) const { return faceDown_[card]; }

    bool IsOpen(int pile) const;  // may the top card of the pile be selected
    void MoveTop(int from, int to, int n);
    void TurnTopUp(int pile);
    void FlipOpenCardsUp();
    void FlipCoveredCardsDown();
    void DrawFromDeck();  // a tap on the deck: the open card fills the lowest hole, a new one
    // The selected piles' top cards go to the discard pile; the cards they uncover turn up, and
    // an emptied waste pile takes the next card of the deck.
    void TakeCombination(const int* piles, int count);
    bool IsFieldClear() const;
    bool AnyMovePossible() const;
    void Clear();  // every pile empty

private:
    void SetFaces(int pile);  // the pile's top open-count cards face up, the rest face down

    std::uint8_t piles_[kPileCount][kCardCount];  // bottom first
    int counts_[kPileCount];
    bool faceDown_[kCardCount];
    std::uint8_t shuffled_[kCardCount];
};
