#pragma once
// Serves the routes of CHttpRoutes over HTTP, or HTTPS with a certificate and key, with the
// limits of ServerLimits. A few socket threads read and write every connection as events come, so
// slow, idle or hostile clients hold no thread; the routes, which block on the store and on
// password checks, run on a bounded pool of work threads. Run blocks; Stop may come from any
// thread: it stops accepting, closes idle connections, lets requests in flight finish for up to
// kDrainTime, then Run returns.
// DEPENDENCIES: Boost.Asio.

#include <functional>
#include <mutex>
#include <string>

class CGamePortHandler;
class CPlayFiles;
class CStandingsView;
class CStore;

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string tlsCert;  // both empty: plain HTTP
    std::string tlsKey;
    // A proxy in front: from this peer address the client's comes from X-Forwarded-For.
    std::string trustProxy;
    std::string playDir;               // the browser's game's folder; empty: the installed one
    const CPlayFiles* play = nullptr;  // its files, served at /play/; null: none
    // The sites that may show the pages in a frame, as Content-Security-Policy writes them.
    std::string frameAncestors = "'self'";
};

class CHttpService {
public:
    CHttpService(CGamePortHandler& handler, CStandingsView& standings, CStore& store);

    // Binds, writes "listening on HOST:PORT" to standard output and serves until Stop. Returns 0
    // after Stop, 2 when the TLS files cannot be used and 1 when the address cannot be bound, with
    // the reason in error.
    int Run(const ServeOptions& options, std::string& error);
    void Stop();

private:
    CGamePortHandler& handler_;
    CStandingsView& standings_;
    CStore& store_;
    std::mutex mutex_;
    std::function<void()> drain_;  // set while Run serves
    bool stopped_ = false;
};

// Raises the process's limit of open files to its hard limit; returns the limit now in force.
std::size_t RaiseFileLimit();
