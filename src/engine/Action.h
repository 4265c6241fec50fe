#pragma once
// A timed behaviour of a scene: started at a tick, advanced every frame with the current tick
// until it finishes; Stop ends it with its final effect. Primary thread only.

#include <cstdint>

#include "base/RefCounted.h"

class CAction : public CRefCounted {
public:
    virtual void StartNow();
    virtual void Start(std::int32_t tick);
    virtual void Stop() = 0;
    virtual void Advance(std::int32_t now) = 0;
    virtual void AdvanceToStart() { Advance(startTime_); }
    virtual void Pause(std::int32_t /*now*/) {}
    virtual void Resume(std::int32_t /*now*/) {}

    std::int32_t StartTime() const { return startTime_; }
    bool IsStarted() const { return startTime_ != -1; }
    bool IsFinished() const { return finished_; }
    bool IsPaused() const { return paused_; }

protected:
    void SetFinished(bool finished) { finished_ = finished; }
    void SetPaused(bool paused) { paused_ = paused; }
    void SetStartTime(std::int32_t tick) { startTime_ = tick; }

private:
    std::int32_t startTime_ = -1;  // a tick of the clock, -1 until started
    bool finished_ = false;
    bool paused_ = false;
};
