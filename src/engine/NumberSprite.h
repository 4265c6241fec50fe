#pragma once
// A text sprite that shows an integer in decimal: a minus sign, no leading zeros, no grouping.

#include "engine/TextSprite.h"

class CNumberSprite : public CTextSprite {
public:
    CNumberSprite(int value, int anchorX, int anchorY, int layer, bool visible, bool tappable,
                  int spacing);
    void SetValue(int value);
    int GetValue() const { return value_; }

private:
    int value_ = 0;
};
