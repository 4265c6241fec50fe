#pragma once
// The actions that freeze while paused: Pause keeps the time elapsed since the start, Resume
// moves the start so that they go on exactly where they stopped. A second Pause, or a Resume
// of an action that is not paused, changes nothing.

#include "engine/Action.h"

class CPausableAction : public CAction {
public:
    void Pause(std::int32_t now) override {
        if (IsPaused()) return;
        elapsedAtPause_ = now - StartTime();
        SetPaused(true);
    }
    void Resume(std::int32_t now) override {
        if (!IsPaused()) return;
        SetStartTime(now - elapsedAtPause_);
        SetPaused(false);
    }

private:
    std::int32_t elapsedAtPause_ = 0;
};
