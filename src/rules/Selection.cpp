/*
 * Keeps up to three chosen piles sorted by their top cards' rank as they are added, so Judge can
 * pass the three faces on as they stand.
 */
#include "rules/Selection.h"

#include "rules/Table.h"

int CSelection::IndexOf(int pile) const {
    for (int i = 0; i < count_; ++i)
        if (piles_[i] == pile) return i;
    return -1;
}

bool CSelection::Toggle(int pile, const CTable& table) {
    const int present = IndexOf(pile);
    if (present >= 0) {
        RemoveAt(present);
        return false;
    }
    if (IsFull()) return false;
    const CardFace face = table.TopFace(pile);
    int at = count_;
    // A joker keeps the end position. Other cards go before the first of equal or lower rank: rank
    // 7 into 10, 7 lands at index 1.
    if (!face.IsJoker()) {
        for (int i = 0; i < count_; ++i)
            if (table.TopFace(piles_[i]).rank <= face.rank) {
                at = i;
                break;
            }
    }
    for (int i = count_; i > at; --i)
        piles_[i] = piles_[i - 1];
    piles_[at] = pile;
    ++count_;
    return true;
}

void CSelection::RemoveAt(int index) {
    for (int i = index; i + 1 < count_; ++i)
        piles_[i] = piles_[i + 1];
    --count_;
}

Judgement CSelection::Judge(const CTable& table) const {
    if (!IsFull()) return {};
    return JudgeCards(table.TopFace(piles_[0]), table.TopFace(piles_[1]), table.TopFace(piles_[2]));
}
