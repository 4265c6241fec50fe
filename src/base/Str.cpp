/*
 * Keeps text as 16-bit units and converts it from numbers and narrow characters, and to and from
 * UTF-8. Numbers are formatted into a local buffer and then take the narrow constructor's path.
 * Positions given to the searches and substrings pass through Clamp before they reach the standard
 * string. The UTF-8 pair joins and splits surrogates, so characters beyond 16 bits survive the
 * round trip.
 */
#include "base/Str.h"

#include <algorithm>
#include <cstdio>

CStr::CStr(const char* narrow) {
    if (!narrow) return;
    for (const char* p = narrow; *p; ++p)
        text_.push_back(
            static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(*p))));
}

CStr::CStr(const char16_t* wide) {
    if (wide) text_ = wide;
}

CStr::CStr(std::int32_t value) {
    char buffer[52];
    std::snprintf(buffer, sizeof buffer, "%i", static_cast<int>(value));
    *this = CStr(buffer);
}

CStr::CStr(double value) {
    char buffer[52];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    *this = CStr(buffer);
}

CStr& CStr::operator=(CStr other) noexcept {
    text_.swap(other.text_);
    return *this;
}

CStr& CStr::operator=(const char16_t* wide) {
    // Copied before the swap, since wide may point into text_ itself; null gives an empty string.
    std::u16string copy = wide ? std::u16string(wide) : std::u16string();
    text_.swap(copy);
    return *this;
}

std::size_t CStr::Clamp(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index and so into the
    // end. With 5 characters, -3 gives 0 and 9 gives 5.
    if (index < 0) return 0;
    return std::min(static_cast<std::size_t>(index), text_.size());
}

int CStr::Find(char16_t c, int start) const {
    std::size_t at = text_.find(c, Clamp(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CStr::Find(CStr text, int start) const {
    // An empty text is found at the clamped start itself.
    std::size_t at = text_.find(text.text_, Clamp(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CStr CStr::Mid(int start, int count) const {
    CStr result;
    std::size_t from = Clamp(start);
    // Negative counts run to the end as well. The clamped start never exceeds the length, so
    // substr does not throw.
    std::size_t n = count <= 0 ? std::u16string::npos : static_cast<std::size_t>(count);
    result.text_ = text_.substr(from, n);
    return result;
}

CStr CStr::Left(int count) const {
    CStr result;
    result.text_ = text_.substr(0, Clamp(count));
    return result;
}

CStr operator+(CStr a, CStr b) {
    a.text_ += b.text_;
    return a;
}

bool operator==(CStr a, CStr b) {
    return a.text_ == b.text_;
}

bool operator==(CStr a, const char16_t* b) {
    return a.text_ == (b ? b : u"");
}

std::string CStr::ToUtf8() const {
    std::string out;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        std::uint32_t c = text_[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text_.size() && text_[i + 1] >= 0xDC00 &&
            text_[i + 1] < 0xE000) {
            // The increment consumes the low half: D83D DE00 becomes 0x1F600. A lone half skips
            // this and is written below as three bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (text_[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

CStr CStr::FromUtf8(const std::string& utf8) {
    CStr result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow; -1 marks a continuation byte where a lead is
        // expected.
        int extra = byte < 0x80 ? 0 : byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
        std::uint32_t c = extra == 0   ? byte
                          : extra == 1 ? byte & 0x1F
                          : extra == 2 ? byte & 0x0F
                                       : byte & 0x07;
        // The last byte of the sequence must lie inside the string, which keeps the loop's reads
        // in range.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            ok = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: E2 82 AC goes from 2 through 0x82 to 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok) {
            result.text_ += u'\uFFFD';
            // Only one byte is skipped, so decoding resumes at the next one; a text ending in E2
            // 82 gives two replacement characters.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            // 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D
            // DE00.
            c -= 0x10000;
            result.text_ += static_cast<char16_t>(0xD800 + (c >> 10));
            result.text_ += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            result.text_ += static_cast<char16_t>(c);
        }
    }
    return result;
}
