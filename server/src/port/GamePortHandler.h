#pragma once
// The game port's rules: one form body in, one reply text out, in the shape the game parses
// (records, each field joined by "#|" and each record followed by " <br>", then "KEY=VALUE%"
// pairs). Knows nothing of HTTP. Any thread may call Handle.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "port/LoginGate.h"
#include "store/Store.h"

struct PortReply {
    int status = 200;  // HTTP status
    std::string body;
    std::string cmd;     // for the access log: the command when known, else "-" or "?"
    std::string state;   // the reply's STATE
    std::string reason;  // why a request or a result was refused, for the access log
};

class CGamePortHandler {
public:
    CGamePortHandler(CStore& store, CLoginGate& gate) : store_(store), gate_(gate) {}

    // now: seconds since 1970 (UTC); source: the client's address, by which failed logins
    // count.
    PortReply Handle(const std::string& body, std::int64_t now, const std::string& source = {});

    static constexpr int kProductId = 7;

private:
    PortReply TournamentList(const AccountRecord& account, std::int64_t now);
    PortReply TournamentTable(const std::string* tour, std::uint64_t version);
    PortReply TournamentGame(const AccountRecord& account, const std::string* tour,
                             const std::string* score, const std::string* log,
                             const std::string* time, std::int64_t now);

    CStore& store_;
    CLoginGate& gate_;

    // The records of each table as last sent, with the store's tables version they stand for:
    // players fetch tables far more often than results change them.
    struct CachedTable {
        std::uint64_t version = 0;
        std::string records;
    };
    std::mutex cacheMutex_;
    std::unordered_map<std::int64_t, CachedTable> tables_;
};
