/*
 * Finds the route for a request by its method and path in a table filled at construction, runs the
 * member function named there and gives its result as an HttpReply. The game port passes the body
 * to its handler; the web routes take their pages from the standings and send them through
 * WebPage, which settles the entity tag and the compressed form. Serve is the way in, runs on the
 * work threads and turns exceptions into 500 replies. PortFailure also serves the connection code
 * directly, for requests that never reach a route.
 */
#include "http/HttpRoutes.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "http/ClientSource.h"
#include "port/GamePortHandler.h"
#include "store/Store.h"
#include "web/PlayFiles.h"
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

// cmd, state and reason are for the access line; the client gets the status and the body.
HttpReply FromPort(PortReply port) {
    HttpReply reply;
    reply.status = port.status;
    reply.contentType = "text/plain; charset=iso-8859-1";
    reply.SetBody(std::move(port.body));
    reply.cmd = std::move(port.cmd);
    reply.state = std::move(port.state);
    reply.reason = std::move(port.reason);
    return reply;
}

// "abc" with suffix -gz: "abc-gz".
std::string TagWithSuffix(const std::string& tag, const char* suffix) {
    // The last character is taken to be the closing quote, which moves behind the suffix. A tag
    // under two characters cannot have both quotes and comes back as it is.
    if (!*suffix || tag.size() < 2) return tag;
    return tag.substr(0, tag.size() - 1) + suffix + "\"";
}

// Whether an Accept-Encoding header takes the coding (and not with q=0).
bool AcceptsCoding(const std::string& header, const char* coding) {
    // The first item that names the coding decides. With "br;q=0, gzip", br is refused by its zero
    // weight, and gzip, having no parameter, is taken. "*" is not treated as a wildcard.
    const std::string wanted(coding);
    std::size_t at = 0;
    while (at <= header.size()) {
        std::size_t end = header.find(',', at);
        if (end == std::string::npos) end = header.size();
        std::string item = header.substr(at, end - at);
        // One past the comma or, after the last item, one past the end, which stops the loop.
        at = end + 1;
        const std::size_t semicolon = item.find(';');
        std::string name = item.substr(0, semicolon);
        // For a blank item find_first_not_of gives npos and the whole name is erased, so it
        // matches no coding.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (strcasecmp(name.c_str(), wanted.c_str()) != 0) continue;
        if (semicolon == std::string::npos) return true;
        std::string params = item.substr(semicolon + 1);
        params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
        // A parameter other than q does not refuse the coding; a q does when its number is not
        // above zero.
        return params.compare(0, 2, "q=") != 0 || std::atof(params.c_str() + 2) > 0;
    }
    return false;
}

HttpReply AnyOrigin(HttpReply reply) {
    reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return reply;
}

// The values are passed by position, so their order must stay that of TableAsk.
TableAsk Ask(const HttpRequest& request) {
    return {request.Param("page"), request.Param("find"), request.Param("offset"),
            request.Param("limit")};
}

}  // namespace

CHttpRoutes::CHttpRoutes(CGamePortHandler& handler, CStandingsView& standings, CStore& store,
                         std::string trustProxy, const CPlayFiles* play)
    : handler_(handler),
      standings_(standings),
      store_(store),
      trustProxy_(std::move(trustProxy)),
      play_(play) {
    // Tried from top to bottom, the first match serving. The flag after the path marks a prefix
    // route, whose remainder goes to the method as rest. Asset and Play stand here twice and go by
    // request.path instead.
    routes_ = {
        {"POST", kPortPath, false, Kind::kGamePort, &CHttpRoutes::GamePort},
        {"GET", "/", false, Kind::kWeb, &CHttpRoutes::Index},
        {"GET", "/t/", true, Kind::kWeb, &CHttpRoutes::Table},
        {"GET", "/api/tournaments", false, Kind::kWeb, &CHttpRoutes::TournamentsJson},
        {"GET", "/api/tournaments/", true, Kind::kWeb, &CHttpRoutes::TableJson},
        {"GET", "/web/", true, Kind::kWeb, &CHttpRoutes::Asset},
        {"GET", "/favicon.ico", false, Kind::kWeb, &CHttpRoutes::Asset},
        {"GET", "/healthz", false, Kind::kWeb, &CHttpRoutes::Health},
        {"GET", "/play", false, Kind::kWeb, &CHttpRoutes::Play},
        {"GET", "/play/", true, Kind::kWeb, &CHttpRoutes::Play},
    };
}

HttpReply CHttpRoutes::NotFound() {
    return PlainText(404, kNotFoundText);
}

// A state of TOO_LARGE gives the body "STATE=TOO_LARGE%". The "-" fills the access line's cmd, as
// no command has been read; the reason stays in the log.
HttpReply CHttpRoutes::PortFailure(int status, const char* state, std::string reason) {
    return FromPort(
        PortReply{status, std::string("STATE=") + state + "%", "-", state, std::move(reason)});
}

const CHttpRoutes::Route* CHttpRoutes::Find(const std::string& method, const std::string& path,
                                            std::string& rest) const {
    // HEAD runs the GET route, and the connection then leaves the body out of the reply.
    const std::string& asked = method == "HEAD" ? std::string("GET") : method;
    for (const Route& route : routes_) {
        // A known path asked with another method thus finds no route and ends as a 404.
        if (asked != route.method) continue;
        const std::string_view start(route.path);
        if (!route.prefix) {
            if (path == start) return &route;
            continue;
        }
        if (path.compare(0, start.size(), start) != 0) continue;
        // "/t/42" gives rest "42", while "/t/42/x" gives "42/x" and is passed over for its slash.
        // The path is already decoded, so an escaped slash counts too. A failed try may leave rest
        // filled, which is harmless as long as the methods of exact routes ignore it.
        rest = path.substr(start.size());
        if (rest.find('/') == std::string::npos) return &route;
    }
    return nullptr;
}

HttpReply CHttpRoutes::Serve(const HttpRequest& request) const {
    std::string rest;
    const Route* route = Find(request.method, request.path, rest);
    if (!route) return NotFound();
    // An exception must not get past this point: it would leave a thread of the Asio pool and end
    // the process. Its text goes to the access line, while the client gets a fixed one. The game
    // port keeps its STATE form even for a failure.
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
    // 19 is the length of "multipart/form-data", so a boundary parameter after it makes no
    // difference.
    if (request.Header("Content-Type").compare(0, 19, "multipart/form-data") == 0) {
        HttpReply reply = PortFailure(400, "BAD_REQUEST", "multipart");
        reply.close = true;
        return reply;
    }
    const std::string source =
        ClientSource(request.peer, request.Header("X-Forwarded-For"), trustProxy_);
    HttpReply reply = FromPort(handler_.Handle(request.body, UnixNow(), source));
    // Left empty when it equals the peer, so the access entry names a source only behind a proxy.
    if (source != request.peer) reply.source = source;
    return reply;
}

HttpReply CHttpRoutes::Index(const HttpRequest& request, const std::string&) const {
    return WebPage(request, standings_.IndexPage(UnixNow()));
}

HttpReply CHttpRoutes::Table(const HttpRequest& request, const std::string& rest) const {
    // The screen page needs the address players are to open; only the ordinary table reads the
    // paging and search parameters.
    if (request.Param("screen") == "1")
        return WebPage(request, standings_.ScreenPage(rest, JoinAddress(request, rest), UnixNow()));
    return WebPage(request, standings_.TablePage(rest, Ask(request), UnixNow()));
}

// What a player opens from the pub's screen, as this request reached the server: its scheme (a
// trusted proxy's X-Forwarded-Proto), its Host, and the browser's game when it is served, else
// the table itself.
std::string CHttpRoutes::JoinAddress(const HttpRequest& request, const std::string& id) const {
    // The client writes the Host header, and it ends up in an address shown on a page. Any
    // character outside letters, digits and ".-:[]" therefore gives an empty address, as does a
    // missing or overlong Host.
    const std::string host = request.Header("Host");
    if (host.empty() || host.size() > 255) return {};
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(".-:[]", c)) return {};
    // Behind a proxy that ends TLS the connection here is plain, so its header decides; from any
    // other peer the header counts for nothing.
    const bool secure = request.secure || (IsTrustedProxy(request.peer, trustProxy_) &&
                                           request.Header("X-Forwarded-Proto") == "https");
    return std::string(secure ? "https://" : "http://") + host + (play_ ? "/play/" : "/t/" + id);
}

// The JSON holds nothing private: any site's script may read it.
HttpReply CHttpRoutes::TournamentsJson(const HttpRequest& request, const std::string&) const {
    return AnyOrigin(WebPage(request, standings_.TournamentsJson(UnixNow())));
}

HttpReply CHttpRoutes::TableJson(const HttpRequest& request, const std::string& rest) const {
    return AnyOrigin(WebPage(request, standings_.TableJson(rest, Ask(request), UnixNow())));
}

HttpReply CHttpRoutes::Asset(const HttpRequest& request, const std::string&) const {
    // Looked up by the whole path, not by rest, because /favicon.ico comes here too.
    const WebAsset* asset = FindWebAsset(request.path);
    if (!asset) return NotFound();
    return WebPage(request, asset->reply);
}

// The browser's game: its files with their own headers (isolation, their policy), which take the
// place of the standings' ones.
HttpReply CHttpRoutes::Play(const HttpRequest& request, const std::string&) const {
    // Without a game to serve, a default-made set gives the answer, so both cases take the same
    // way.
    static const CPlayFiles kNone;
    PlayReply play = (play_ ? *play_ : kNone)
                         .Answer(request.path, request.Header("Accept-Encoding"),
                                 request.Header("If-None-Match"));
    HttpReply reply;
    reply.status = play.status;
    if (play.status != 304 && play.status != 308) reply.contentType = play.contentType;
    // Send applies these after its own defaults, which lets them replace the standings' policy.
    reply.headers = std::move(play.headers);
    reply.body = play.body;  // the loaded files, or a fixed text: alive for the whole run
    return reply;
}

// For load balancers: the store answers a cheap question, or this server should get no players.
HttpReply CHttpRoutes::Health(const HttpRequest&, const std::string&) const {
    // Only whether the call throws matters; the version itself is dropped. It is caught here
    // because Serve would answer 500, where 503 says to try again later.
    try {
        store_.TablesVersion();
    } catch (const std::exception& e) {
        HttpReply reply = PlainText(503, "unavailable\n");
        reply.headers.emplace_back("Cache-Control", "no-store");
        reply.reason = e.what();
        return reply;
    }
    HttpReply reply = PlainText(200, "ok\n");
    // A cache in between must not answer for the server.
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
    // Only a 200 is revalidated, and an empty etag turns that off as well.
    if (status == 200 && !etag.empty()) {
        reply.headers.emplace_back("ETag", etag);
        if (TagMatches(request.Header("If-None-Match"), etag)) {
            reply.status = 304;
            return reply;
        }
    }
    reply.status = status;
    // Keeps alive the bytes that body points to; without it they could be gone before the write
    // ends.
    reply.owner = std::move(owner);
    reply.body = body;
    return reply;
}

// Chooses between the Brotli, gzip and plain form of a page and leaves the rest to the other
// WebPage. page.body must not be null.
HttpReply WebPage(const HttpRequest& request, WebReply page) {
    const CWebBody& body = *page.body;
    // Each form has its own tag; a request naming any of them has the page.
    struct Form {
        const char* coding;  // nullptr: the plain body
        const char* suffix;
    };
    // In order of preference, whatever weights the client gives. The plain form must stay last: it
    // is the fallback that ends the loop below.
    static const Form kForms[] = {{"br", "-br"}, {"gzip", "-gz"}, {nullptr, ""}};
    const std::string accepted = request.Header("Accept-Encoding");
    // A small page, or one with another status than 200, goes out plain and without Vary.
    const bool compressible = page.status == 200 && body.Plain().size() >= CWebBody::kMinCompressed;
    if (page.status == 200 && !page.etag.empty()) {
        const std::string ifNoneMatch = request.Header("If-None-Match");
        // With the page's tag "abc", any of "abc-br", "abc-gz" and "abc" gives a 304, which
        // repeats the tag that matched.
        for (const Form& form : kForms) {
            const std::string tag = TagWithSuffix(page.etag, form.suffix);
            if (!TagMatches(ifNoneMatch, tag)) continue;
            HttpReply reply;
            reply.status = 304;
            reply.headers.emplace_back("Cache-Control", "no-cache");
            reply.headers.emplace_back("ETag", tag);
            if (compressible) reply.headers.emplace_back("Vary", "Accept-Encoding");
            return reply;
        }
    }
    // A redirect goes out plain, with no tag, and adds its Location.
    if (page.status == 303) {
        HttpReply reply = WebPage(request, 303, page.contentType, "", page.body, body.Plain());
        reply.headers.emplace_back("Location", page.location);
        return reply;
    }
    for (const Form& form : kForms) {
        const std::string* bytes = &body.Plain();
        if (form.coding) {
            if (!compressible || !AcceptsCoding(accepted, form.coding)) continue;
            // The suffix's second letter tells "-br" from "-gz"; a further coding needs a choice
            // of its own here.
            bytes = form.suffix[1] == 'b' ? &body.Brotli() : &body.Gzip();
            // No bytes in this form: the next one is tried.
            if (bytes->empty()) continue;
        }
        const std::string tag = page.etag.empty() ? "" : TagWithSuffix(page.etag, form.suffix);
        // page.body goes along as the owner, since bytes points into it and page itself ends with
        // this call.
        HttpReply reply = WebPage(request, page.status, page.contentType, tag, page.body, *bytes);
        // Set on the plain form too, so that a cache does not give one client's coding to another
        // that cannot read it.
        if (compressible) reply.headers.emplace_back("Vary", "Accept-Encoding");
        if (form.coding) reply.headers.emplace_back("Content-Encoding", form.coding);
        return reply;
    }
    return CHttpRoutes::NotFound();  // not reached: the plain form always serves
}
