/*
 * Collects code and value pairs in call order and turns them into text on request. Level starts
 * and ends count from the base time, the events between them from the latest level start, so
 * AddLevelStart has to come first.
 */
#include "game/GameLog.h"

#include "base/Wrapping.h"
#include "game/TimeSeed.h"

std::int32_t CGameLog::Now(std::int32_t time) const {
    return time == 0 ? TimeSeed() : time;
}

void CGameLog::AddCardEvent(int pile) {
    events_.Add({pile, -1});
}

void CGameLog::AddLevelStart(std::int32_t time) {
    levelStart_ = WrappingSub(Now(time), baseTime_);
    events_.Add({kLogLevelStart, levelStart_});
}

void CGameLog::SinceLevelStart(std::int32_t code, std::int32_t time) {
    // With base time 1000 and a level begun at 1060, levelStart_ is 60, and a pause at 1075 logs
    // 1075 - 60 - 1000 = 15.
    events_.Add({code, WrappingSub(WrappingSub(Now(time), levelStart_), baseTime_)});
}

void CGameLog::AddCheckPoint(std::int32_t time) {
    SinceLevelStart(kLogCheckPoint, time);
}

void CGameLog::AddPause(std::int32_t time) {
    SinceLevelStart(kLogPause, time);
}

void CGameLog::AddResume(std::int32_t time) {
    SinceLevelStart(kLogResume, time);
}

int CGameLog::AddLevelEnd(std::int32_t time) {
    events_.Add({kLogLevelEnd, WrappingSub(Now(time), baseTime_)});
    return events_.Count();
}

void CGameLog::AddSeed(std::int32_t seed) {
    events_.Add({kLogSeed, seed});
}

void CGameLog::AddQuickHand(std::int32_t bonus) {
    events_.Add({kLogQuickHand, bonus});
}

CStr CGameLog::LogText() const {
    std::string text;
    for (const GameLogEvent& e : events_)
        AppendLogEvent(text, e);
    return CStr(text.c_str());
}
