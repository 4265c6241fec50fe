/*
 * Binds one listening socket, accepts connections up to a cap taken from the process's file limit,
 * and starts each as plain or TLS with one shared context. Run keeps everything on its stack and
 * lends its own thread to the socket threads. The acceptor, its timer and the drain share one
 * strand, so they need no lock among themselves; Stop only posts the drain there. Once the drain
 * stops the io_context, Run joins the socket threads, forgets the drain hook and waits for the
 * work pool.
 */
#include "http/HttpService.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "ServerLimits.h"
#include "http/ConnectionRegistry.h"
#include "http/HttpConnection.h"
#include "http/HttpRoutes.h"
#include "http/TlsSettings.h"

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Limits = ServerLimits;

constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
constexpr auto kDrainPoll = std::chrono::milliseconds(20);

// Keeps kReservedFiles descriptors back for other uses, or half of them when the limit is small.
// With 100 reserved, a limit of 1024 would leave 924 and one of 150 would leave 75; the cap is at
// least one connection.
std::size_t ConnectionCap() {
    const std::size_t files = RaiseFileLimit();
    const std::size_t room =
        files > 2 * Limits::kReservedFiles ? files - Limits::kReservedFiles : files / 2;
    return std::min(Limits::kMaxConnections, std::max<std::size_t>(room, 1));
}

// Listens on host:port (port 0: any free one); false when no address of host can be bound.
bool Listen(tcp::acceptor& acceptor, const std::string& host, int port) {
    boost::system::error_code ec;
    tcp::resolver resolver(acceptor.get_executor());
    const auto found = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) return false;
    // The first address that binds wins and the rest are not tried. Closing first drops the socket
    // a failed attempt left open.
    for (const auto& entry : found) {
        acceptor.close(ec);
        acceptor.open(entry.endpoint().protocol(), ec);
        if (ec) continue;
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        acceptor.bind(entry.endpoint(), ec);
        if (ec) continue;
        acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (!ec) return true;
    }
    return false;
}

// The acceptor and what shutting down needs, all on one strand.
class CListener {
public:
    CListener(net::io_context& io, tcp::acceptor& acceptor, CConnectionRegistry& registry,
              const HttpContext& context, net::ssl::context* tls)
        : io_(io),
          acceptor_(acceptor),
          registry_(registry),
          context_(context),
          tls_(tls),
          timer_(acceptor.get_executor()) {}

    void Accept() {
        // Each connection gets a strand of its own, while the handler here runs on the acceptor's.
        acceptor_.async_accept(net::make_strand(io_),
                               [this](boost::system::error_code ec, tcp::socket socket) {
                                   OnAccept(ec, std::move(socket));
                               });
    }

    // Stops accepting, closes the connections that wait for a request, and once the rest have
    // finished, or at the deadline, stops the service.
    void Drain() {
        context_.draining = true;
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        registry_.EvictAllWaiting();
        deadline_ = std::chrono::steady_clock::now() + Limits::kDrainTime;
        WaitForDrain();
    }

private:
    void OnAccept(boost::system::error_code ec, tcp::socket socket) {
        // Drain closed the acceptor: whether this accept was aborted or had just succeeded,
        // nothing new starts and no further accept is armed.
        if (!acceptor_.is_open()) return;
        if (ec) {
            // Out of files, most likely: try again shortly instead of spinning.
            timer_.expires_after(kAcceptRetry);
            // A drain that resets the timer aborts this wait, and the error then keeps Accept from
            // running.
            timer_.async_wait([this](boost::system::error_code waited) {
                if (!waited) Accept();
            });
            return;
        }
        // At the cap with every connection busy the new one is closed at once.
        if (registry_.Admit()) {
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            if (tls_)
                StartTlsConnection(std::move(socket), *tls_, context_);
            else
                StartPlainConnection(std::move(socket), context_);
        }
        Accept();
    }

    void WaitForDrain() {
        if (registry_.Open() == 0 || std::chrono::steady_clock::now() >= deadline_) {
            // Makes every io.run() in Run return; connections still open at the deadline are cut
            // off.
            io_.stop();
            return;
        }
        timer_.expires_after(kDrainPoll);
        timer_.async_wait([this](boost::system::error_code) { WaitForDrain(); });
    }

    net::io_context& io_;
    tcp::acceptor& acceptor_;
    CConnectionRegistry& registry_;
    const HttpContext& context_;
    net::ssl::context* tls_;
    net::steady_timer timer_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

std::size_t RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // Without a limit the sum is just enough for ConnectionCap to come out at kMaxConnections.
    return limit.rlim_cur == RLIM_INFINITY ? Limits::kMaxConnections + Limits::kReservedFiles
                                           : static_cast<std::size_t>(limit.rlim_cur);
}

CHttpService::CHttpService(CGamePortHandler& handler, CStandingsView& standings, CStore& store)
    : handler_(handler), standings_(standings), store_(store) {}

int CHttpService::Run(const ServeOptions& options, std::string& error) {
    net::ssl::context tls(net::ssl::context::tls_server);
    const bool secure = !options.tlsCert.empty();
    if (secure && !ConfigureTls(tls, options.tlsCert, options.tlsKey, error)) return 2;

    // Declared before io, as are the routes, so both still exist while io destroys the handlers
    // left over at the end.
    CConnectionRegistry registry(ConnectionCap());
    CHttpRoutes routes(handler_, standings_, store_, options.trustProxy, options.play);
    std::atomic<bool> draining{false};
    net::io_context io(static_cast<int>(Limits::kSocketThreads));
    // Declared after io, so it is joined before io goes: its last tasks post their replies there.
    net::thread_pool work(Limits::kWorkThreads);
    const std::string policy =
        "default-src 'self'; base-uri 'self'; form-action 'self'; frame-ancestors " +
        options.frameAncestors;
    const HttpContext context{routes, registry, work, draining, policy};
    tcp::acceptor acceptor(net::make_strand(io));
    if (!Listen(acceptor, options.host, options.port)) {
        error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return 1;
    }
    CListener listener(io, acceptor, registry, context, secure ? &tls : nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the lock that also guards setting drain_, so a Stop from another thread is
        // either seen here or finds the hook. stopped_ is not reset, so a later Run ends here too.
        if (stopped_) return 0;
        drain_ = [&] { net::post(acceptor.get_executor(), [&] { listener.Drain(); }); };
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    // The port is read back from the socket, so port 0 shows the one chosen; an IPv6 host such as
    // ::1 prints as [::1].
    std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "",
                acceptor.local_endpoint().port());
    std::fflush(stdout);

    // Queued before a thread runs io, since io.run() returns at once when it has no work.
    net::post(acceptor.get_executor(), [&] { listener.Accept(); });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < Limits::kSocketThreads; ++i)
        threads.emplace_back([&] { io.run(); });
    io.run();
    for (auto& t : threads)
        t.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The hook refers to locals of Run, so it goes before they do; a later Stop then only sets
        // the flag.
        drain_ = nullptr;
    }
    work.join();
    return 0;
}

void CHttpService::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    if (drain_) drain_();
}
