#pragma once
// The route table: which method and path go to the game port, the standings, their files, the
// browser's game and the health check, and the one error path: a route that throws gives a plain
// 500 (on the game port the reply the game reads as a failed request) and the reason goes to the
// access log only. Routes block on the store, so they run on the work threads. Any thread may call
// Serve.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpExchange.h"

class CGamePortHandler;
class CPlayFiles;
class CStandingsView;
class CStore;
struct WebReply;

class CHttpRoutes {
public:
    // trustProxy: the peer whose X-Forwarded-For names the client; empty: none. play: the
    // browser's game under /play/, which must outlive the routes; null: /play/ says it is missing.
    CHttpRoutes(CGamePortHandler& handler, CStandingsView& standings, CStore& store,
                std::string trustProxy, const CPlayFiles* play = nullptr);

    static constexpr const char* kPortPath = "/qorvel/qoGamePort.jsp";
    static constexpr const char* kNotFoundText = "Not Found";

    // Never throws. HEAD is served as GET; the connection leaves the body out.
    HttpReply Serve(const HttpRequest& request) const;

    static HttpReply NotFound();
    static HttpReply PortFailure(int status, const char* state, std::string reason);

private:
    enum class Kind { kGamePort, kWeb };
    // One route: the path whole, or with prefix a path that starts so and has no further '/'.
    struct Route {
        const char* method;
        const char* path;
        bool prefix;
        Kind kind;
        HttpReply (CHttpRoutes::*serve)(const HttpRequest& request, const std::string& rest) const;
    };

    HttpReply GamePort(const HttpRequest& request, const std::string& rest) const;
    HttpReply Index(const HttpRequest& request, const std::string& rest) const;
    HttpReply Table(const HttpRequest& request, const std::string& rest) const;
    HttpReply TournamentsJson(const HttpRequest& request, const std::string& rest) const;
    HttpReply TableJson(const HttpRequest& request, const std::string& rest) const;
    HttpReply Asset(const HttpRequest& request, const std::string& rest) const;
    HttpReply Health(const HttpRequest& request, const std::string& rest) const;
    HttpReply Play(const HttpRequest& request, const std::string& rest) const;
    std::string JoinAddress(const HttpRequest& request, const std::string& id) const;

    const Route* Find(const std::string& method, const std::string& path, std::string& rest) const;

    CGamePortHandler& handler_;
    CStandingsView& standings_;
    CStore& store_;
    const std::string trustProxy_;
    const CPlayFiles* play_;
    std::vector<Route> routes_;
};

// A page, its data or one of its files; a request naming the same entity tag gets 304, no body.
HttpReply WebPage(const HttpRequest& request, int status, const std::string& contentType,
                  const std::string& etag, std::shared_ptr<const void> owner,
                  std::string_view body);
HttpReply WebPage(const HttpRequest& request, WebReply page);
