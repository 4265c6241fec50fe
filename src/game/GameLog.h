#pragma once
// The log of a tournament game: the deal seed of every level, every deck tap, every card used
// in a combination, the QuickHand bonus of each, pauses, resumes, check points and level ends,
// with times in whole seconds. Its text (the rules' log codec writes it) goes with the result
// to the game server.

#include <cstdint>

#include "base/GrowArray.h"
#include "base/Str.h"
#include "rules/GameLogCodec.h"

class CGameLog {
public:
    explicit CGameLog(std::int32_t baseTime) : baseTime_(baseTime) {}

    // Times are seconds since 1970; 0 reads the clock now.
    void AddCardEvent(int pile);  // 0 stands for a deck tap
    void AddLevelStart(std::int32_t time);
    void AddCheckPoint(std::int32_t time);
    void AddPause(std::int32_t time);
    void AddResume(std::int32_t time);
    int AddLevelEnd(std::int32_t time);  // returns the number of events
    void AddSeed(std::int32_t seed);
    void AddQuickHand(std::int32_t bonus);
    CStr LogText() const;
    int Count() const { return events_.Count(); }

private:
    std::int32_t Now(std::int32_t time) const;
    void SinceLevelStart(std::int32_t code, std::int32_t time);

    std::int32_t baseTime_;
    std::int32_t levelStart_ = 0;
    CGrowArray<GameLogEvent> events_;
};
