/*
 * Paces a frame loop against due times kept in microseconds, so a frame's own work shortens its
 * sleep instead of adding to the period.
 */
#include "platform/gapi/GapiTimer.h"

#include "platform/os/Clock.h"

HRESULT CGapiTimer::StartTimer(std::uint32_t framesPerSecond) {
    if (framesPerSecond == 0) return E_FAIL;
    std::lock_guard<std::mutex> guard(lock_);
    framesPerSecond_ = framesPerSecond;
    periodMicros_ = 1000000 / framesPerSecond;
    nextMicros_ = CClock::NowMicros() + periodMicros_;
    return S_OK;
}

HRESULT CGapiTimer::WaitForNextFrame() {
    std::uint64_t due;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (periodMicros_ == 0) return E_FAIL;
        const std::uint64_t now = CClock::NowMicros();
        if (now > nextMicros_) {
            nextMicros_ = now + periodMicros_;  // a late frame does not try to catch up
            return kGdFrameLate;
        }
        due = nextMicros_;
        nextMicros_ += periodMicros_;
    }
    // Slept with the lock released, so StartTimer can set a new schedule meanwhile; this sleep
    // still ends at the old due time.
    CClock::SleepUntilMicros(due);
    return S_OK;
}

std::uint32_t CGapiTimer::FramesPerSecond() const {
    std::lock_guard<std::mutex> guard(lock_);
    return framesPerSecond_;
}
