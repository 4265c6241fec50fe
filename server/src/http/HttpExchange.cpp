/*
 * Decodes percent-escapes, looks up headers and query parameters, and gives a reply its body. The
 * lookups scan in order and return the first match; an absent name and an empty value both give an
 * empty string.
 */
#include "http/HttpExchange.h"

#include <strings.h>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A % without two hex digits after it is kept as it stands. Decoded output is not scanned again,
// so %2541 gives %41.
std::string DecodePercent(std::string_view text, bool plusIsSpace) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+' && plusIsSpace) {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& field : headers)
        if (field.first.size() == name.size() &&
            strncasecmp(field.first.data(), name.data(), name.size()) == 0)
            return field.second;
    return {};
}

std::string HttpRequest::Param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        // Splitting comes before decoding, so an escaped & or = stays inside its part: a%26b=1 has
        // the name a&b and the value 1.
        if (DecodePercent(pair.substr(0, eq), true) != name) continue;
        return eq == std::string_view::npos ? std::string()
                                            : DecodePercent(pair.substr(eq + 1), true);
    }
    return {};
}

void HttpReply::SetBody(std::string text) {
    SetBody(std::make_shared<const std::string>(std::move(text)));
}

void HttpReply::SetBody(std::shared_ptr<const std::string> text) {
    // Must come before the move, which leaves text null.
    body = *text;
    owner = std::move(text);
}
