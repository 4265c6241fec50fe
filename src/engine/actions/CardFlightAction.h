#pragma once
// A copy of a taken card flying off the table.

#include "engine/actions/FlightAction.h"

class CImageSprite;

class CCardFlightAction : public CFlightAction {
public:
    CCardFlightAction(CScene* scene, CImageSprite* target, FlightPoint from, FlightPoint to,
                      int duration);
    // Paused, the copy hides with the cards on the table, and comes back on resume.
    void Pause(std::int32_t now) override;
    void Resume(std::int32_t now) override;
};
