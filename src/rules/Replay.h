#pragma once
// The server's check of a tournament result: the game log is parsed and played again level by
// level on a table of its own (each level dealt from its logged seed, every deck tap and card
// applied in order), and the score it allows must be the score sent. Whole seconds leave the
// time bonus of a cleared level open within a range; any value of that range is accepted.
// Pure and thread-safe: the replay shares nothing.

#include <cstdint>
#include <string>

struct ReplayTournament {
    std::int32_t seed;   // the tournament's seed
    std::int64_t start;  // seconds since 1970 on the game's clock
    std::int64_t end;
};

struct ReplayVerdict {
    bool accepted;
    std::string reason;  // why it was refused, for the server's log line only
};

ReplayVerdict ReplayGameLog(const std::string& log, std::uint32_t score, const ReplayTournament& t);
