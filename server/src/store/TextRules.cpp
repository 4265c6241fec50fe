/*
 * Checks account names, passwords, aliases and titles against what the game can type or draw, and
 * converts times between ISO text and seconds. A check returns an empty string for a good text, or
 * a phrase such as "is empty" that reads on after the name of the field. Checks stop at the first
 * problem found. IsUtf8 runs before each CodePoints32 call here, so only well-formed text is
 * decoded. No state is kept between calls.
 */
#include "store/TextRules.h"

#include <cstdio>
#include <ctime>

#include "store/Latin1Text.h"

namespace {

// The limits count code points, not bytes: 32 times U+00E9 is 64 bytes and still fits an alias.
constexpr std::size_t kMaxAliasChars = 32;
constexpr std::size_t kMaxTitleChars = 64;
constexpr std::size_t kMaxNameChars = 64;

bool InRange(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// U+00AD, the soft hyphen, lies inside Latin-1, so DrawProblem has to ask this before it accepts
// what is left up to 0xFF.
bool IsFormat(char32_t c) {
    return c == 0xAD || c == 0x61C || c == 0x180E || c == 0xFEFF || InRange(c, 0x200B, 0x200F) ||
           InRange(c, 0x202A, 0x202E) || InRange(c, 0x2060, 0x2064) || InRange(c, 0x2066, 0x206F) ||
           InRange(c, 0xFFF9, 0xFFFB) || InRange(c, 0xE0001, 0xE007F);
}

// The mask catches the last two code points of each plane: 0x1FFFE and 0x1FFFF both give 0xFFFE.
bool IsUnassigned(char32_t c) {
    return InRange(c, 0xFDD0, 0xFDEF) || (c & 0xFFFE) == 0xFFFE || InRange(c, 0xE000, 0xF8FF) ||
           c >= 0xF0000;
}

// The usual typographic signs, with what the game draws for them.
const char* Replacement(char32_t c) {
    if (InRange(c, 0x2010, 0x2015) || c == 0x2212) return "-";
    if (InRange(c, 0x2018, 0x201B) || c == 0x2032) return "'";
    if (InRange(c, 0x201C, 0x201F) || c == 0x2033) return "\"";
    if (c == 0x2026) return "...";
    return nullptr;
}

bool IsControl(char32_t c) {
    return c < 0x20 || InRange(c, 0x7F, 0x9F);
}

// What is wrong with one character of a text the game draws; empty when nothing is.
std::string DrawProblem(char32_t c) {
    std::string why;
    if (IsControl(c)) {
        why = ", a control character";
    } else if (IsFormat(c)) {
        why = ", an invisible format character (zero width or direction)";
    } else if (IsUnassigned(c)) {
        why = ", an unassigned or private-use character";
    } else if (c <= 0xFF) {
        return {};
    } else if (InRange(c, 0x300, 0x36F)) {
        // The letter e followed by U+0301 is refused here, while the single character U+00E9 has
        // already passed above.
        why = ", an accent the game cannot draw over that letter";
    } else {
        why = ", which the game cannot draw (it draws ISO 8859-1)";
        if (const char* instead = Replacement(c)) why += std::string("; write '") + instead + "'";
    }
    return "holds " + DescribeCharacter(c) + why;
}

// What is wrong with one character of a text the player types; empty when nothing is.
std::string TypeProblem(char32_t c) {
    if (IsControl(c)) return "holds " + DescribeCharacter(c) + ", a control character";
    const bool onKeys = c < 0x7F && c != '`' && c != '|' && c != '~';
    // Leaves out the multiplication and division signs, which sit among the letters. U+00A3 can be
    // drawn but not typed, so it passes DrawProblem and fails here.
    const bool letter = c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
    if (onKeys || letter) return {};
    return "holds " + DescribeCharacter(c) +
           ", which the game cannot type (its keys and the Latin-1 letters)";
}

std::string ReplyTextProblem(const std::string& text, std::size_t maxChars) {
    if (text.empty()) return "is empty";
    if (!IsUtf8(text)) return "is not UTF-8";
    const std::u32string chars = CodePoints32(text);
    if (chars.size() > maxChars)
        return "is longer than " + std::to_string(maxChars) + " characters";
    for (char32_t c : chars) {
        const std::string problem = DrawProblem(c);
        if (!problem.empty()) return problem;
    }
    // Searching bytes is enough: in UTF-8 no byte of a longer character equals an ASCII one.
    for (char c : {'#', '<', '%'})
        if (text.find(c) != std::string::npos) return std::string("holds '") + c + "'";
    // The match heeds case but not word ends: "ESTATE" is refused, "State" passes.
    for (const char* key : {"STATE", "ALIAS"})
        if (text.find(key) != std::string::npos) return std::string("holds ") + key;
    return {};
}

std::string TypedTextProblem(const std::string& text) {
    if (text.empty()) return "is empty";
    if (!IsUtf8(text)) return "is not UTF-8";
    for (char32_t c : CodePoints32(text)) {
        const std::string problem = TypeProblem(c);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace

std::string AliasProblem(const std::string& alias) {
    // Asked first, or an alias of three spaces would be told that it begins with one. An empty
    // alias falls through to ReplyTextProblem, which reports it.
    if (!alias.empty() && alias.find_first_not_of(' ') == std::string::npos)
        return "is only spaces";
    if (!alias.empty() && alias.front() == ' ') return "begins with a space";
    if (!alias.empty() && alias.back() == ' ') return "ends with a space";
    // These two bytes are U+00A0 in UTF-8. DrawProblem would let it pass, as it is Latin-1 and
    // neither a control nor a format character.
    if (alias.find("\xc2\xa0") != std::string::npos)
        return "holds U+00A0, a no-break space, which looks like a space";
    return ReplyTextProblem(alias, kMaxAliasChars);
}

std::string TitleProblem(const std::string& title) {
    return ReplyTextProblem(title, kMaxTitleChars);
}

std::string AccountNameProblem(const std::string& name) {
    if (name.empty()) return "is empty";
    if (!IsUtf8(name)) return "is not UTF-8";
    // Counting needs decoded text, so the two checks above come first although TypedTextProblem
    // repeats them.
    if (CodePoints32(name).size() > kMaxNameChars) return "is longer than 64 characters";
    return TypedTextProblem(name);
}

std::string PasswordProblem(const std::string& password) {
    return TypedTextProblem(password);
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
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return false;
            // Each following byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of following bytes. C0 80 decodes to 0, below the 0x80
        // that two bytes must reach, and is refused.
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
    for (std::size_t i : {4u, 7u})
        if (text[i] != '-') return std::nullopt;
    if (text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // sscanf skips blanks and takes signs, so " 5" or "+5" would pass as a number; only digits may
    // stand in these places.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm writes the normalised date back into tm, and the comparison below relies on that.
    // 23:59:60 turns into the next day's 00:00:00 and so is refused too. The result -1 needs no
    // test of its own: it is also the second before 1970.
    const std::time_t t = timegm(&tm);
    // timegm normalises 31 February into March: such a date was not a real one.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day ||
        tm.tm_hour != hour || tm.tm_min != minute || tm.tm_sec != second)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::string FormatIsoTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    // A four-digit year gives 20 characters, the form ParseIsoTime takes back and whose fixed
    // places the web pages cut out.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}
