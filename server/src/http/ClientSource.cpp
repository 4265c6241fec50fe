/*
 * Picks the address a request counts under: the peer itself or, behind the trusted proxy, the last
 * entry of X-Forwarded-For when it looks like an address.
 */
#include "http/ClientSource.h"

namespace {

constexpr std::size_t kMaxAddress = 45;  // the longest IPv6 text form

bool IsAddress(const std::string& text) {
    if (text.empty() || text.size() > kMaxAddress) return false;
    bool digit = false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '.' && c != ':') return false;
        digit = digit || hex;
    }
    // A hex digit must have been seen, so a text of dots and colons alone is no address.
    return digit;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool IsTrustedProxy(const std::string& peer, const std::string& trustedProxy) {
    return !trustedProxy.empty() && peer == trustedProxy;
}

std::string ClientSource(const std::string& peer, const std::string& forwardedFor,
                         const std::string& trustedProxy) {
    if (!IsTrustedProxy(peer, trustedProxy) || forwardedFor.empty()) return peer;
    // "aa, bb" leaves " bb" after the last comma, trimmed to "bb"; what stands before it may be
    // the client's own invention.
    const std::size_t comma = forwardedFor.rfind(',');
    const std::string last =
        Trimmed(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    return IsAddress(last) ? last : peer;
}
