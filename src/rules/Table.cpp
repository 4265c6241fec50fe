/*
 * Plays the cards on arrays of card indices, each with a count, popping and pushing at the top.
 * Shuffle fixes an order that Deal then spreads over the piles by the rule table. Whether a pile
 * is open is worked out from the counts at each call, while a card's face-up state is stored, so
 * moves must be followed by the flip methods that bring it up to date.
 */
#include "rules/Table.h"

#include <vector>

#include "rules/Random.h"

namespace {

using PileRule = CTable::PileRule;

// A row's position is its pile index. The closed and open counts add up to the whole pack, 35 + 1
// + 13 + 5 = 54.
const PileRule kPileRules[CTable::kPileCount] = {
    {35, 0, 54, {-1, -1}},                                            // deck
    {0, 1, 54, {-1, -1}},                                             // waste pile
    {1, 0, 1, {9, -1}},                                               // left heap
    {1, 0, 1, {9, 10}},    {1, 0, 1, {10, -1}}, {1, 0, 1, {11, -1}},  // right heap
    {1, 0, 1, {11, 12}},   {1, 0, 1, {12, -1}}, {1, 0, 1, {13, 14}},  // middle heap
    {1, 0, 1, {15, -1}},   {1, 0, 1, {15, -1}}, {1, 0, 1, {16, -1}}, {1, 0, 1, {16, -1}},
    {1, 0, 1, {17, 18}},   {1, 0, 1, {18, 19}}, {0, 1, 1, {-1, -1}},  // the heaps' top row
    {0, 1, 1, {-1, -1}},   {0, 1, 1, {-1, -1}}, {0, 1, 1, {-1, -1}}, {0, 1, 1, {-1, -1}},
    {0, 0, 54, {-1, -1}},  // discard pile
};

}  // namespace

CTable::CTable() {
    for (int& n : counts_)
        n = 0;
    for (int i = 0; i < kCardCount; ++i) {
        faceDown_[i] = true;
        shuffled_[i] = static_cast<std::uint8_t>(i);
    }
}

const CTable::PileRule& CTable::RuleOf(int pile) {
    return kPileRules[pile];
}

// Card 30 gives suit 30 / 13 = 2 and rank 30 % 13 = 4.
CardFace CTable::FaceOf(int card) {
    return card < 52 ? CardFace{card / 13, card % 13} : CardFace{kJokerSuit, 0};
}

int CTable::TopCard(int pile) const {
    return counts_[pile] > 0 ? piles_[pile][counts_[pile] - 1] : kNoCard;
}

// Starts again from the creation order, so the result depends on the generator alone and not on an
// earlier shuffle. Another number or order of draws would deal a different table from the same
// seed.
void CTable::Shuffle(CRandom& random) {
    for (int i = 0; i < kCardCount; ++i)
        shuffled_[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < kCardCount; ++i) {
        const int j = static_cast<int>(random.Next() % kCardCount);
        const std::uint8_t swap = shuffled_[i];
        shuffled_[i] = shuffled_[j];
        shuffled_[j] = swap;
    }
}

void CTable::Deal() {
    int p = 0;
    for (int pile = 0; pile < kPileCount; ++pile) {
        counts_[pile] = 0;
        const int n = kPileRules[pile].closed + kPileRules[pile].open;
        for (int k = 0; k < n && p < kCardCount; ++k)
            piles_[pile][counts_[pile]++] = shuffled_[p++];
        SetFaces(pile);
    }
}

// Counts from the top: with one open card, i = 0 is face up and the rest face down. Covered field
// piles have no open cards, so a card moved there lies face down until TurnTopUp.
void CTable::SetFaces(int pile) {
    const int n = counts_[pile];
    for (int i = 0; i < n; ++i)
        faceDown_[piles_[pile][n - 1 - i]] = i >= kPileRules[pile].open;
}

// Moving several cards reverses them, since the topmost is laid down first. A pile with fewer than
// n cards gives what it has.
void CTable::MoveTop(int from, int to, int n) {
    std::uint8_t taken[kCardCount];
    int count = 0;
    while (count < n && counts_[from] > 0)
        taken[count++] = piles_[from][--counts_[from]];  // topmost first
    if (count > 0) SetFaces(from);
    for (int i = 0; i < count && counts_[to] < kPileRules[to].capacity; ++i)
        piles_[to][counts_[to]++] = taken[i];
    SetFaces(to);
}

void CTable::TurnTopUp(int pile) {
    if (!IsEmpty(pile)) faceDown_[TopCard(pile)] = false;
}

bool CTable::IsOpen(int pile) const {
    if (pile < kDeck || pile > kLastField || IsEmpty(pile)) return false;
    if (pile == kWaste || pile >= kFirstTopRow) return true;
    if (pile == kDeck) return false;
    for (int cover : kPileRules[pile].coveredBy)
        if (cover >= 0 && !IsEmpty(cover)) return false;
    return true;
}

void CTable::FlipOpenCardsUp() {
    for (int i = kDeck; i <= kLastField; ++i)
        if (IsOpen(i)) TurnTopUp(i);
}

void CTable::FlipCoveredCardsDown() {
    for (int i = kFirstField; i <= kLastField; ++i)
        if (!IsOpen(i) && !IsEmpty(i)) faceDown_[TopCard(i)] = true;
}

// The open card must leave before the deck's next card lands on it, or the new card would fill the
// hole. Filling pile 9 covers piles 2 and 3 again, hence the flip down.
void CTable::DrawFromDeck() {
    for (int i = kFirstField; i <= kLastField; ++i) {
        if (!IsEmpty(i)) continue;
        MoveTop(kWaste, i, 1);  // the open card fills the lowest hole
        TurnTopUp(i);
        FlipCoveredCardsDown();
        break;
    }
    if (!IsEmpty(kDeck)) {
        MoveTop(kDeck, kWaste, 1);
        TurnTopUp(kWaste);
    }
}

void CTable::TakeCombination(const int* piles, int count) {
    for (int i = 0; i < count; ++i)
        MoveTop(piles[i], kDiscard, 1);
    FlipOpenCardsUp();
    if (IsEmpty(kWaste) && !IsEmpty(kDeck)) {
        MoveTop(kDeck, kWaste, 1);
        TurnTopUp(kWaste);
    }
}

bool CTable::IsFieldClear() const {
    for (int i = kFirstField; i <= kLastField; ++i)
        if (!IsEmpty(i)) return false;
    return true;
}

bool CTable::AnyMovePossible() const {
    std::vector<CardFace> open;
    for (int i = kWaste; i <= kLastField; ++i)
        if (IsOpen(i)) open.push_back(TopFace(i));
    return ::AnyMovePossible(open);
}

void CTable::Clear() {
    for (int& n : counts_)
        n = 0;
}
