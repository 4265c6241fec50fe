#pragma once
// The material of one level: the 54 cards (two jokers among them) and the 21 piles they lie on,
// the shuffle and the deal, and the rules that say which cards are open. Pile 0 is the deck,
// 1 the waste pile with the open card, 2 to 19 the field in three heaps, 20 the discard pile.
// The field owns its piles (which it adds to the scene) and its cards; it lives for one level.
// Primary thread.

#include "app/GrowArray.h"
#include "engine/CardSprite.h"
#include "engine/PileSprite.h"

class CScene;
class CGapiSurface;

class CCardField {
public:
    static constexpr int kPileCount = 21;
    static constexpr int kCardCount = 54;
    static constexpr int kDeck = 0;
    static constexpr int kWaste = 1;
    static constexpr int kDiscard = 20;
    static constexpr int kPileTagBase = 400;
    static constexpr int kCardWidth = 37;
    static constexpr int kCardHeight = 54;

    // Takes both lists: the cards in creation order, the piles in index order (added to the
    // scene here).
    CCardField(CScene* scene, const CardList& cards, const CGrowArray<CPileSprite*>& piles);
    ~CCardField();  // takes the piles off the scene and releases the cards
    CCardField(const CCardField&) = delete;
    CCardField& operator=(const CCardField&) = delete;

    // A level's cards from the sheet and the table's 21 piles, laid out as the game has them.
    static CCardField* Build(CScene* scene, CGapiSurface* sheet);

    void Shuffle();  // draws from the one generator; seed it first
    void Deal();
    void MoveTop(int from, int to, int n);
    void TurnTopUp(int i);
    bool IsEmpty(int i) const { return piles_[i]->IsEmpty(); }
    CCardSprite* TopCard(int i) const { return piles_[i]->TopCard(); }
    CPileSprite* PileAt(int i) const { return piles_[i]; }
    int CardCount(int i) const { return piles_[i]->Count(); }
    int PileCount() const { return kPileCount; }
    CCardSprite* CardInCreationOrder(int i) const { return cards_[i]; }
    CCardSprite* Dealt(int position) const { return shuffled_[position]; }
    void HidePiles();
    void ShowPiles();
    void ClearAll();

    // The face rules of the table.
    bool IsOpen(int i) const;  // may the top card of pile i be selected
    void FlipOpenCardsUp();
    void FlipCoveredCardsDown();
    void DrawFromDeck();  // the field's part of a tap on the deck

private:
    CScene* scene_;
    CGrowArray<CPileSprite*> piles_;
    CardList cards_;     // creation order
    CardList shuffled_;  // the order of the last shuffle
};
