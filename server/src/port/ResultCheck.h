#pragma once
// The one place where a sent result is judged before it may enter a table: its score, its time
// and its game log, which is replayed on the game's own table rules.
// DEPENDENCIES: libsodium (the log's digest).

#include <cstdint>
#include <string>

#include "rules/Replay.h"
#include "store/Store.h"

struct ResultVerdict {
    bool accepted = false;
    std::string reason;  // for the access log only
};

// The game's clock and the server's may differ by this much.
constexpr std::int64_t kClockSkewSeconds = 5;

// The result's time as the game writes it with "%f": digits, and a point with digits after it;
// no sign, no space, no exponent.
bool ParseResultDays(const std::string& text, double& days);

// The digest by which the store knows a log it has taken: BLAKE2b-256, in hexadecimal.
std::string LogDigest(const std::string& log);

// score and days as the game sent them (score may be out of range, days may be anything); t the
// tournament the result is for; now the server's clock, seconds since 1970.
ResultVerdict CheckResult(std::int64_t score, double days, const std::string& log,
                          const TournamentRecord& t, std::int64_t now);
