#pragma once
// Ramps a sprite's opacity from one value to another over a duration, a number of times
// (0: for ever). It runs on while the scene is paused.

#include "base/RefPtr.h"
#include "engine/Action.h"

class CSprite;

class CFadeAction : public CAction {
public:
    CFadeAction(CSprite* target, int from, int to, int duration, int repetitions, bool removeAtEnd);
    ~CFadeAction() override;

    void Start(std::int32_t tick) override;
    void Stop() override;
    void Advance(std::int32_t now) override;

private:
    CRefPtr<CSprite> target_;
    int from_;
    int to_;
    int duration_;
    int repetitions_;
    int remaining_;  // -1 for ever
    bool removeAtEnd_;
};
