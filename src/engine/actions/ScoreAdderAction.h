#pragma once
// Collects the bonus numbers that fly to the score: as each flight lands, its value is added
// to the score (the owner's hook, or else the score number, which the hi-score number, when
// given, follows up). Runs for the whole life of the game screen; a flight launched while it is
// paused waits paused.

#include <functional>
#include <utility>

#include "base/GrowArray.h"
#include "base/RefPtr.h"
#include "engine/actions/FlightAction.h"
#include "engine/actions/PausableAction.h"

class CScene;
class CNumberSprite;
class CNumberImageSprite;
class CScoreFlightAction;

class CScoreAdderAction : public CPausableAction {
public:
    // score: where the flights land; onLand, when given, takes each landed value instead of
    // the number.
    CScoreAdderAction(CScene* scene, CNumberSprite* score,
                      std::function<void(int)> onLand = nullptr);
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
    // An owner that goes away first takes its hook back; later landings go to the number.
    void SetOnLand(std::function<void(int)> onLand) { onLand_ = std::move(onLand); }
    // Adds every value still on its way to the score at once and ends those flights.
    void LandAll();

private:
    void Land(CScoreFlightAction* flight);

    CScene* scene_;
    CNumberSprite* score_;
    std::function<void(int)> onLand_;
    CNumberSprite* hiScore_ = nullptr;
    CGrowArray<CRefPtr<CScoreFlightAction>> flights_;
};
