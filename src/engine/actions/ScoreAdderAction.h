#pragma once
// Collects the bonus numbers that fly to the score: as each flight lands, its value is added
// to the score number, and the hi-score number, when given, follows the score up. Runs for the
// whole life of the game screen; a flight launched while it is paused waits paused.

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
    void SetHiScore(CNumberSprite* hiScore) { hiScore_ = hiScore; }

    void Stop() override;
    void Advance(std::int32_t now) override;
    void Pause(std::int32_t now) override;
    void Resume(std::int32_t now) override;
    // Sends the label flying from the point to the score (to its top-left corner without a
    // target point) and starts the flight now.
    void LaunchFlight(CNumberImageSprite* label, FlightPoint from, const FlightPoint* to,
                      int duration);
    int FlightsUnderWay() const { return flights_.Count(); }
    // Adds every value still on its way to the score at once and ends those flights.
    void LandAll();

private:
    void Land(CScoreFlightAction* flight);

    CScene* scene_;
    CNumberSprite* score_;
    CNumberSprite* hiScore_ = nullptr;
    CGrowArray<CScoreFlightAction*> flights_;  // one reference each
};
