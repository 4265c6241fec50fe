#pragma once
// A real HTTP server on 127.0.0.1 for the tests of the game's HTTP link and protocol, on a free
// port, answering the game port's path with a handler the test gives. It keeps what every
// request brought. A handler may hang until the test releases it (or ten seconds pass).

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    int remotePort = 0;  // the client's end of the connection: one port, one connection
};

class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // server is a plain or a TLS server made by the caller; nullptr makes a plain one.
    explicit TestHttpServer(std::unique_ptr<httplib::Server> server = nullptr)
        : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
        server_->set_keep_alive_max_count(100);
        server_->set_tcp_nodelay(true);
        server_->Post(
            "/qorvel/qoGamePort.jsp", [this](const httplib::Request& req, httplib::Response& res) {
                Handler handler;
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.push_back({req.method, req.path, req.body,
                                     req.get_header_value("Content-Type"), req.remote_port});
                    handler = handler_;
                }
                if (handler) handler(req, res);
            });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 500 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~TestHttpServer() {
        Release();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    bool IsRunning() const { return server_->is_running(); }

    void SetHandler(Handler handler) {
        std::lock_guard<std::mutex> hold(lock_);
        handler_ = std::move(handler);
    }
    // Every request gets this body with status 200.
    void Reply(const std::string& body) {
        SetHandler([body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/html");
        });
    }
    // Requests hang without a reply until Release.
    void Hang() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            released_ = false;
        }
        SetHandler([this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> hold(lock_);
            ++hanging_;
            hangs_.notify_all();
            hangs_.wait_for(hold, std::chrono::seconds(10), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
        hangs_.notify_all();
    }
    // Waits (at most five seconds) until a request hangs.
    bool WaitForHang() {
        std::unique_lock<std::mutex> hold(lock_);
        return hangs_.wait_for(hold, std::chrono::seconds(5), [this] { return hanging_ > 0; });
    }

    std::vector<SeenRequest> Seen() const {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const SeenRequest& r : Seen())
            bodies.push_back(r.body);
        return bodies;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable hangs_;
    Handler handler_;
    std::vector<SeenRequest> seen_;
    int hanging_ = 0;
    bool released_ = false;
};
