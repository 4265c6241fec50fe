/*
 * Replays each logged result against the tournament's seed and dates and returns those that fail
 * to replay or whose timing passes a limit, in the order of the rows given.
 */
#include "admin/PlayReview.h"

std::vector<PlaySuspect> FindPlaySuspects(const std::vector<LoggedResult>& rows,
                                          const TournamentRecord& t) {
    std::vector<PlaySuspect> suspects;
    int rank = 0;
    for (const LoggedResult& row : rows) {
        // Counted before any row is skipped, so a suspect keeps its place in the whole table.
        ++rank;
        const ReplayVerdict v = ReplayGameLog(row.log, row.score, {t.seed, t.start, t.end});
        PlaySuspect s;
        s.rank = rank;
        s.result = row;
        s.figures = v.figures;
        if (!v.accepted) {
            s.why = "the log does not replay: " + v.reason;
            suspects.push_back(std::move(s));
            continue;
        }
        const ReplayFigures& f = v.figures;
        // Stays 0 without play time, which would divide by zero; 30 combinations in 40 seconds
        // give 45 a minute, above the limit.
        if (f.playedSeconds > 0) s.combinationsPerMinute = f.combinations * 60.0 / f.playedSeconds;
        if (f.combinations < kMinCombinations) continue;
        if (f.medianCombinationMs <= kHumanMedianCombinationMs)
            s.why = "median combination within " + std::to_string(f.medianCombinationMs) + " ms";
        else if (s.combinationsPerMinute > kHumanCombinationsPerMinute)
            s.why = "more than " + std::to_string(static_cast<int>(kHumanCombinationsPerMinute)) +
                    " combinations a minute";
        if (!s.why.empty()) suspects.push_back(std::move(s));
    }
    return suspects;
}
