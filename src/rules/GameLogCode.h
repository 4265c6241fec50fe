#pragma once
// The event codes of a tournament game's log, shared by the game that writes it and the replay
// that checks it. Codes 0..19 name a pile: 0 a tap on the deck, 1..19 a card used in a
// combination; the codes from 0xA1 on carry a value.

#include <cstdint>

enum GameLogCode : std::int32_t {
    kLogDeckTap = 0,
    kLogLastPile = 19,
    kLogLevelStart = 0xA1,  // seconds from the tournament start
    kLogCheckPoint = 0xA2,  // seconds since the level started
    kLogPause = 0xA3,       // seconds since the level started
    kLogResume = 0xA4,      // seconds since the level started
    kLogLevelEnd = 0xA5,    // seconds from the tournament start
    kLogSeed = 0xA6,        // the level's deal seed
    kLogQuickHand = 0xB1,   // the QuickHand bonus of a combination
};
