#pragma once
// The text form of a tournament game's log, written by the game and read by the server's replay
// and the tests: each event's code in upper-case hexadecimal without leading zeros, for codes of
// 128 and more the value right after it in the same form (a negative value as its 32-bit two's
// complement), then "/". Codes below 128 name a pile and stand alone; codes from 128 on have
// exactly two digits. Reading takes only what writing gives: any other text is refused. Pure;
// any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "rules/GameLogCode.h"

struct GameLogEvent {
    std::int32_t code;
    std::int32_t value;  // -1 for the pile events, which carry none
    bool operator==(const GameLogEvent& o) const { return code == o.code && value == o.value; }
};

void AppendLogEvent(std::string& text, const GameLogEvent& event);
std::string WriteGameLog(const std::vector<GameLogEvent>& events);

struct GameLogReading {
    bool ok = false;
    std::string problem;  // when not ok: what in the text the game never writes
    std::vector<GameLogEvent> events;
};

GameLogReading ReadGameLog(const std::string& text);
