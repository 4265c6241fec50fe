#pragma once
// The actions that freeze while paused: Pause keeps the time elapsed since the start, Resume
// moves the start so that they go on exactly where they stopped.

#include "engine/Action.h"

class CPausableAction : public CAction {
public:
    void Pause(std::int32_t now) override {
        elapsedAtPause_ = now - StartTime();
        SetPaused(true);
    }
    void Resume(std::int32_t now) override {
        SetStartTime(now - elapsedAtPause_);
        SetPaused(false);
    }

private:
    std::int32_t elapsedAtPause_ = 0;
};
