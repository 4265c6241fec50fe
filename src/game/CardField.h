#pragma once
// The view of a level's table: the 21 pile sprites at their places on the screen and the 54 card
// sprites, laid out as the table model has them. The field owns its piles (which it adds to the
// scene) and its cards; it lives for one level. Sync copies the model's piles and faces onto
// the sprites after every change. Primary thread.

#include "base/GrowArray.h"
#include "base/RefPtr.h"
#include "engine/CardSprite.h"
#include "engine/PileSprite.h"
#include "rules/Table.h"

class CScene;
class CGapiSurface;

class CCardField {
public:
    static constexpr int kPileTagBase = 400;  // a pile's tag is this plus its index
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

    void Sync(const CTable& table);  // every pile and every face as the model has them
    CPileSprite* PileAt(int i) const { return piles_[i]; }
    CCardSprite* Card(int card) const { return cards_[card]; }  // by creation index
    CCardSprite* TopCard(int i) const { return piles_[i]->TopCard(); }
    void HidePiles();
    void ShowPiles();
    void ClearAll();  // empties every pile sprite; the cards stay

private:
    CScene* scene_;
    CGrowArray<CPileSprite*> piles_;
    CardList cards_;  // creation order
    // The field's own hold on every card and pile, let go of piles first.
    CGrowArray<CRefPtr<CPileSprite>> heldPiles_;
    CGrowArray<CRefPtr<CCardSprite>> heldCards_;
};
