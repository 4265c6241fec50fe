/*
 * Keeps an integer and its shown text in step: the constructor and later changes both go through
 * SetValue.
 */
#include "engine/NumberSprite.h"

CNumberSprite::CNumberSprite(int value, int anchorX, int anchorY, int layer, bool visible,
                             bool tappable, int spacing)
    : CTextSprite(CStr(), anchorX, anchorY, layer, visible, tappable, spacing) {
    SetValue(value);
}

void CNumberSprite::SetValue(int value) {
    value_ = value;
    SetText(CStr(static_cast<std::int32_t>(value)));
}
