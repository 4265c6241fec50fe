#pragma once
// The server's check of a tournament result: the game log is read with the log codec and played
// again level by level on a table of its own (each level dealt from its logged seed, every deck
// tap and card applied in order) under the level rules, and the score it allows must be the
// score sent. A log the real game could not have written is refused: a level shorter than the
// banner, the countdown and the bonus waits allow, taps closer than a frame, check points out of
// step. Whole seconds leave the time bonus of a cleared level open within a range; any value of
// that range is accepted. Pure and thread-safe: the replay shares nothing.

#include <cstdint>
#include <string>

struct ReplayTournament {
    std::int32_t seed;   // the tournament's seed
    std::int64_t start;  // seconds since 1970 on the game's clock
    std::int64_t end;
};

// How fast the log was played, for a review of superhuman play.
struct ReplayFigures {
    int levels = 0;
    int combinations = 0;
    int fullQuickHands = 0;  // combinations made within the countdown's first step
    // The median of the most each combination may have taken after the one before (or the
    // banner), read off its QuickHand bonus; milliseconds.
    int medianCombinationMs = 0;
    // The seconds the levels ran, without their banners and the longest their pauses may have
    // lasted.
    double playedSeconds = 0;
    std::int64_t lastEnd = 0;  // the last level's end, seconds from the tournament start
};

struct ReplayVerdict {
    bool accepted;
    std::string reason;  // why it was refused, for the server's log line only
    ReplayFigures figures;
};

ReplayVerdict ReplayGameLog(const std::string& log, std::uint32_t score, const ReplayTournament& t);
