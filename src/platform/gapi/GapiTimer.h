#pragma once
// The frame timer: paces the frame loop at a rate of frames per second on the program's clock.
// The primary thread waits on it; the window thread may restart it while the primary thread
// sleeps through a suspension.

#include <cstdint>
#include <mutex>

#include "platform/gapi/GapiTypes.h"

class CGapiTimer {
public:
    HRESULT StartTimer(std::uint32_t framesPerSecond);  // the first frame time is one period on
    // Sleeps until the next frame time; kGdFrameLate when that time had already passed.
    HRESULT WaitForNextFrame();
    std::uint32_t FramesPerSecond() const;

private:
    mutable std::mutex lock_;
    std::uint32_t framesPerSecond_ = 0;
    std::uint64_t periodMicros_ = 0;
    std::uint64_t nextMicros_ = 0;
};
