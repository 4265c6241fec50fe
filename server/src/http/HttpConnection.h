#pragma once
// One client connection, plain or TLS, driven by events on the socket threads: it waits for a
// request (the idle time-out), reads its header and then its body, each against one deadline for
// the whole of it, checks the framing strictly, hands the request to the work threads and writes
// the reply they give back; then the next request, up to kKeepAliveRequests. Anything the client
// got wrong is answered once and the connection closed. Each request writes one access line.
// DEPENDENCIES: Boost.Beast and Boost.Asio, with Asio's SSL on OpenSSL.

#include <atomic>
#include <cstddef>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

class CConnectionRegistry;
class CHttpRoutes;

// What every connection of a service shares; each keeps a copy, and what it names outlives them.
struct HttpContext {
    CHttpRoutes& routes;
    CConnectionRegistry& registry;
    boost::asio::thread_pool& work;
    std::atomic<bool>& draining;        // finish the request in hand, then close
    const std::string& securityPolicy;  // the Content-Security-Policy of every reply but the game's
};

void StartPlainConnection(boost::asio::ip::tcp::socket socket, const HttpContext& context);
void StartTlsConnection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls,
                        const HttpContext& context);
