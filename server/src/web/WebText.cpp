/*
 * Puts text into forms that can stand in HTML or JSON, and makes and compares entity tags. The
 * functions keep no state.
 */
#include "web/WebText.h"

#include <cstdint>
#include <cstdio>

// One pass over the input, so the & of an entity just written is not escaped again.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so UTF-8 bytes from 0x80 up are not taken for negative control characters and pass
    // through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// An empty body gives "cbf29ce484222325-0", the start value and a length of zero.
std::string ContentTag(const std::string& body) {
    // FNV-1a over the bytes and their count: not a secret, only a fingerprint of a page.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : body) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"%016llx-%zx\"", static_cast<unsigned long long>(hash),
                  body.size());
    return tag;
}

// Takes the list entry by entry: for W/"a", "b" it compares "a", then "b". A trailing comma leaves
// an empty entry, which matches nothing.
bool TagMatches(const std::string& ifNoneMatch, const std::string& tag) {
    std::size_t at = 0;
    while (at < ifNoneMatch.size()) {
        while (at < ifNoneMatch.size() && (ifNoneMatch[at] == ' ' || ifNoneMatch[at] == ','))
            ++at;
        std::size_t end = ifNoneMatch.find(',', at);
        if (end == std::string::npos) end = ifNoneMatch.size();
        std::string one = ifNoneMatch.substr(at, end - at);
        while (!one.empty() && one.back() == ' ')
            one.pop_back();
        if (one == "*") return true;
        if (one.compare(0, 2, "W/") == 0) one.erase(0, 2);
        if (!one.empty() && one == tag) return true;
        // Stops on the comma, which the next round skips.
        at = end;
    }
    return false;
}
