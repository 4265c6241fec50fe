#include "port/ResultCheck.h"

#include <cmath>

#include "rules/Replay.h"

namespace {

// The game sends days with six decimals (0.0864 s); a game ending in the tournament's last
// second may round past its end.
constexpr double kRoundingSeconds = 1.0;

bool IsLogAlphabet(const std::string& log) {
    for (char c : log) {
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!hexDigit && c != '/') return false;
    }
    return true;
}

}  // namespace

ResultVerdict CheckResult(std::int64_t score, double days, const std::string& log,
                          const TournamentRecord& t) {
    if (score < 0) return {false, "score below 0"};
    if (score > static_cast<std::int64_t>(UINT32_MAX)) return {false, "score too large"};
    const double seconds = days * 86400.0;
    if (!std::isfinite(seconds) || seconds < 0 ||
        seconds > static_cast<double>(t.end - t.start) + kRoundingSeconds)
        return {false, "time outside the tournament"};
    if (log.empty()) return {false, "empty log"};
    if (!IsLogAlphabet(log)) return {false, "log of other characters"};
    // The log is played again on the table rules; only a score it allows is kept.
    const ReplayVerdict replay =
        ReplayGameLog(log, static_cast<std::uint32_t>(score), {t.seed, t.start, t.end});
    if (!replay.accepted) return {false, "replay: " + replay.reason};
    return {true, {}};
}
