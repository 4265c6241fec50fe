/*
 * Checks names, titles and aliases before they are stored, and turns times to and from their one
 * text form. The problem functions return the first rule a text breaks, worded to follow a subject
 * ("is empty"), or an empty string when it passes. UTF-8 is checked before the length, because the
 * counting relies on well-formed bytes.
 */
#include "store/TextRules.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr std::size_t kMaxAliasChars = 32;
constexpr std::size_t kMaxTitleChars = 64;
constexpr std::size_t kMaxNameChars = 64;

// Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes C3 A9 count as
// one character.
std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

bool HasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string ReplyTextProblem(const std::string& text, std::size_t maxChars) {
    if (text.empty()) return "is empty";
    if (!IsUtf8(text)) return "is not UTF-8";
    if (CodePoints(text) > maxChars)
        return "is longer than " + std::to_string(maxChars) + " characters";
    if (HasControl(text)) return "holds a line break or another control character";
    for (char c : {'#', '<', '%'})
        if (text.find(c) != std::string::npos) return std::string("holds '") + c + "'";
    for (const char* key : {"STATE", "ALIAS"})
        if (text.find(key) != std::string::npos) return std::string("holds ") + key;
    return {};
}

}  // namespace

std::string AliasProblem(const std::string& alias) {
    return ReplyTextProblem(alias, kMaxAliasChars);
}

std::string TitleProblem(const std::string& title) {
    return ReplyTextProblem(title, kMaxTitleChars);
}

std::string AccountNameProblem(const std::string& name) {
    if (name.empty()) return "is empty";
    if (!IsUtf8(name)) return "is not UTF-8";
    if (CodePoints(name) > kMaxNameChars) return "is longer than 64 characters";
    if (HasControl(name)) return "holds a control character";
    return {};
}

bool IsUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence is at i + extra and must lie inside the text: a three-byte
        // lead with one byte after it has n = 2 and 0 + 2 >= 2, so it is refused before anything
        // past the end is read.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the count of continuation bytes. C0 AF decodes to 0x2F, below the
        // 0x80 that two bytes must reach, and is refused.
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::int64_t> ParseIsoTime(const std::string& text) {
    int year, month, day, hour, minute, second;
    char tail = 0;
    if (text.size() != 20 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &year, &month,
                                         &day, &hour, &minute, &second, &tail) != 6)
        return std::nullopt;
    // sscanf alone is too lenient: %2d also takes a sign, leading blanks or a single digit, and a
    // wrong last letter still leaves six fields converted. So each position is checked by itself.
    for (std::size_t i : {4u, 7u})
        if (text[i] != '-') return std::nullopt;
    if (text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::time_t t = timegm(&tm);
    // timegm normalises 31 February into March: such a date was not a real one.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day ||
        tm.tm_hour != hour || tm.tm_min != minute || tm.tm_sec != second)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// For four-digit years this gives exactly the 20 characters ParseIsoTime reads; callers may cut it
// at fixed positions.
std::string FormatIsoTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}
