#include "http/HttpService.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>

#include "http/AccessLog.h"
#include "http/ClientSource.h"
#include "port/GamePortHandler.h"
#include "web/PlayFiles.h"
#include "web/StandingsView.h"
#include "web/WebAssets.h"
#include "web/WebText.h"

namespace {

constexpr std::size_t kThreads = 64;
constexpr std::size_t kKeepAliveRequests = 100;

using Clock = std::chrono::steady_clock;

// What the handler learnt about the request in hand, for its access line. The pool runs one
// request at a time on a thread, from routing to the logger.
struct RequestNote {
    Clock::time_point start;
    std::string cmd;
    std::string state;
    std::string reason;
    std::string source;  // the client's address, when a trusted proxy names another
};
thread_local RequestNote tNote;

void SetReply(httplib::Response& res, const PortReply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, "text/plain; charset=utf-8");
    tNote.cmd = reply.cmd;
    tNote.state = reply.state;
    tNote.reason = reply.reason;
}

// A page, its data or one of its files; a request naming the same entity tag gets 304 and no body.
void SendWeb(const httplib::Request& req, httplib::Response& res, int status, const char* type,
             const std::string_view& body, const std::string& etag) {
    // Browsers check back every time, so the pub's screen sees a new result at its next refresh.
    res.set_header("Cache-Control", "no-cache");
    if (status == 200 && !etag.empty()) {
        res.set_header("ETag", etag);
        if (TagMatches(req.get_header_value("If-None-Match"), etag)) {
            res.status = 304;
            return;
        }
    }
    res.status = status;
    res.set_content(body.data(), body.size(), type);
}

void SendWeb(const httplib::Request& req, httplib::Response& res, const WebReply& reply) {
    SendWeb(req, res, reply.status, reply.contentType.c_str(), reply.body, reply.etag);
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The library listens with a backlog of 5, which a burst of players (or 64 benchmark connections)
// overflows: the kernel then drops connections it has half accepted. Listening again on the same
// socket only raises the backlog.
template <class Base>
class CWideBacklog : public Base {
public:
    using Base::Base;
    void WidenBacklog() { ::listen(this->svr_sock_, SOMAXCONN); }
};

}  // namespace

CHttpService::CHttpService(CGamePortHandler& handler, CStandingsView& standings)
    : handler_(handler), standings_(standings) {}

CHttpService::~CHttpService() = default;

void CHttpService::Configure(httplib::Server& server) {
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_payload_max_length(kMaxBody);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_tcp_nodelay(true);

    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
        tNote = RequestNote{};
        tNote.start = Clock::now();
        res.set_header("Content-Security-Policy", kSecurityPolicy);
        res.set_header("X-Content-Type-Options", "nosniff");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    ConfigureStandings(server);
    ConfigurePlay(server);

    // The content reader keeps the form body away from the library's own form parsing, which
    // refuses bodies over 8 KiB; long game logs are larger.
    server.Post(kPortPath, [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
        if (req.is_multipart_form_data()) {
            res.set_header("Connection", "close");
            SetReply(res, PortReply{400, "STATE=BAD_REQUEST%", "-", "BAD_REQUEST", "multipart"});
            return;
        }
        std::string body;
        bool tooLarge = false;
        const bool read = reader([&](const char* data, std::size_t size) {
            if (body.size() + size > kMaxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, size);
            return true;
        });
        if (tooLarge || res.status == 413) {
            res.set_header("Connection", "close");
            SetReply(res, PortReply{413, "STATE=TOO_LARGE%", "-", "TOO_LARGE", "body over 64 KiB"});
            return;
        }
        if (!read) {
            SetReply(res,
                     PortReply{400, "STATE=BAD_REQUEST%", "-", "BAD_REQUEST", "body cut short"});
            return;
        }
        const std::string source =
            ClientSource(req.remote_addr, req.get_header_value("X-Forwarded-For"), trustProxy_);
        if (source != req.remote_addr) tNote.source = source;
        try {
            SetReply(res, handler_.Handle(body, UnixNow(), source));
        } catch (const std::exception& e) {
            SetReply(res, PortReply{500, "STATE=SERVER_ERROR%", "-", "SERVER_ERROR", e.what()});
        }
    });

    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 404) {
            res.set_content(kNotFoundText, "text/plain");
        } else if (res.status == 413) {
            res.set_content("STATE=TOO_LARGE%", "text/plain");
            tNote.state = "TOO_LARGE";
        }
    });

    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        AccessEntry entry;
        entry.method = req.method;
        entry.path = req.path;
        entry.status = res.status;
        entry.cmd = tNote.cmd;
        entry.state = tNote.state;
        entry.reason = tNote.reason;
        entry.peer = req.remote_addr;
        entry.source = tNote.source;
        if (tNote.start != Clock::time_point{})
            entry.milliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - tNote.start).count();
        WriteAccessLine(entry);
        tNote = RequestNote{};
    });
}

void CHttpService::ConfigureStandings(httplib::Server& server) {
    server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        SendWeb(req, res, standings_.IndexPage(UnixNow()));
    });
    server.Get(R"(/t/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
        const bool screen = req.get_param_value("screen") == "1";
        SendWeb(req, res, standings_.TablePage(req.matches[1], screen, UnixNow()));
    });
    server.Get("/api/tournaments", [this](const httplib::Request& req, httplib::Response& res) {
        SendWeb(req, res, standings_.TournamentsJson(UnixNow()));
    });
    server.Get(R"(/api/tournaments/([^/]*))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   SendWeb(req, res, standings_.TableJson(req.matches[1], UnixNow()));
               });
    server.Get(R"(/web/[^/]+|/favicon\.ico)",
               [](const httplib::Request& req, httplib::Response& res) {
                   const WebAsset* asset = FindWebAsset(req.path);
                   if (!asset) {
                       res.status = 404;
                       return;
                   }
                   SendWeb(req, res, 200, asset->contentType, asset->bytes, asset->etag);
               });
}

void CHttpService::ConfigurePlay(httplib::Server& server) {
    server.Get(R"(/play(/[^/]*)?)", [this](const httplib::Request& req, httplib::Response& res) {
        static const CPlayFiles kNone;
        const PlayReply reply = (play_ ? *play_ : kNone)
                                    .Answer(req.path, req.get_header_value("Accept-Encoding"),
                                            req.get_header_value("If-None-Match"));
        // The game's own policy replaces the standings' one, which forbids its WebAssembly.
        res.headers.erase("Content-Security-Policy");
        res.headers.erase("X-Content-Type-Options");
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        res.status = reply.status;
        if (reply.status != 304 && reply.status != 308)
            res.set_content(reply.body.data(), reply.body.size(), reply.contentType);
    });
}

int CHttpService::Run(const ServeOptions& options, std::string& error) {
    std::unique_ptr<httplib::Server> server;
    void (*widen)(httplib::Server&) = nullptr;
    if (!options.tlsCert.empty()) {
        server = std::make_unique<CWideBacklog<httplib::SSLServer>>(options.tlsCert.c_str(),
                                                                    options.tlsKey.c_str());
        widen = [](httplib::Server& s) {
            static_cast<CWideBacklog<httplib::SSLServer>&>(s).WidenBacklog();
        };
        if (!server->is_valid()) {
            error = "cannot use the TLS certificate " + options.tlsCert + " with the key " +
                    options.tlsKey;
            return 2;
        }
    } else {
        server = std::make_unique<CWideBacklog<httplib::Server>>();
        widen = [](httplib::Server& s) {
            static_cast<CWideBacklog<httplib::Server>&>(s).WidenBacklog();
        };
    }
    trustProxy_ = options.trustProxy;
    Configure(*server);

    int port = options.port;
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
        if (port <= 0) port = -1;
    } else if (!server->bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return 1;
    }
    widen(*server);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return 0;
        running_ = server.get();
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "",
                port);
    std::fflush(stdout);
    server->listen_after_bind();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = nullptr;
    return 0;
}

void CHttpService::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    if (running_) running_->stop();
}
