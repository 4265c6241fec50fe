#pragma once
// The address a request comes from, by which failed logins count: the connection's peer; or,
// when the peer is the proxy the server was told to trust, the address that proxy appended last
// to X-Forwarded-For (the one it saw connect). Anything there that is not an address falls back
// to the peer, and so does the header of any other peer, which a client may write at will.
// Pure; any thread.

#include <string>

std::string ClientSource(const std::string& peer, const std::string& forwardedFor,
                         const std::string& trustedProxy);
// Whether the peer is the proxy the server trusts (none when trustedProxy is empty).
bool IsTrustedProxy(const std::string& peer, const std::string& trustedProxy);
