#pragma once
// The one place where a sent result is judged before it may enter a table: its score, its time
// and its game log, which is replayed on the game's own table rules.

#include <cstdint>
#include <string>

#include "store/Store.h"

struct ResultVerdict {
    bool accepted = false;
    std::string reason;  // for the access log only
};

// score and days as the game sent them (score may be out of range, days may be anything); t the
// tournament the result is for.
ResultVerdict CheckResult(std::int64_t score, double days, const std::string& log,
                          const TournamentRecord& t);
