/*
 * Drives a client connection as a chain of asynchronous steps: wait, read the header, read the
 * body, serve, write, then wait again or close. Each handler holds a shared pointer to the
 * connection, so the object lives while an operation is pending. The members have no lock: the
 * steps run on the stream's executor, which must not run two of them at once, and Dispatch and
 * Evict post back to it. A request refused while it is being read skips the work threads and goes
 * straight to Send; Finish ends the chain.
 */
#include "http/HttpConnection.h"

#include <strings.h>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ServerLimits.h"
#include "http/AccessLog.h"
#include "http/ConnectionRegistry.h"
#include "http/HttpExchange.h"
#include "http/HttpRoutes.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using Limits = ServerLimits;

// A year in seconds: 365 * 86400.
constexpr const char* kStrictTransport = "max-age=31536000";
// After a closing reply, what the client still sends is read and dropped, for this long and up to
// this much, so that the close does not reset the connection before the client has read the
// reply; a client that floods on is reset sooner.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr std::size_t kFirstRead = 1024;
// Has to outlive OnHeader, as the asynchronous write still reads it after that has returned.
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// What the client sent was no HTTP we take; a connection that went away or ran out of time is
// no such error and gets no reply.
bool IsBadRequest(const beast::error_code& ec) {
    // bad_target only lends its category here. The size limits are of that category too, so
    // callers test for them first.
    return ec.category() == http::make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

bool SameText(beast::string_view a, const char* b) {
    return beast::iequals(a, beast::string_view(b));
}

// Answers a request before any route has run. It closes, since the unread rest of the request
// could not be told from the start of a next one. The reason goes to the access line, not to the
// client.
HttpReply Refusal(int status, const char* text, std::string reason) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.SetBody(text);
    reply.reason = std::move(reason);
    reply.close = true;
    return reply;
}

// The framing a proxy in front might read otherwise than we do: one Content-Length of digits
// alone, or Transfer-Encoding: chunked alone. Beast already refuses lengths that differ, a
// length beside chunked, and non-numeric lengths; repeated equal lengths and lists it takes.
std::string FramingProblem(const http::request_parser<http::string_body>::value_type& header) {
    // Two fields "Content-Length: 5" count as 2 and are refused, and so is a single "5, 5".
    int lengths = 0;
    for (const auto& field : header) {
        if (field.name() == http::field::content_length) {
            ++lengths;
            if (field.value().find(',') != beast::string_view::npos) return "Content-Length list";
        }
    }
    if (lengths > 1) return "repeated Content-Length";
    const auto encoding = header.find(http::field::transfer_encoding);
    if (encoding != header.end()) {
        if (lengths) return "Content-Length with Transfer-Encoding";
        // Upper or lower case is the same here, but "gzip, chunked" is refused.
        if (!SameText(encoding->value(), "chunked")) return "Transfer-Encoding other than chunked";
    }
    return {};
}

// Stream is a beast::tcp_stream or an ssl_stream around one. The object must be owned by a
// shared_ptr before Start or Evict is called, as both rely on shared_from_this.
template <class Stream>
class CHttpConnection : public CWaitingConnection,
                        public std::enable_shared_from_this<CHttpConnection<Stream>> {
public:
    template <class... Args>
    CHttpConnection(const HttpContext& context, bool secure, Args&&... args)
        : context_(context), secure_(secure), stream_(std::forward<Args>(args)...) {
        beast::error_code ec;
        // A client that has already gone sets ec, and peer_ stays empty.
        const auto remote = Socket().remote_endpoint(ec);
        if (!ec) peer_ = remote.address().to_string();
    }
    // Finish has usually reported the close before, so Closed must bear a second call; this one
    // covers a connection dropped without Finish.
    ~CHttpConnection() override { context_.registry.Closed(*this); }

    void Start();
    void Evict() override {
        // The socket belongs to the executor, so the close is posted there. A pending read then
        // ends with an error, and its handler goes on to Finish.
        net::post(stream_.get_executor(), [self = this->shared_from_this()] {
            beast::error_code ec;
            self->Socket().close(ec);
        });
    }

private:
    tcp::socket& Socket() { return beast::get_lowest_layer(stream_).socket(); }
    // Replaces the limit set before; it has to come before the start of the operation it is to
    // bound.
    void Deadline(std::chrono::seconds limit) {
        beast::get_lowest_layer(stream_).expires_after(limit);
    }

    void WaitForRequest();
    void ReadHeader();
    void OnHeader(beast::error_code ec);
    void ReadBody();
    void OnBody(beast::error_code ec);
    void Dispatch();
    void Send(HttpReply reply);
    void OnWritten(beast::error_code ec);
    void CloseAfterReply();
    void Linger();
    void Finish();

    const HttpContext context_;
    const bool secure_;
    Stream stream_;
    std::string peer_;
    // May hold bytes past the request in hand, the start of the next one, so it is kept from
    // request to request.
    beast::flat_buffer buffer_;
    // A Beast parser reads one message, so ReadHeader makes a new one each time.
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpRequest request_;  // the request in hand, until it goes to the work threads
    std::string method_;   // and what its access line tells of it
    std::string path_;
    Clock::time_point started_;
    std::size_t requests_ = 0;
    bool keepAlive_ = false;
    bool head_ = false;
    HttpReply reply_;  // owns the bytes being written
    // Its body points into reply_, and the pending write reads both, so neither may change before
    // OnWritten.
    std::optional<http::response<http::span_body<const char>>> response_;
    char drop_[16384];
    std::size_t dropped_ = 0;
};

template <class Stream>
void CHttpConnection<Stream>::Start() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        WaitForRequest();
    } else {
        // During the handshake the connection does not yet stand in the registry's waiting line,
        // so this deadline is what ends a stalled one.
        Deadline(Limits::kHeaderDeadline);
        stream_.async_handshake(net::ssl::stream_base::server,
                                [self = this->shared_from_this()](beast::error_code ec) {
                                    if (ec) return self->Finish();
                                    self->WaitForRequest();
                                });
    }
}

template <class Stream>
void CHttpConnection<Stream>::WaitForRequest() {
    // A shutdown lets the reply in hand go out and takes effect here, before another request is
    // read.
    if (context_.draining) return Finish();
    context_.registry.StartWaiting(this->shared_from_this());
    // A client may send its next request without waiting for the reply. Those bytes are in hand
    // already, and a socket read might wait in vain for more.
    if (buffer_.size() > 0) return ReadHeader();
    // Waiting for a request's first byte is idle time; from that byte on the header's deadline
    // runs.
    Deadline(Limits::kIdleTimeout);
    stream_.async_read_some(buffer_.prepare(kFirstRead),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                if (ec) return self->Finish();
                                self->buffer_.commit(n);
                                self->ReadHeader();
                            });
}

template <class Stream>
void CHttpConnection<Stream>::ReadHeader() {
    // The time in the access line counts from here, so the idle wait before the request is left
    // out.
    started_ = Clock::now();
    head_ = false;
    // Cleared so that a header refused as malformed is not logged under the method and path of the
    // request before it.
    request_ = HttpRequest{};
    method_.clear();
    path_.clear();
    parser_.emplace();
    parser_->header_limit(Limits::kMaxHeaderBytes);
    parser_->body_limit(Limits::kMaxBody);
    Deadline(Limits::kHeaderDeadline);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                self->OnHeader(ec);
                            });
}

template <class Stream>
void CHttpConnection<Stream>::OnHeader(beast::error_code ec) {
    // The connection leaves the line whatever the read brought, before any reply or work begins.
    context_.registry.StopWaiting(*this);
    // Both limits are tested before IsBadRequest, which would match them and answer 400. The body
    // limit can fail this early because Beast holds a declared Content-Length against it at the
    // end of the header.
    if (ec == http::error::header_limit)
        return Send(Refusal(431, "Request Header Fields Too Large", "header over 16 KiB"));
    if (ec == http::error::body_limit)
        return Send(CHttpRoutes::PortFailure(413, "TOO_LARGE", "body over 64 KiB"));
    if (IsBadRequest(ec)) return Send(Refusal(400, "Bad Request", ec.message()));
    // A time-out, an eviction or a client gone.
    if (ec) return Finish();

    const auto& header = parser_->get();
    request_.method = std::string(header.method_string());
    const beast::string_view target = header.target();
    const std::size_t question = target.find('?');
    const beast::string_view path = target.substr(0, question);
    // The query is kept as sent: decoded before it is split, an escaped '&' inside a value would
    // pass for a separator.
    request_.path = DecodePercent(std::string_view(path.data(), path.size()), false);
    if (question != beast::string_view::npos)
        request_.query = std::string(target.substr(question + 1));
    std::size_t fields = 0;
    for (const auto& field : header) {
        // Counted before the test, so exactly kMaxHeaders fields pass and one more is refused.
        if (++fields > Limits::kMaxHeaders)
            return Send(Refusal(431, "Request Header Fields Too Large", "over 100 header fields"));
        // Copied out, as Dispatch drops the parser before a work thread reads them.
        request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    const std::string framing = FramingProblem(header);
    if (!framing.empty()) return Send(Refusal(400, "Bad Request", framing));

    // The client is told to go on only once its header has passed the checks above; with no body
    // to come, is_done holds and the interim line is left out.
    const auto expect = header.find(http::field::expect);
    if (expect != header.end() && SameText(expect->value(), "100-continue") &&
        !parser_->is_done()) {
        Deadline(Limits::kWriteDeadline);
        // The - 1 leaves off the terminating null.
        net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->Finish();
                             self->ReadBody();
                         });
        return;
    }
    ReadBody();
}

template <class Stream>
void CHttpConnection<Stream>::ReadBody() {
    // A request without a body is complete with its header.
    if (parser_->is_done()) return Dispatch();
    Deadline(Limits::kBodyDeadline);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnBody(ec); });
}

template <class Stream>
void CHttpConnection<Stream>::OnBody(beast::error_code ec) {
    if (ec == http::error::body_limit)
        return Send(CHttpRoutes::PortFailure(413, "TOO_LARGE", "body over 64 KiB"));
    if (ec == beast::error::timeout)
        return Send(Refusal(408, "Request Timeout", "body not in within its deadline"));
    if (IsBadRequest(ec)) return Send(Refusal(400, "Bad Request", ec.message()));
    if (ec) return Finish();
    Dispatch();
}

template <class Stream>
void CHttpConnection<Stream>::Dispatch() {
    auto message = parser_->release();
    parser_.reset();
    head_ = message.method() == http::verb::head;
    // With a limit of 3, the first two replies keep the connection and the third closes it. A
    // client that asks to close is not counted, as the && stops before the increment.
    keepAlive_ = message.keep_alive() && ++requests_ < Limits::kKeepAliveRequests;
    request_.body = std::move(message.body());
    request_.peer = peer_;
    request_.secure = secure_;
    // request_ is moved away below, so the access line needs its own copies.
    method_ = request_.method;
    path_ = request_.path;
    // Serve may block on the store, so it runs on a work thread, and its reply is posted back to
    // where Send may touch the members. No read is pending meanwhile: a client that leaves is
    // noticed at the write.
    net::post(
        context_.work, [self = this->shared_from_this(), request = std::move(request_)]() mutable {
            HttpReply reply = self->context_.routes.Serve(request);
            net::post(self->stream_.get_executor(),
                      [self, reply = std::move(reply)]() mutable { self->Send(std::move(reply)); });
        });
}

template <class Stream>
void CHttpConnection<Stream>::Send(HttpReply reply) {
    reply_ = std::move(reply);
    // draining is looked at again, as a shutdown may have begun while the request was served.
    if (reply_.close || context_.draining) keepAlive_ = false;
    auto& res = response_.emplace();
    res.version(11);
    res.result(static_cast<unsigned>(reply_.status));
    if (!reply_.contentType.empty()) res.set(http::field::content_type, reply_.contentType);
    res.set("Content-Security-Policy", context_.securityPolicy);
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    if (secure_) res.set(http::field::strict_transport_security, kStrictTransport);
    // set replaces a field of the same name, so a route's own policy takes the place of the one
    // above; this loop has to follow the defaults.
    for (const auto& field : reply_.headers)
        res.set(field.first, field.second);
    if (reply_.status == 503) res.set(http::field::retry_after, "1");
    res.keep_alive(keepAlive_);
    // A 304 goes out without length or body. A HEAD reply gives the length a GET would have, with
    // no bytes after it.
    if (reply_.status != 304) {
        res.content_length(reply_.body.size());
        if (!head_)
            res.body() =
                http::span_body<const char>::value_type(reply_.body.data(), reply_.body.size());
    }

    AccessEntry entry;
    // method_ and path_ are filled in Dispatch; for a request refused earlier, request_ still
    // holds whatever was read.
    entry.method = method_.empty() ? request_.method : method_;
    entry.path = path_.empty() ? request_.path : path_;
    entry.status = reply_.status;
    entry.cmd = reply_.cmd;
    entry.state = reply_.state;
    entry.reason = reply_.reason;
    entry.peer = peer_;
    entry.source = reply_.source;
    entry.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    // Written before the reply goes out: the line tells what was answered, not whether it arrived.
    WriteAccessLine(entry);

    Deadline(Limits::kWriteDeadline);
    http::async_write(stream_, res,
                      [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                          self->OnWritten(ec);
                      });
}

template <class Stream>
void CHttpConnection<Stream>::OnWritten(beast::error_code ec) {
    // The response goes first, as its body points into the bytes reply_ owns.
    response_.reset();
    reply_ = HttpReply{};
    if (ec) return Finish();
    if (!keepAlive_) return CloseAfterReply();
    WaitForRequest();
}

template <class Stream>
void CHttpConnection<Stream>::CloseAfterReply() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        beast::error_code ignored;
        // Only the sending side is shut, so the client sees the end of the reply while its own
        // bytes are still read.
        Socket().shutdown(tcp::socket::shutdown_send, ignored);
        // One deadline for the whole of Linger, which does not renew it at each read.
        Deadline(kLingerTime);
        Linger();
    } else {
        Deadline(kLingerTime);
        // The result is ignored, since the connection ends either way.
        stream_.async_shutdown(
            [self = this->shared_from_this()](beast::error_code) { self->Finish(); });
    }
}

template <class Stream>
void CHttpConnection<Stream>::Linger() {
    stream_.async_read_some(net::buffer(drop_),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                                self->dropped_ += n;
                                // Sixteen full reads of 16384 bytes make 262144, just the limit,
                                // and go on; the next byte ends it.
                                if (ec || self->dropped_ > kLingerBytes) return self->Finish();
                                self->Linger();
                            });
}

template <class Stream>
void CHttpConnection<Stream>::Finish() {
    context_.registry.Closed(*this);
    beast::get_lowest_layer(stream_).close();
}

}  // namespace

void StartPlainConnection(tcp::socket socket, const HttpContext& context) {
    // Start cannot run inside the constructor, where shared_from_this has no owner yet. After it
    // returns, the pending operation alone keeps the object.
    std::make_shared<CHttpConnection<beast::tcp_stream>>(context, false, std::move(socket))
        ->Start();
}

void StartTlsConnection(tcp::socket socket, net::ssl::context& tls, const HttpContext& context) {
    std::make_shared<CHttpConnection<beast::ssl_stream<beast::tcp_stream>>>(
        context, true, beast::tcp_stream(std::move(socket)), tls)
        ->Start();
}
