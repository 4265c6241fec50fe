/*
 * Takes an address apart from left to right: an optional scheme, a host name or bracketed IPv6
 * address, an optional port and one optional final slash. An https scheme sets port 443 before an
 * explicit port can replace it. Whatever is left over makes Parse fail.
 */
#include "online/ServerAddress.h"

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsNameCharacter(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
           c == u'.';
}

bool IsIpv6Character(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' ||
           c == u'.';
}

bool StartsWith(const CStr& text, const char16_t* prefix) {
    int i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.Length() || text.At(i) != prefix[i]) return false;
    return true;
}

}  // namespace

bool CServerAddress::Parse(const CStr& text, CServerAddress& out) {
    CServerAddress address;
    int at = 0;
    if (StartsWith(text, u"https://")) {
        address.https = true;
        address.port = 443;
        at = 8;
    } else if (StartsWith(text, u"http://")) {
        at = 7;
    }
    const int n = text.Length();
    int hostEnd = at;
    if (at < n && text.At(at) == u'[') {
        // Checks the characters, not the address's form. The brackets stay in the host:
        // "[::1]:8080" gives "[::1]" and 8080.
        hostEnd = at + 1;
        while (hostEnd < n && IsIpv6Character(text.At(hostEnd)))
            ++hostEnd;
        if (hostEnd >= n || text.At(hostEnd) != u']' || hostEnd == at + 1) return false;
        ++hostEnd;
    } else {
        while (hostEnd < n && IsNameCharacter(text.At(hostEnd)))
            ++hostEnd;
        // A name needs a letter or digit at each end: "." or "-" alone names no host.
        if (hostEnd == at || !IsNameCharacter(text.At(at)) || text.At(at) == u'.' ||
            text.At(at) == u'-' || text.At(hostEnd - 1) == u'-')
            return false;
    }
    address.host = text.Mid(at, hostEnd - at);
    int rest = hostEnd;
    if (rest < n && text.At(rest) == u':') {
        ++rest;
        long port = 0;
        int digits = 0;
        // Six digits are enough to exceed 65535 and too few to overflow: "1234567" stops at 123456
        // and is refused.
        while (rest < n && IsDigit(text.At(rest)) && digits < 6) {
            port = port * 10 + (text.At(rest) - u'0');
            ++rest;
            ++digits;
        }
        if (digits == 0 || port < 1 || port > 65535) return false;
        address.port = static_cast<int>(port);
    }
    if (rest < n && text.At(rest) == u'/') ++rest;  // "https://example.org/" names the same
    if (rest != n) return false;
    // Written only on success, so a failed Parse leaves the caller's out untouched.
    out = address;
    return true;
}
