/*
 * Uses flock to decide which copy is the first and a Unix socket to pass it the raise request. The
 * kernel drops the lock when its holder dies, so a leftover lock file blocks nobody, while a
 * leftover socket file has to go before bind can succeed. Acquire starts Listen on its own thread
 * once the socket is ready, and Release joins that thread before it closes the descriptor the
 * thread accepts on.
 */
#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char kRaiseRequest[] = "raise\n";

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs a byte for its closing zero: where sun_path has 108 bytes, as on Linux, 107
    // characters fit.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void AskToRaise(const std::string& socketPath) {
    sockaddr_un address;
    if (!MakeAddress(socketPath, address)) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        (void)!write(fd, kRaiseRequest, sizeof kRaiseRequest - 1);
    close(fd);
}

}  // namespace

bool CSingleInstance::Acquire(const std::string& directory, std::function<void()> onRaise) {
    socketPath_ = directory + "/instance.sock";
    lockFd_ = open((directory + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return true;  // nothing to lock with: run without the guard
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        AskToRaise(socketPath_);
        return false;
    }

    onRaise_ = std::move(onRaise);
    sockaddr_un address;
    if (!MakeAddress(socketPath_, address)) return true;  // a path too long for a socket
    unlink(socketPath_.c_str());  // left by a copy that was killed; we hold the lock now
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ >= 0 &&
        bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listenFd_, 4) == 0) {
        stopping_ = false;
        listener_ = std::thread(&CSingleInstance::Listen, this);
    } else if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
    }
    return true;
}

void CSingleInstance::Listen() {
    while (!stopping_) {
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stopping_) break;
            continue;
        }
        char request[16] = {};
        // Reads at most one byte less than the zeroed buffer holds, so request stays
        // zero-terminated.
        const ssize_t n = read(client, request, sizeof request - 1);
        close(client);
        if (stopping_) break;
        if (n > 0 && std::strncmp(request, kRaiseRequest, sizeof kRaiseRequest - 1) == 0 &&
            onRaise_)
            onRaise_();
    }
}

void CSingleInstance::Release() {
    if (listener_.joinable()) {
        // Set before the wake-up, so that Listen leaves on the request Release sends itself
        // instead of calling onRaise_.
        stopping_ = true;
        shutdown(listenFd_, SHUT_RDWR);
        AskToRaise(socketPath_);  // wakes accept in case shutdown did not
        listener_.join();
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        // Removed while the lock is still held; later, the name could already belong to the next
        // copy's socket.
        unlink(socketPath_.c_str());
        listenFd_ = -1;
    }
    if (lockFd_ >= 0) {
        close(lockFd_);  // releases the lock
        lockFd_ = -1;
    }
}
