#pragma once
// Every limit and tunable of the server, with its unit; the README lists each. A request's header
// and its body each have one deadline for the whole of it, not for each read, so a client that
// trickles bytes is cut off as surely as one that sends nothing.

#include <chrono>
#include <cstddef>

struct ServerLimits {
    using Seconds = std::chrono::seconds;

    // From a request's first byte (or the TLS handshake's) to the end of its header.
    static constexpr Seconds kHeaderDeadline{20};
    // From the end of the header to the end of the body; 64 KiB over a slow phone line.
    static constexpr Seconds kBodyDeadline{60};
    // A new or kept-alive connection with no request under way is closed after this.
    static constexpr Seconds kIdleTimeout{60};
    // Writing one reply.
    static constexpr Seconds kWriteDeadline{60};
    // After SIGTERM, requests in flight get this long to finish.
    static constexpr Seconds kDrainTime{10};

    static constexpr std::size_t kMaxHeaders = 100;
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;  // request line and fields
    static constexpr std::size_t kMaxBody = 64 * 1024;
    static constexpr std::size_t kKeepAliveRequests = 100;  // then the connection is closed

    // Open connections; at the cap the one waiting longest for a request is closed to make room.
    // The file limit, raised to its hard limit at start, can lower it (less kReservedFiles).
    static constexpr std::size_t kMaxConnections = 50000;
    static constexpr std::size_t kReservedFiles = 128;  // the store, the log, the libraries

    static constexpr std::size_t kSocketThreads = 2;  // read and write sockets, never block
    static constexpr std::size_t kWorkThreads = 96;   // routes: the store's blocking calls

    // Argon2id checks of passwords: at most kHashThreads at once (each takes 64 MiB), and at most
    // so many waiting: kPlayerQueue logins of accounts without a recent failure from their source
    // (a pub's players all synchronising at once), kOtherQueue others (unknown names, names that
    // failed lately from that source, a burst of guesses), served after them. A login finding its
    // line full is answered at once as busy. kWorkThreads stays above all that can wait, so pages
    // never wait on passwords.
    static constexpr std::size_t kHashThreads = 2;
    static constexpr std::size_t kPlayerQueue = 32;
    static constexpr std::size_t kOtherQueue = 32;
};

static_assert(ServerLimits::kWorkThreads >= ServerLimits::kHashThreads +
                                                ServerLimits::kPlayerQueue +
                                                ServerLimits::kOtherQueue + 16,
              "work threads are left for pages while passwords wait");
