#pragma once
// A tournament as the store keeps it: the local one (id 0, the hall of fame of ordinary games)
// or one from the game server, whose seed enters every deal played in it. Dates are seconds
// since 1970 of the local clock.

#include <cstdint>

#include "base/Str.h"

struct CTournament {
    CStr player;  // "TOURNAMENT_PLAYER": how this player is listed in it
    // "TOURNAMENT_LOGIN": the account that player is; set with the player, empty in a store
    // written before it was kept.
    CStr login;
    // "TOURNAMENT_RESULT_EXPIRED": the server refused the player's result as too late; the
    // table stays here as it was, that row not counted, and no synchronisation touches it.
    bool resultExpired = false;
    CStr title;                    // "TOURNAMENT_TITLE"
    CStr keyPath;                  // the tournament's key, set when it is loaded or stored
    std::int32_t start = 0;        // "TOURNAMENT_START_DATE"
    std::int32_t end = 0;          // "TOURNAMENT_END_DATE"
    std::int32_t id = 0;           // "TOURNAMENT_ID"
    std::int32_t seed = 0;         // "TOURNAMENT_SEED"
    std::int32_t maxRecords = 10;  // "TOURNAMENT_MAX_RECORDS": rows of the table kept
};

// One row of a tournament's table.
struct CScoreEntry {
    std::uint32_t score = 0;     // "SCORE"
    std::int32_t scoreDate = 0;  // "SCORE_DATE": seconds since the tournament's start
    CStr playerName;             // "PLAYER_NAME"
    CStr keyPath;                // the row's key when it was loaded
    CStr log;                    // "SCORE_LOG", its length beside it in "SCORE_LOG_LEN"
};

// The key that holds every tournament: the product key and "\Tournaments".
CStr TournamentsKeyPath();
// Now on the local clock, in seconds since 1970.
std::int32_t LocalNow();
