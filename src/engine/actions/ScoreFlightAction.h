#pragma once
// A bonus number flying to the score; the score adder adds its value when it lands.

#include "engine/actions/FlightAction.h"

class CNumberImageSprite;

class CScoreFlightAction : public CFlightAction {
public:
    CScoreFlightAction(CScene* scene, CNumberImageSprite* label, FlightPoint from, FlightPoint to,
                       int duration);
    CNumberImageSprite* Label() const { return label_; }

private:
    CNumberImageSprite* label_;
};
