#pragma once
// A copy of a taken card flying off the table.

#include "engine/actions/FlightAction.h"

class CImageSprite;

class CCardFlightAction : public CFlightAction {
public:
    CCardFlightAction(CScene* scene, CImageSprite* target, FlightPoint from, FlightPoint to,
                      int duration);
};
