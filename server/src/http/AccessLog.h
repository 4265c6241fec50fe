#pragma once
// One line per request on standard error, as key=value pairs: time, method, path, status, cmd,
// state, milliseconds taken, peer, the client's address behind a trusted proxy, and a refusal's
// reason. Never a password or a body. Texts that
// come from the client are quoted with every byte outside printable ASCII escaped, so a request
// cannot forge a line. Any thread may write.

#include <string>

struct AccessEntry {
    std::string method;
    std::string path;
    int status = 0;
    std::string cmd;
    std::string state;
    double milliseconds = 0;
    std::string peer;
    std::string source;  // the client behind a trusted proxy; empty when it is the peer
    std::string reason;
};

std::string FormatAccessLine(const AccessEntry& entry, long long unixSeconds);
void WriteAccessLine(const AccessEntry& entry);
