#pragma once
// Collects the bonus numbers that fly to the score: as each flight lands, its value is added
// to the score number. Runs for the whole life of the game screen.

#include "app/GrowArray.h"
#include "engine/actions/FlightAction.h"
#include "engine/actions/PausableAction.h"

class CScene;
class CNumberSprite;
class CNumberImageSprite;
class CScoreFlightAction;

class CScoreAdderAction : public CPausableAction {
public:
    CScoreAdderAction(CScene* scene, CNumberSprite* score);
    ~CScoreAdderAction() override;

    void Stop() override;
    void Advance(std::int32_t now) override;
    void Pause(std::int32_t now) override;
    void Resume(std::int32_t now) override;
    // Sends the label flying from the point to the score (to its top-left corner without a
    // target point) and starts the flight now.
    void LaunchFlight(CNumberImageSprite* label, FlightPoint from, const FlightPoint* to,
                      int duration);
    int FlightsUnderWay() const { return flights_.Count(); }

private:
    void Land(CScoreFlightAction* flight);

    CScene* scene_;
    CNumberSprite* score_;
    CGrowArray<CScoreFlightAction*> flights_;  // one reference each
};
