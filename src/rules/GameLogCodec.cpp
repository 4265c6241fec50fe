/*
 * Writing appends one event at a time to a string. Reading checks the alphabet and the closing
 * slash of the whole text first, then cuts it at each slash and parses the pieces, relying on
 * those checks. The first refusal ends the reading.
 */
#include "rules/GameLogCodec.h"

#include <cstdio>

namespace {

constexpr std::int32_t kValuedCodes = 0x80;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits as "%X" writes them: upper case, no leading zero, at most eight.
bool ParseHex(const std::string& text, std::size_t from, std::size_t to, std::uint32_t& value) {
    // The caller has checked the characters, so HexDigit cannot give -1 here. Eight digits fill
    // the 32 bits exactly.
    if (from >= to || to - from > 8 || (text[from] == '0' && to - from > 1)) return false;
    value = 0;
    for (std::size_t i = from; i < to; ++i)
        value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
    return true;
}

// Starts from a fresh reading, so ok stays false and events read before the problem are dropped.
GameLogReading Refused(const char* problem) {
    GameLogReading r;
    r.problem = problem;
    return r;
}

}  // namespace

void AppendLogEvent(std::string& text, const GameLogEvent& event) {
    // The longest text is 8 + 8 digits, a slash and the end mark, 18 characters.
    char part[24];
    if (event.code >= kValuedCodes)
        std::snprintf(part, sizeof part, "%X%X/", static_cast<unsigned>(event.code),
                      static_cast<unsigned>(event.value));
    else
        std::snprintf(part, sizeof part, "%X/", static_cast<unsigned>(event.code));
    text += part;
}

std::string WriteGameLog(const std::vector<GameLogEvent>& events) {
    std::string text;
    text.reserve(events.size() * 4);
    for (const GameLogEvent& e : events)
        AppendLogEvent(text, e);
    return text;
}

GameLogReading ReadGameLog(const std::string& text) {
    if (text.empty()) return Refused("empty log");
    for (char c : text)
        if (c != '/' && HexDigit(c) < 0) return Refused("a character outside the log's alphabet");
    // With a slash at the end, the find below succeeds for every piece.
    if (text.back() != '/') return Refused("log cut short inside an event");
    GameLogReading r;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t slash = text.find('/', from);
        std::uint32_t code = 0;
        GameLogEvent e{0, -1};
        // A leading digit of 8 or more in a longer piece marks a two-digit code with a value:
        // "A15/" is code 0xA1, value 5. "8/" is only pile 8, and "13/" is pile 19.
        if (slash - from >= 2 && HexDigit(text[from]) >= 8) {
            std::uint32_t value = 0;
            ParseHex(text, from, from + 2, code);
            if (!ParseHex(text, from + 2, slash, value))
                return Refused("an event without a proper value");
            e = {static_cast<std::int32_t>(code), static_cast<std::int32_t>(value)};
        } else {
            // An empty piece fails to parse, and "100/" parses to 256, which is too large to stand
            // alone.
            if (!ParseHex(text, from, slash, code) || code >= kValuedCodes)
                return Refused("an unknown event");
            e.code = static_cast<std::int32_t>(code);
        }
        r.events.push_back(e);
        from = slash + 1;
    }
    r.ok = true;
    return r;
}
