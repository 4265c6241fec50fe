/*
 * Judges a result by rules that run from plain range checks to a full replay of the log, and the
 * first rule broken gives the reason. The time is checked twice: against the tournament's length
 * before the replay, and against the end of the last level that the replay found. ParseResultDays
 * and LogDigest work apart from this, on the time's text and the log's bytes.
 */
#include "port/ResultCheck.h"

#include <sodium.h>

#include <cmath>
#include <cstdlib>

namespace {

// The game sends days with six decimals (0.0864 s) and takes the time a moment after the last
// level's end, in the same or the next second.
constexpr double kTimeToEndSeconds = 1.0 + 0.0864;
constexpr std::size_t kMaxDaysText = 32;

}  // namespace

bool ParseResultDays(const std::string& text, double& days) {
    if (text.empty() || text.size() > kMaxDaysText) return false;
    std::size_t digits = 0, point = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            // A point needs a character on both sides: "0.5" passes, "5." and ".5" do not.
            ++digits;
        } else if (text[i] == '.' && point == std::string::npos && i > 0 && i + 1 < text.size()) {
            point = i;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    days = std::strtod(text.c_str(), nullptr);
    return std::isfinite(days);
}

std::string LogDigest(const std::string& log) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(log.data()),
                       log.size(), nullptr, 0);
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

ResultVerdict CheckResult(std::int64_t score, double days, const std::string& log,
                          const TournamentRecord& t, std::int64_t now) {
    if (score < 0) return {false, "score below 0"};
    // Larger scores would wrap in the cast to 32 bits below: 4294967296 would be replayed as 0.
    if (score > static_cast<std::int64_t>(UINT32_MAX)) return {false, "score too large"};
    const double seconds = days * 86400.0;
    if (!std::isfinite(seconds) || seconds < 0 ||
        seconds > static_cast<double>(t.end - t.start) + kTimeToEndSeconds)
        return {false, "time outside the tournament"};
    if (log.empty()) return {false, "empty log"};
    // The log is played again on the table rules; only a score it allows is kept.
    const ReplayVerdict replay =
        ReplayGameLog(log, static_cast<std::uint32_t>(score), {t.seed, t.start, t.end});
    if (!replay.accepted) return {false, "replay: " + replay.reason};
    const double end = static_cast<double>(replay.figures.lastEnd);
    // With a last level ending at 600, seconds from 599.9136 to 601.0864 pass.
    if (seconds < end - 0.0864 || seconds > end + kTimeToEndSeconds)
        return {false, "time not at the end of the log's last level"};
    // lastEnd counts from the tournament's start: with start 1000 and lastEnd 600, the result is
    // refused while now is below 1595.
    if (t.start + replay.figures.lastEnd > now + kClockSkewSeconds)
        return {false, "a game that ends after the server's clock"};
    return {true, {}};
}
