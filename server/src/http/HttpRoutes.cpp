#include "http/HttpRoutes.h"

#include <chrono>

#include "port/GamePortHandler.h"
#include "store/Store.h"
#include "web/StandingsView.h"
#include "web/WebAssets.h"
#include "web/WebText.h"

namespace {

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

HttpReply PlainText(int status, std::string text) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.SetBody(std::move(text));
    return reply;
}

HttpReply FromPort(PortReply port) {
    HttpReply reply;
    reply.status = port.status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.SetBody(std::move(port.body));
    reply.cmd = std::move(port.cmd);
    reply.state = std::move(port.state);
    reply.reason = std::move(port.reason);
    return reply;
}

}  // namespace

CHttpRoutes::CHttpRoutes(CGamePortHandler& handler, CStandingsView& standings, CStore& store)
    : handler_(handler), standings_(standings), store_(store) {
    routes_ = {
        {"POST", kPortPath, false, Kind::kGamePort, &CHttpRoutes::GamePort},
        {"GET", "/", false, Kind::kWeb, &CHttpRoutes::Index},
        {"GET", "/t/", true, Kind::kWeb, &CHttpRoutes::Table},
        {"GET", "/api/tournaments", false, Kind::kWeb, &CHttpRoutes::TournamentsJson},
        {"GET", "/api/tournaments/", true, Kind::kWeb, &CHttpRoutes::TableJson},
        {"GET", "/web/", true, Kind::kWeb, &CHttpRoutes::Asset},
        {"GET", "/favicon.ico", false, Kind::kWeb, &CHttpRoutes::Asset},
        {"GET", "/healthz", false, Kind::kWeb, &CHttpRoutes::Health},
    };
}

HttpReply CHttpRoutes::NotFound() {
    return PlainText(404, kNotFoundText);
}

HttpReply CHttpRoutes::PortFailure(int status, const char* state, std::string reason) {
    return FromPort(PortReply{status, std::string("STATE=") + state + "%", "-", state,
                              std::move(reason)});
}

const CHttpRoutes::Route* CHttpRoutes::Find(const std::string& method, const std::string& path,
                                            std::string& rest) const {
    const std::string& asked = method == "HEAD" ? std::string("GET") : method;
    for (const Route& route : routes_) {
        if (asked != route.method) continue;
        const std::string_view start(route.path);
        if (!route.prefix) {
            if (path == start) return &route;
            continue;
        }
        if (path.compare(0, start.size(), start) != 0) continue;
        rest = path.substr(start.size());
        if (rest.find('/') == std::string::npos) return &route;
    }
    return nullptr;
}

HttpReply CHttpRoutes::Serve(const HttpRequest& request) const {
    std::string rest;
    const Route* route = Find(request.method, request.path, rest);
    if (!route) return NotFound();
    try {
        return (this->*route->serve)(request, rest);
    } catch (const std::exception& e) {
        if (route->kind == Kind::kGamePort) return PortFailure(500, "SERVER_ERROR", e.what());
        HttpReply reply = PlainText(500, "Internal Server Error");
        reply.reason = e.what();
        return reply;
    } catch (...) {
        if (route->kind == Kind::kGamePort)
            return PortFailure(500, "SERVER_ERROR", "unknown exception");
        HttpReply reply = PlainText(500, "Internal Server Error");
        reply.reason = "unknown exception";
        return reply;
    }
}

HttpReply CHttpRoutes::GamePort(const HttpRequest& request, const std::string&) const {
    if (request.Header("Content-Type").compare(0, 19, "multipart/form-data") == 0) {
        HttpReply reply = PortFailure(400, "BAD_REQUEST", "multipart");
        reply.close = true;
        return reply;
    }
    return FromPort(
        handler_.Handle(request.body, UnixNow(), PortOrigin{request.peer, request.headers}));
}

HttpReply CHttpRoutes::Index(const HttpRequest& request, const std::string&) const {
    return WebPage(request, standings_.IndexPage(UnixNow()));
}

HttpReply CHttpRoutes::Table(const HttpRequest& request, const std::string& rest) const {
    return WebPage(request, standings_.TablePage(rest, request.Param("screen") == "1", UnixNow()));
}

HttpReply CHttpRoutes::TournamentsJson(const HttpRequest& request, const std::string&) const {
    return WebPage(request, standings_.TournamentsJson(UnixNow()));
}

HttpReply CHttpRoutes::TableJson(const HttpRequest& request, const std::string& rest) const {
    return WebPage(request, standings_.TableJson(rest, UnixNow()));
}

HttpReply CHttpRoutes::Asset(const HttpRequest& request, const std::string&) const {
    const WebAsset* asset = FindWebAsset(request.path);
    if (!asset) return NotFound();
    // The files live in the binary for the whole run: nothing to own, nothing to copy.
    return WebPage(request, 200, asset->contentType, asset->etag, nullptr, asset->bytes);
}

// For load balancers: the store answers a cheap question, or this server should get no players.
HttpReply CHttpRoutes::Health(const HttpRequest&, const std::string&) const {
    try {
        store_.TablesVersion();
    } catch (const std::exception& e) {
        HttpReply reply = PlainText(503, "unavailable\n");
        reply.headers.emplace_back("Cache-Control", "no-store");
        reply.reason = e.what();
        return reply;
    }
    HttpReply reply = PlainText(200, "ok\n");
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

HttpReply WebPage(const HttpRequest& request, int status, const std::string& contentType,
                  const std::string& etag, std::shared_ptr<const void> owner,
                  std::string_view body) {
    HttpReply reply;
    // Browsers check back every time, so the pub's screen sees a new result at its next refresh.
    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.contentType = contentType;
    if (status == 200 && !etag.empty()) {
        reply.headers.emplace_back("ETag", etag);
        if (TagMatches(request.Header("If-None-Match"), etag)) {
            reply.status = 304;
            return reply;
        }
    }
    reply.status = status;
    reply.owner = std::move(owner);
    reply.body = body;
    return reply;
}

HttpReply WebPage(const HttpRequest& request, WebReply page) {
    auto body = std::make_shared<const std::string>(std::move(page.body));
    const std::string_view view(*body);
    return WebPage(request, page.status, page.contentType, page.etag, std::move(body), view);
}
