#pragma once
// The review of superhuman play behind a tournament's results: each kept log is replayed and
// its timing measured (combinations a minute of play, the median time a combination took after
// the one before, read off its QuickHand bonus, and how many were made within the countdown's
// first step). A result whose timing no person reaches is a suspect; the organiser looks at it
// and may remove it. Nothing is refused here. Pure; any thread.

#include <string>
#include <vector>

#include "rules/Replay.h"
#include "store/Store.h"

struct PlaySuspect {
    int rank = 0;  // in the table, from 1
    LoggedResult result;
    ReplayFigures figures;
    double combinationsPerMinute = 0;
    std::string why;  // which figure no person reaches, or why the log no longer replays
};

// What a person does not reach: a median below this many milliseconds a combination, or more
// than this many combinations a minute, sustained over at least kMinCombinations.
constexpr int kHumanMedianCombinationMs = 1000;
constexpr double kHumanCombinationsPerMinute = 40.0;
constexpr int kMinCombinations = 6;

// The suspects among the rows (in rank order), best first.
std::vector<PlaySuspect> FindPlaySuspects(const std::vector<LoggedResult>& rows,
                                          const TournamentRecord& t);
