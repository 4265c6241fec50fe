#pragma once
// A playing card: its face is the cell at (column, row) of the card sheet, its back the first
// cell of backRow. On a masked sheet every row of cards is followed by its mask row, so sheet
// rows count double. The card field owns its cards; piles only point at them.

#include "engine/ImageSprite.h"

class CCardSprite : public CImageSprite {
public:
    CCardSprite(int row, int column, int anchorX, int anchorY, int layer, CGapiSurface* sheet,
                int width, int height, bool visible, bool tappable, bool alphaMasked, int backRow);

    void SetFaceDown(bool faceDown);
    bool IsFaceDown() const { return faceDown_; }
    int Suit() const { return row_; }     // 0 spades, 1 clubs, 2 hearts, 3 diamonds, 4 joker
    int Rank() const { return column_; }  // 0 the two .. 12 the ace; 0 for a joker

private:
    int SheetRow(int row) const { return IsAlphaMasked() ? 2 * row : row; }

    bool faceDown_ = false;
    int row_;
    int backRow_;
    int column_;
};
