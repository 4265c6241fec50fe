/*
 * Derives state, ranks and play times by plain arithmetic on its arguments; it reads no clock and
 * keeps nothing.
 */
#include "web/TourState.h"

#include <cmath>

int StateOf(std::int64_t start, std::int64_t end, std::int64_t grace, std::int64_t now) {
    if (now < start) return kNotStarted;
    if (now < end) return kRunning;
    // The end itself is outside the running time: at now == end a grace of 0 gives over at once.
    return now < end + grace ? kClosing : kOver;
}

int StateOf(const TournamentRecord& t, std::int64_t now) {
    return StateOf(t.start, t.end, t.grace, now);
}

const char* StateWord(int state) {
    static const char* const kWords[] = {"not started", "running", "over", "closing"};
    return kWords[state];
}

const char* StateKey(int state) {
    static const char* const kKeys[] = {"upcoming", "running", "over", "closing"};
    return kKeys[state];
}

std::vector<int> Ranks(const std::vector<ResultRecord>& rows) {
    std::vector<int> ranks(rows.size());
    // Compares neighbours only, so equal scores must be adjacent.
    for (std::size_t i = 0; i < rows.size(); ++i)
        ranks[i] =
            i > 0 && rows[i].score == rows[i - 1].score ? ranks[i - 1] : static_cast<int>(i + 1);
    return ranks;
}

bool SharedRank(const std::vector<int>& ranks, std::size_t i) {
    return (i > 0 && ranks[i - 1] == ranks[i]) ||
           (i + 1 < ranks.size() && ranks[i + 1] == ranks[i]);
}

std::int64_t PlayedAt(const TournamentRecord& t, double days) {
    // Rounds to the nearest second: 0.003495 days is 301.968 s and gives 302, where truncation
    // would give 301.
    return t.start + static_cast<std::int64_t>(std::floor(days * 86400.0 + 0.5));
}
