#pragma once
// A game server's address as the player writes it: HOST, HOST:PORT, or either behind
// "https://" (or "http://"). HOST is a name of letters, digits, "-" and ".", or a bracketed
// IPv6 address; nothing else is accepted, so an address can never lead to some other host.

#include "base/Str.h"

struct CServerAddress {
    bool https = false;
    CStr host;      // as written, brackets included
    int port = 80;  // 443 for https unless given

    // False, leaving out as it was, when the text is not such an address.
    static bool Parse(const CStr& text, CServerAddress& out);
};
