#pragma once
// What the two flights share: a sprite that moves in a straight line from one point to another
// over a duration while it fades out. The flight adds its sprite to the scene and takes it off
// again when it is destroyed.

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
    CSprite* Target() const { return target_; }

private:
    CScene* scene_;
    CSprite* target_;
    FlightPoint from_;
    FlightPoint to_;
    int duration_;
};
