#include "game/CardField.h"

#include "engine/Scene.h"
#include "game/Random.h"

namespace {

constexpr int w = CCardField::kCardWidth;
constexpr int h = CCardField::kCardHeight;

struct PileSpec {
    int x, y, layer, closed, open, capacity;
    int coveredBy[2];  // -1: none
};

const PileSpec kPiles[CCardField::kPileCount] = {
    {162 - w, 238 - h, 28, 35, 0, 54, {-1, -1}},  // deck
    {163, 238 - h, 28, 0, 1, 54, {-1, -1}},       // waste pile
    {10, 40, 23, 1, 0, 1, {9, -1}},               // left heap
    {10 + w, 40, 23, 1, 0, 1, {9, 10}},
    {10 + 2 * w, 40, 23, 1, 0, 1, {10, -1}},
    {200, 40, 23, 1, 0, 1, {11, -1}},  // right heap
    {200 + w, 40, 23, 1, 0, 1, {11, 12}},
    {200 + 2 * w, 40, 23, 1, 0, 1, {12, -1}},
    {144, 80, 23, 1, 0, 1, {13, 14}},  // middle heap
    {w / 2 + 10, 60, 25, 1, 0, 1, {15, -1}},
    {w / 2 + 10 + w, 60, 25, 1, 0, 1, {15, -1}},
    {w / 2 + 200, 60, 25, 1, 0, 1, {16, -1}},
    {w / 2 + 200 + w, 60, 25, 1, 0, 1, {16, -1}},
    {144 - w / 2, 100, 25, 1, 0, 1, {17, 18}},
    {144 - w / 2 + w, 100, 25, 1, 0, 1, {18, 19}},
    {w + 10, 80, 27, 0, 1, 1, {-1, -1}},  // the open tops of the heaps
    {w + 200, 80, 27, 0, 1, 1, {-1, -1}},
    {144 - w, 120, 27, 0, 1, 1, {-1, -1}},
    {144, 120, 27, 0, 1, 1, {-1, -1}},
    {144 + w, 120, 27, 0, 1, 1, {-1, -1}},
    {-100, -100, 1, 0, 0, 54, {-1, -1}},  // discard pile, off screen
};

constexpr int kBackRow = 5;

}  // namespace

CCardField::CCardField(CScene* scene, const CardList& cards, const CGrowArray<CPileSprite*>& piles)
    : scene_(scene), piles_(piles), cards_(cards) {
    for (CCardSprite* card : cards_)
        card->AddRef();
    for (CPileSprite* pile : piles_) {
        pile->AddRef();
        if (scene_) scene_->AddSprite(pile);
    }
}

CCardField::~CCardField() {
    for (CPileSprite* pile : piles_) {
        if (scene_) scene_->RemoveSprite(pile);
        pile->Release();
    }
    for (CCardSprite* card : cards_)
        card->Release();
}

CCardField* CCardField::Build(CScene* scene, CGapiSurface* sheet) {
    CardList cards;
    for (int i = 0; i < kCardCount; ++i) {
        const int suit = i < 52 ? i / 13 : 4, rank = i < 52 ? i % 13 : 0;
        auto* card = new CCardSprite(suit, rank, 0, 0, 0, sheet, w, h, true, false, true, kBackRow);
        card->SetFaceDown(true);
        cards.Add(card);
    }
    CGrowArray<CPileSprite*> piles;
    for (int i = 0; i < kPileCount; ++i) {
        const PileSpec& p = kPiles[i];
        auto* pile = new CPileSprite(p.x, p.y, p.layer, true, true);
        pile->SetTag(kPileTagBase + i);
        pile->SetCounts(p.closed, p.open, p.capacity);
        if (i == kDeck) pile->SetOffsets(0, 0, 0, 0, 1);
        if (i == kWaste) pile->SetOffsets(0, 0, 0, 0, 0);
        piles.Add(pile);
    }
    return new CCardField(scene, cards, piles);
}

void CCardField::Shuffle() {
    shuffled_ = cards_;
    for (int i = 0; i < kCardCount; ++i) {
        const int j = static_cast<int>(NextRandom() % kCardCount);
        CCardSprite* swap = shuffled_[i];
        shuffled_[i] = shuffled_[j];
        shuffled_[j] = swap;
    }
}

void CCardField::Deal() {
    if (shuffled_.Count() != kCardCount) shuffled_ = cards_;
    int p = 0;
    for (CPileSprite* pile : piles_) {
        pile->Clear();
        CardList share;
        const int n = pile->ClosedCount() + pile->OpenCount();
        for (int k = 0; k < n && p < kCardCount; ++k)
            share.Add(shuffled_[p++]);
        pile->AddCards(share);
    }
}

void CCardField::MoveTop(int from, int to, int n) {
    piles_[to]->AddCards(piles_[from]->TakeTop(n));
}

void CCardField::TurnTopUp(int i) {
    piles_[i]->TurnTopUp();
}

void CCardField::HidePiles() {
    for (CPileSprite* pile : piles_)
        pile->SetVisible(false);
}

void CCardField::ShowPiles() {
    for (CPileSprite* pile : piles_)
        pile->SetVisible(true);
}

void CCardField::ClearAll() {
    for (CPileSprite* pile : piles_)
        pile->Clear();
}

bool CCardField::IsOpen(int i) const {
    if (i < 0 || i > 19 || IsEmpty(i)) return false;
    if (i == kWaste || i >= 15) return true;
    if (i == kDeck) return false;
    for (int cover : kPiles[i].coveredBy)
        if (cover >= 0 && !IsEmpty(cover)) return false;
    return true;
}

void CCardField::FlipOpenCardsUp() {
    for (int i = 0; i <= 19; ++i)
        if (IsOpen(i)) TurnTopUp(i);
}

void CCardField::FlipCoveredCardsDown() {
    for (int i = 2; i <= 19; ++i)
        if (!IsOpen(i) && !IsEmpty(i)) TopCard(i)->SetFaceDown(true);
}

void CCardField::DrawFromDeck() {
    for (int i = 2; i <= 19; ++i) {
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
