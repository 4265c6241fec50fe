/*
 * Serves test-chosen answers on the loopback interface. One server decodes each request body into
 * form fields, passes them to the test's handler and returns its status and body; stored bodies
 * are decoded again when the test asks for them. The other accepts connections on its own thread
 * and holds them open until destruction, with a pipe to wake the thread and a mutex around the
 * client list.
 */
#include "GamePortStub.h"

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

// A name sent twice keeps its first value, since the map ignores a later pair with the same key:
// a=1&a=2 gives a=1.
FormFields ParseForm(const std::string& body) {
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    return FormFields(params.begin(), params.end());
}

}  // namespace

CGamePortStub::CGamePortStub(Handler handler) {
    server_.SetHandler([handler](const httplib::Request& request, httplib::Response& response) {
        const StubReply reply = handler(ParseForm(request.body));
        response.status = reply.status;
        response.set_content(reply.body, "text/html");
    });
}

CGamePortStub::~CGamePortStub() = default;

std::vector<FormFields> CGamePortStub::Requests() const {
    std::vector<FormFields> forms;
    for (const std::string& body : server_.Bodies())
        forms.push_back(ParseForm(body));
    return forms;
}

CSilentServer::CSilentServer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose, so getsockname must follow bind to learn the port. If a step
    // fails, port_ stays 0 and no thread starts.
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd_, 8) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(wakeFds_) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

void CSilentServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        const int client = accept(listenFd_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> guard(lock_);
        clients_.push_back(client);  // held open, never read and never answered
    }
}

CSilentServer::~CSilentServer() {
    if (thread_.joinable()) {
        const char wake = 1;
        if (write(wakeFds_[1], &wake, 1) != 1) perror("wake");
        // Serve must have returned before the descriptors it polls are closed and clients_ is read
        // without the lock.
        thread_.join();
    }
    for (int fd : clients_)
        close(fd);
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0) close(fd);
}

int CSilentServer::Accepted() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(clients_.size());
}

std::string ListRecord(int id, const std::string& title, double days, double startDays, int seed) {
    char text[256];
    std::snprintf(text, sizeof text, "%d#|%s#|1#|%f#|%f#|-#|%d <br>", id, title.c_str(), days,
                  startDays, seed);
    return text;
}
