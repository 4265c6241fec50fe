#pragma once
// A stack of cards on the table, fanned out as the deal and the play leave it: face-down cards
// step by closedOffset (only maxClosedShown of a run are drawn), face-up cards by openOffset.
// The top openCount cards are face up. The pile points at cards the card field owns; it never
// deletes them and holds no references. It is tapped through its base card.

#include "base/GrowArray.h"
#include "engine/CardSprite.h"
#include "engine/Sprite.h"

using CardList = CGrowArray<CCardSprite*>;

class CPileSprite : public CSprite {
public:
    CPileSprite(int x, int y, int layer, bool visible, bool tappable);

    void SetPosition(int x, int y) override;  // moves the base position
    void Draw(CGapiSurface& surface) override;
    bool IsHit(int x, int y) override;
    void GetRect(Rect& rect) const override;

    void SetCounts(int closedCount, int openCount, int capacity);
    void SetOffsets(int closedDx, int closedDy, int openDx, int openDy, int maxClosedShown);
    int AddCards(const CardList& cards);  // bottom first; returns how many fitted
    int RemoveTop(int n);                 // returns how many left
    CardList TakeTop(int n);              // the top n, topmost first
    void Clear();                         // empties the pile; faces and layout stay
    bool IsEmpty() const { return cards_.IsEmpty(); }
    int Count() const { return cards_.Count(); }
    CCardSprite* TopCard() const { return IsEmpty() ? nullptr : cards_[cards_.Count() - 1]; }
    CCardSprite* CardAt(int index) const;  // from the bottom
    void TurnTopUp();
    void SetFaces();  // the top openCount cards face up, the rest face down
    void Relayout();  // recomputes the fan's extent and the tap rectangle

    int ClosedCount() const { return closedCount_; }
    int OpenCount() const { return openCount_; }
    int Capacity() const { return capacity_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const Rect& BaseRect() const { return baseRect_; }

private:
    CardList cards_;
    int width_ = 0;
    int height_ = 0;
    int capacity_ = 52;
    int closedCount_ = 0;
    int maxClosedShown_ = 5;
    int openCount_ = 0;
    Rect baseRect_;
    int closedDx_ = -1, closedDy_ = -1;
    int openDx_ = 10, openDy_ = 10;
    int extentLeft_ = 0;
    int extentUp_ = 0;
    int baseX_;
    int baseY_;
};
