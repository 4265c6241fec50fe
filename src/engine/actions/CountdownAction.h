#pragma once
// Counts a number down from one value to another in equal steps over a duration (the QuickHand
// bonus), then stays at the end value; it never finishes by itself.

#include "base/RefPtr.h"
#include "engine/actions/PausableAction.h"

class CNumberSprite;

class CCountdownAction : public CPausableAction {
public:
    CCountdownAction(CNumberSprite* target, int duration, int from, int to, int steps);
    ~CCountdownAction() override;

    void Start(std::int32_t tick) override;
    void Stop() override;
    void Advance(std::int32_t now) override;
    int Current() const { return current_; }

private:
    CRefPtr<CNumberSprite> target_;  // or none
    int duration_;
    int from_;
    int to_;
    int steps_;
    int current_;
};
