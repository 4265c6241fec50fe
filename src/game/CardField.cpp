/*
 * Builds the sprites of one level and keeps them in step with the table model. Build makes the
 * cards and piles from the model's rules and the layout table below, and the constructor takes a
 * reference to each and puts the piles into the scene. From then on Sync is the way from model to
 * screen: it refills the piles from the model's card numbers, which are also the indices into the
 * card list.
 */
#include "game/CardField.h"

#include "engine/Scene.h"

namespace {

constexpr int w = CCardField::kCardWidth;
constexpr int h = CCardField::kCardHeight;

struct PileLayout {
    int x, y, layer;
};

// The piles' layers over the table: each row of a heap over the one it half covers, the deck
// and the open card over them all.
enum PileLayer : int {
    kLayerDiscard = 1,  // off screen
    kLayerHeapBottom = 23,
    kLayerHeapMiddle = 25,
    kLayerHeapTop = 27,
    kLayerDeck = 28,
};

// Indexed by the model's pile number, so the order of the rows must match it. With cards 37 wide,
// the left heap's bottom row stands at x = 10, 47 and 84, the middle row half a card further at 28
// and 65 (37 / 2 is 18), and the top card at 47.
const PileLayout kLayout[CTable::kPileCount] = {
    {162 - w, 238 - h, kLayerDeck},  // deck
    {163, 238 - h, kLayerDeck},      // waste pile
    {10, 40, kLayerHeapBottom},      // left heap
    {10 + w, 40, kLayerHeapBottom},
    {10 + 2 * w, 40, kLayerHeapBottom},
    {200, 40, kLayerHeapBottom},  // right heap
    {200 + w, 40, kLayerHeapBottom},
    {200 + 2 * w, 40, kLayerHeapBottom},
    {144, 80, kLayerHeapBottom},  // middle heap
    {w / 2 + 10, 60, kLayerHeapMiddle},
    {w / 2 + 10 + w, 60, kLayerHeapMiddle},
    {w / 2 + 200, 60, kLayerHeapMiddle},
    {w / 2 + 200 + w, 60, kLayerHeapMiddle},
    {144 - w / 2, 100, kLayerHeapMiddle},
    {144 - w / 2 + w, 100, kLayerHeapMiddle},
    {w + 10, 80, kLayerHeapTop},  // the heaps' top row
    {w + 200, 80, kLayerHeapTop},
    {144 - w, 120, kLayerHeapTop},
    {144, 120, kLayerHeapTop},
    {144 + w, 120, kLayerHeapTop},
    {-100, -100, kLayerDiscard},  // discard pile, off screen
};

constexpr int kBackRow = 5;

}  // namespace

CCardField::CCardField(CScene* scene, const CardList& cards, const CGrowArray<CPileSprite*>& piles)
    : scene_(scene), piles_(piles), cards_(cards) {
    // These references keep the sprites alive while piles are emptied and refilled; the plain
    // pointer lists serve only for lookup.
    for (CCardSprite* card : cards_)
        heldCards_.Add(card);
    for (CPileSprite* pile : piles_) {
        heldPiles_.Add(pile);
        if (scene_) scene_->AddSprite(pile);
    }
}

CCardField::~CCardField() {
    for (CRefPtr<CPileSprite>& pile : heldPiles_) {
        // The pile leaves the scene while the field's reference still keeps it alive. A field
        // built without a scene skips this step.
        if (scene_) scene_->RemoveSprite(pile.Get());
        pile.Reset();
    }
    heldCards_.Clear();
}

// The caller owns the field returned. The cards are in no pile yet and lie face down until the
// first Sync.
CCardField* CCardField::Build(CScene* scene, CGapiSurface* sheet) {
    CardList cards;
    for (int i = 0; i < CTable::kCardCount; ++i) {
        const CardFace face = CTable::FaceOf(i);
        auto* card = new CCardSprite(face.suit, face.rank, 0, 0, 0, sheet, w, h, true, false, true,
                                     kBackRow);
        card->SetFaceDown(true);
        cards.Add(card);
    }
    CGrowArray<CPileSprite*> piles;
    for (int i = 0; i < CTable::kPileCount; ++i) {
        const PileLayout& p = kLayout[i];
        const CTable::PileRule& c = CTable::RuleOf(i);
        auto* pile = new CPileSprite(p.x, p.y, p.layer, true, true);
        // Pile 3 gets tag 403; the game screen subtracts the base again to find the pile that was
        // tapped.
        pile->SetTag(kPileTagBase + i);
        pile->SetCounts(c.closed, c.open, c.capacity);
        if (i == CTable::kDeck) pile->SetOffsets(0, 0, 0, 0, 1);
        if (i == CTable::kWaste) pile->SetOffsets(0, 0, 0, 0, 0);
        piles.Add(pile);
    }
    return new CCardField(scene, cards, piles);
}

// Rebuilds each pile from scratch instead of tracking moves, so it can follow any change of the
// model.
void CCardField::Sync(const CTable& table) {
    for (int i = 0; i < CTable::kPileCount; ++i) {
        CPileSprite* pile = piles_[i];
        CardList cards;
        // Cards go in by rising position, so the sprites stack in the model's order.
        for (int k = 0; k < table.CardCount(i); ++k)
            cards.Add(cards_[table.CardAt(i, k)]);
        pile->Clear();
        pile->AddCards(cards);  // lays the pile's own faces, which the model's then override
        for (int k = 0; k < table.CardCount(i); ++k) {
            const int card = table.CardAt(i, k);
            if (cards_[card]->IsFaceDown() != table.IsFaceDown(card))
                cards_[card]->SetFaceDown(table.IsFaceDown(card));
        }
        // Laid out once more now that the faces are final.
        pile->Relayout();
    }
}

void CCardField::HidePiles() {
    for (CPileSprite* pile : piles_)
        pile->SetVisible(false);
}

void CCardField::ShowPiles() {
    for (CPileSprite* pile : piles_)
        pile->SetVisible(true);
}

// Only the piles let go of their cards; the field's own references keep the card sprites alive.
void CCardField::ClearAll() {
    for (CPileSprite* pile : piles_)
        pile->Clear();
}
