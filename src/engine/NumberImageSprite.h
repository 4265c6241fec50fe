#pragma once
// A number rendered once into a picture of its own (a score pop-up, a table's rank).

#include "engine/TextImageSprite.h"

class CNumberImageSprite : public CTextImageSprite {
public:
    CNumberImageSprite(int value, CGapiBitmapFont* font, int anchorX, int anchorY, int layer,
                       bool visible, bool tappable, bool alphaMasked, int spacing)
        : CTextImageSprite(CStr(static_cast<std::int32_t>(value)), font, anchorX, anchorY, layer,
                           visible, tappable, alphaMasked, spacing),
          value_(value) {}
    virtual int GetValue() const { return value_; }

private:
    int value_;
};
