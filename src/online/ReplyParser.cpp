/*
 * Cuts a server reply into records, records into fields, and fields into numbers, tournaments and
 * score rows. Callers pass what SplitRecords returns to ParseTournamentRecord or ParseTableRecord,
 * which use SplitFields and the number readers; no state is kept between calls. Malformed input
 * raises no error: missing fields read as empty, text without a number as 0, and whole numbers or
 * times too large for 32 bits are held at the nearest limit.
 */
#include "online/ReplyParser.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr int kMarkerTail = 3;  // characters after "<" that belong to the marker
constexpr double kSecondsPerDay = 86400.0;

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Seconds as a 32-bit value: toward zero, and held to the range (not a number gives 0).
std::int64_t TruncateSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    // Both 32-bit limits are exact as doubles, so the comparisons are too; an infinity from
    // ParseRealNumber ends up at a limit.
    const double limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (seconds > limit) return std::numeric_limits<std::int32_t>::max();
    if (seconds < -limit - 1) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int64_t>(std::trunc(seconds));
}

std::int32_t Clamp32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

CGrowArray<CStr> SplitRecords(const CStr& reply) {
    CGrowArray<CStr> records;
    int from = 0;
    const int n = reply.Length();
    for (int mark = reply.Find(u'<', 0); mark >= 0; mark = reply.Find(u'<', from)) {
        // In "AB;<xyzCD;<xyz" the first "<" is at 3: the record is the two characters "AB" and the
        // next starts at 3 + 1 + 3 = 7, giving "CD".
        const int length = mark - from - 1;  // less the character before the marker
        if (length > 0) records.Add(reply.Mid(from, length));
        from = mark + 1 + kMarkerTail;
        if (from >= n) break;
    }
    return records;
}

CGrowArray<CStr> SplitFields(const CStr& record, int count) {
    CGrowArray<CStr> fields;
    int from = 0;
    const int n = record.Length();
    // Stops after count - 1 cuts, so "7#;Cup#;x" gives "7" and "Cup#;x" for two fields, and "7",
    // "Cup", "x" and an empty one for four.
    while (fields.Count() < count - 1 && from < n) {
        const int cut = record.Find(u'#', from);
        if (cut < 0) break;
        fields.Add(cut > from ? record.Mid(from, cut - from) : CStr());
        from = cut + 2;
    }
    if (fields.Count() < count) fields.Add(from < n ? record.Mid(from, n - from) : CStr());
    while (fields.Count() < count)
        fields.Add(CStr());
    return fields;
}

std::int32_t ParseWholeNumber(const CStr& text) {
    int i = 0;
    const int n = text.Length();
    while (i < n && IsSpace(text.At(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.At(i) == u'+' || text.At(i) == u'-')) negative = text.At(i++) == u'-';
    std::int64_t value = 0;
    for (; i < n && text.At(i) >= u'0' && text.At(i) <= u'9'; ++i) {
        value = value * 10 + (text.At(i) - u'0');
        // Holding the value at 2^32 keeps the next multiplication within 64 bits however many
        // digits follow, and Clamp32 still sees it as out of range with either sign.
        if (value > (std::int64_t{1} << 32)) value = std::int64_t{1} << 32;  // stays far too big
    }
    return Clamp32(negative ? -value : value);
}

double ParseRealNumber(const CStr& text) {
    int i = 0;
    const int n = text.Length();
    auto isDigit = [&](int at) { return at < n && text.At(at) >= u'0' && text.At(at) <= u'9'; };
    while (i < n && IsSpace(text.At(i)))
        ++i;
    bool negative = false;
    // The sign is kept apart and put back at the end; from_chars would not accept a "+".
    if (i < n && (text.At(i) == u'+' || text.At(i) == u'-')) negative = text.At(i++) == u'-';
    // The number's own characters as narrow text, which from_chars reads without the locale;
    // beside it the power of ten of its first significant digit, for a value out of range.
    std::string number;
    // The value is 0.ddd times ten to this power: "123" gives 3, "0.00123" gives -2.
    std::int64_t magnitude = 0;
    bool significant = false;
    for (; isDigit(i); ++i) {
        significant = significant || text.At(i) != u'0';
        if (significant) ++magnitude;
        number.push_back(static_cast<char>(text.At(i)));
    }
    if (i < n && text.At(i) == u'.') {
        number.push_back('.');
        for (++i; isDigit(i); ++i) {
            if (!significant && text.At(i) == u'0') --magnitude;
            significant = significant || text.At(i) != u'0';
            number.push_back(static_cast<char>(text.At(i)));
        }
    }
    if (i < n && (text.At(i) == u'e' || text.At(i) == u'E')) {
        const int sign = i + 1 < n && (text.At(i + 1) == u'+' || text.At(i + 1) == u'-') ? 1 : 0;
        // An "e" counts only with a digit after it or after its sign: "2e+" reads as 2.
        if (isDigit(i + 1 + sign)) {
            const bool down = sign && text.At(i + 1) == u'-';
            number.append(down ? "e-" : "e");
            std::int64_t exponent = 0;
            for (i += 1 + sign; isDigit(i); ++i) {
                // Held at 1 << 30 so that a long run of digits cannot overflow.
                exponent = std::min<std::int64_t>(exponent * 10 + (text.At(i) - u'0'), 1 << 30);
                number.push_back(static_cast<char>(text.At(i)));
            }
            magnitude += down ? -exponent : exponent;
        }
    }
    double value = 0.0;
    bool outOfRange = false, bad = false;
#if defined(_LIBCPP_VERSION)
    // The browser build's libc++ has no from_chars for floating point; strtod reads the same
    // digits the same way in the C locale the program keeps.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(number.c_str(), &end);
    outOfRange = errno == ERANGE;
    bad = end != number.c_str() + number.size();
#else
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    outOfRange = result.ec == std::errc::result_out_of_range;
    bad = result.ec != std::errc();
#endif
    // from_chars reports out of range without saying which way. "1e400" has magnitude 401 and
    // becomes infinity, "0.001e-400" has -402 and becomes 0.
    if (outOfRange)
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (bad)
        value = 0.0;
    return negative ? -value : value;
}

CTournament ParseTournamentRecord(const CStr& record, std::int32_t now) {
    const CGrowArray<CStr> f = SplitFields(record, 7);
    CTournament t;
    t.id = ParseWholeNumber(f[0]);
    t.title = f[1];
    // Subtracting days times minus 86400 adds them. With now 1000000, a start of "-0.5" gives
    // 1000000 - 43200 = 956800, and a duration of "2" an end of 956800 + 172800 = 1129600.
    const std::int64_t start =
        static_cast<std::int64_t>(now) - TruncateSeconds(ParseRealNumber(f[4]) * -kSecondsPerDay);
    t.start = Clamp32(start);
    t.end = Clamp32(t.start - TruncateSeconds(ParseRealNumber(f[3]) * -kSecondsPerDay));
    t.seed = ParseWholeNumber(f[6]);
    return t;
}

CScoreEntry ParseTableRecord(const CStr& record) {
    const CGrowArray<CStr> f = SplitFields(record, 3);
    CScoreEntry e;
    e.playerName = f[0];
    e.score = static_cast<std::uint32_t>(ParseWholeNumber(f[1]));
    // A time of "0.5" becomes 43200 seconds.
    e.scoreDate = Clamp32(TruncateSeconds(ParseRealNumber(f[2]) * kSecondsPerDay));
    return e;
}
