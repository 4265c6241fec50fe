#pragma once
// What the two flights share: a sprite that moves in a straight line from one point to another
// over a duration while it fades out. The flight adds its sprite to the scene and takes it off
// again when it is destroyed.

#include "base/RefPtr.h"
#include "engine/actions/PausableAction.h"

class CScene;
class CSprite;

struct FlightPoint {
    int x = 0;
    int y = 0;
};

class CFlightAction : public CPausableAction {
public:
    CFlightAction(CScene* scene, CSprite* target, FlightPoint from, FlightPoint to, int duration);
    ~CFlightAction() override;

    void Start(std::int32_t tick) override;
    void Stop() override { SetFinished(true); }
    void Advance(std::int32_t now) override;

protected:
    CSprite* Target() const { return target_.Get(); }

private:
    CScene* scene_;
    CRefPtr<CSprite> target_;  // the flight's own hold, so the target outlives the scene's
    FlightPoint from_;
    FlightPoint to_;
    int duration_;
};
