#pragma once
// Serves the game port over HTTP, or HTTPS with a certificate and key: POST
// /qorvel/qoGamePort.jsp, bodies over 64 KiB 413; and the standings for browsers, read only:
// GET / (the tournaments), /t/ID (a table; ?screen=1 for a pub's screen), /api/tournaments and
// /api/tournaments/ID (JSON), with entity tags, the pages' own files under /web/, and the
// browser's game under /play/ (with its own policy and isolation headers). Anything
// else is 404. Every reply carries a Content-Security-Policy that allows only the server itself.
// Requests run on a pool of threads; each writes one access log line. Run blocks; Stop may come
// from any thread.
// DEPENDENCIES: cpp-httplib (with OpenSSL for HTTPS).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CGamePortHandler;
class CPlayFiles;
class CStandingsView;
namespace httplib {
class Server;
}

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string tlsCert;  // both empty: plain HTTP
    std::string tlsKey;
    std::string playDir;  // the browser's game served at /play/; empty: the installed one
    // A proxy in front: from this peer address the client's comes from X-Forwarded-For.
    std::string trustProxy;
};

class CHttpService {
public:
    CHttpService(CGamePortHandler& handler, CStandingsView& standings);
    ~CHttpService();

    static constexpr const char* kPortPath = "/qorvel/qoGamePort.jsp";
    static constexpr std::size_t kMaxBody = 64 * 1024;
    static constexpr const char* kNotFoundText = "Not Found";
    static constexpr const char* kSecurityPolicy =
        "default-src 'self'; base-uri 'self'; form-action 'self'; frame-ancestors 'self'";

    // Binds, writes "listening on HOST:PORT" to standard output and serves until Stop. Returns 0
    // after Stop, 2 when the TLS files cannot be used and 1 when the address cannot be bound, with
    // the reason in error.
    int Run(const ServeOptions& options, std::string& error);
    // The browser's game under /play/; without it (or before Run) /play/ says it is missing.
    void SetPlayFiles(const CPlayFiles* play) { play_ = play; }
    void Stop();

private:
    void Configure(httplib::Server& server);

    void ConfigureStandings(httplib::Server& server);
    void ConfigurePlay(httplib::Server& server);

    CGamePortHandler& handler_;
    CStandingsView& standings_;
    const CPlayFiles* play_ = nullptr;
    std::string trustProxy_;  // set by Run before serving
    std::mutex mutex_;
    httplib::Server* running_ = nullptr;
    bool stopped_ = false;
};
