/*
 * Shows a card's face or back by moving the source rectangle on the sheet.
 */
#include "engine/CardSprite.h"

CCardSprite::CCardSprite(int row, int column, int anchorX, int anchorY, int layer,
                         CGapiSurface* sheet, int width, int height, bool visible, bool tappable,
                         bool alphaMasked, int backRow)
    : CImageSprite(anchorX, anchorY, layer, sheet, 0, 0, width, height, visible, tappable,
                   alphaMasked),
      row_(row),
      backRow_(backRow),
      column_(column) {
    SetFaceDown(false);
}

void CCardSprite::SetFaceDown(bool faceDown) {
    faceDown_ = faceDown;
    if (faceDown) {
        SetSourceRect(0, SheetRow(backRow_) * Height(), Width(), Height());
    } else {
        // With cells of 50 by 67 on a masked sheet, row 2 and column 3 start at x 150, y 268.
        SetSourceRect(column_ * Width(), SheetRow(row_) * Height(), Width(), Height());
    }
}
