// frothex-server against a crowd, on loopback: a game request's time alone and with 10,000 idle
// connections open; a right login's time while 64 clients flood wrong passwords; and the server's
// peak memory (VmHWM) after those and 2,000 half-sent headers, 16 floods of headers and a request
// of 2,000 ranges. Each figure is one run; run it three times for min/median/max.
// Run by hand: build/bench/frothex_crowd_bench
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoadDriver.h"
#include "RawSocket.h"
#include "ServerProcess.h"
#include "port/LoginGate.h"
#include "store/SqliteStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kIdle = 10000;
constexpr int kFlooders = 64;
constexpr int kSamples = 200;
constexpr int kLogins = 10;

// The length of the body goes into the header, so the server can tell where the request ends
// without the connection closing. That lets callers post request after request on one socket.
std::string PortRequest(const std::string& body) {
    return "POST /qorvel/qoGamePort.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One reply on a kept-alive connection: its body, or empty when the connection failed.
std::string ReadReply(int fd) {
    // Bytes gather here until the blank line and Content-Length more have arrived: with the blank
    // line at 40 and a length of 5, that is 49 bytes. A missing length gives npos, which is not
    // below end, so the body counts as empty. Anything read past the body is dropped, so a caller
    // may have just one request outstanding.
    std::string text;
    char buffer[16384];
    for (;;) {
        const std::size_t end = text.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::size_t at = text.find("Content-Length: ");
            const std::size_t length =
                at < end ? std::strtoul(text.c_str() + at + 16, nullptr, 10) : 0;
            if (text.size() >= end + 4 + length) return text.substr(end + 4, length);
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// middle pair: of 200 values, index 100, the 101st smallest. No values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median of kSamples getTourTable requests one after another, 50 to a connection (the
// server closes one after 100).
double GameRequestMs(int port, const std::string& body) {
    std::vector<double> times;
    int fd = -1;
    for (int i = 0; i < kSamples; ++i) {
        if (i % 50 == 0) {
            if (fd >= 0) close(fd);
            fd = ConnectLoopback(port);
        }
        // The clock starts after any reconnect, so connection setup is not part of a sample.
        const auto start = Clock::now();
        if (fd < 0 || !SendAll(fd, PortRequest(body)) ||
            ReadReply(fd).find("STATE=OK%") == std::string::npos)
            break;
        times.push_back(Milliseconds(Clock::now() - start));
    }
    if (fd >= 0) close(fd);
    // A single failed request voids the measurement with -1 instead of giving a median of fewer
    // samples.
    return times.size() == kSamples ? Median(times) : -1;
}

// Works only while the process lives, as its /proc entry goes with it. atol skips the blanks after
// the label and stops at the unit.
long PeakKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The values go in as they are, without percent-encoding, so they must hold no & or other reserved
// character.
std::string Body(const std::string& user, const std::string& password, const std::string& rest) {
    return "login=" + user + "&pass=" + password + "&" + rest + "&productid=7";
}

// Starts flooders that post wrong passwords until stop: half at an account, half at unknown names.
std::vector<std::thread> WrongPasswordFlood(int port, std::atomic<bool>& stop) {
    std::vector<std::thread> flood;
    for (int i = 0; i < kFlooders; ++i) {
        // stop is captured by reference and must outlive the threads; i is copied, because the
        // loop goes on changing it.
        flood.emplace_back([port, i, &stop] {
            const std::string name = i % 2 ? "mallory" : "nobody" + std::to_string(i);
            int fd = ConnectLoopback(port);
            for (int k = 0; !stop && fd >= 0; ++k) {
                // A lost connection is replaced and the flood goes on, with k still counting, so a
                // thread never repeats a guess. A failed reconnect ends the thread.
                if (!SendAll(fd, PortRequest(
                                     Body(name, "guess" + std::to_string(k), "cmd=getTourList"))) ||
                    ReadReply(fd).empty()) {
                    close(fd);
                    fd = ConnectLoopback(port);
                }
            }
            if (fd >= 0) close(fd);
        });
    }
    return flood;
}

void HeaderFloods(int port) {
    std::vector<std::thread> floods;
    for (int i = 0; i < 16; ++i) {
        floods.emplace_back([port] {
            const int fd = ConnectLoopback(port);
            std::string fields;
            for (int k = 0; k < 1000; ++k)
                fields += "X-F: " + std::to_string(k) + "\r\n";
            bool open = fd >= 0 && SendAll(fd, "GET / HTTP/1.1\r\nHost: x\r\n");
            // Each connection sends up to 2,000 blocks of 1,000 fields and never the blank line
            // that would end the header. A failed send ends its flood early.
            for (int sent = 0; open && sent < 2000000; sent += 1000)
                open = SendAll(fd, fields);
            if (fd >= 0) close(fd);
        });
    }
    for (auto& t : floods)
        t.join();
}

}  // namespace

// All loads hit the same server process, one stage after another, because the memory figure is a
// peak over its whole life. The quiet measurement comes first, before there is any crowd to
// disturb it.
int main() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Checked before the server starts: a child process inherits the limit, and it holds the other
    // end of each connection.
    if (limit.rlim_cur < kIdle + 3000) {
        std::fprintf(stderr, "the file limit (ulimit -Hn) is below %d\n", kIdle + 3000);
        return 1;
    }
    char folder[] = "/tmp/frothex-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string db = std::string(folder) + "/server.sqlite3";
    std::int64_t tour = 0;
    {
        CSqliteStore store(db);
        tour = AddBenchTable(store, 100, 1);
        store.AddAccount("bench", CLoginGate::HashPassword("pw"), "Bench");
        store.AddAccount("mallory", CLoginGate::HashPassword("secret"), "Mal");
        // One account for each timed login, so that each is that account's first and cannot gain
        // from an earlier one.
        for (int i = 0; i < kLogins; ++i)
            store.AddAccount("player" + std::to_string(i), CLoginGate::HashPassword("pw"),
                             "Player " + std::to_string(i));
    }
    CServerProcess server(db, std::string(folder) + "/server.err");
    if (BaseUrl(server).empty()) return 1;
    const int port = server.Port();
    const std::string table = Body("bench", "pw", "cmd=getTourTable&tour=" + std::to_string(tour));

    const double alone = GameRequestMs(port, table);
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = ConnectLoopback(port);
        // Stops at the first refusal; the number printed below tells how many connections were
        // really open.
        if (fd < 0) break;
        idle.push_back(fd);
    }
    const double crowded = GameRequestMs(port, table);
    std::printf(
        "game request, median of %d: %.3f ms alone, %.3f ms with %zu idle connections "
        "(%.2fx; target within 2x)\n",
        kSamples, alone, crowded, idle.size(), crowded / alone);
    // Closed before the next stage, so the idle crowd and the half-sent headers are not open
    // together.
    for (int fd : idle)
        close(fd);

    std::vector<int> halfSent;
    for (int i = 0; i < 2000; ++i) {
        const int fd = ConnectLoopback(port);
        // The last field is cut off mid-value and no blank line follows. This side keeps the
        // sockets open through the floods below, so that their cost can add to the peak.
        if (fd < 0 || !SendAll(fd, "POST /qorvel/qoGamePort.jsp HTTP/1.1\r\nHost: x\r\nX-S: a"))
            break;
        halfSent.push_back(fd);
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> flood = WrongPasswordFlood(port, stop);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // let the flood fill every queue
    std::vector<double> logins;
    for (int i = 0; i < kLogins; ++i) {
        const int fd = ConnectLoopback(port);
        const auto start = Clock::now();
        const bool ok =
            fd >= 0 &&
            SendAll(fd, PortRequest(Body("player" + std::to_string(i), "pw", "cmd=getTourList"))) &&
            ReadReply(fd).find("STATE=OK%") != std::string::npos;
        if (fd >= 0) close(fd);
        // Only successful logins are timed; failures show as a lower count in the printed line,
        // not as a slow time.
        if (ok) logins.push_back(Milliseconds(Clock::now() - start));
    }
    // Must come before the joins, which would otherwise wait forever. Each flooder notices it
    // after its current request.
    stop = true;
    for (auto& t : flood)
        t.join();
    std::printf(
        "right login under a %d-client wrong-password flood: %zu of %d logged in, median "
        "%.1f ms, slowest %.1f ms (target under 1000 ms)\n",
        kFlooders, logins.size(), kLogins, Median(logins),
        logins.empty() ? 0 : *std::max_element(logins.begin(), logins.end()));

    HeaderFloods(port);
    // One range here and 1,999 below make 2,000, each asking for the whole file. A server that
    // honoured them all would send 2,000 copies, which the printed size would show.
    std::string ranges = "bytes=0-";
    for (int i = 0; i < 1999; ++i)
        ranges += ",0-";
    const int rangeFd = ConnectLoopback(port);
    if (rangeFd >= 0) {
        SendAll(rangeFd,
                "GET /web/standings.css HTTP/1.1\r\nHost: x\r\nRange: " + ranges + "\r\n\r\n");
        std::printf("a request of 2,000 ranges: a reply of %zu bytes\n", ReadReply(rangeFd).size());
        close(rangeFd);
    }
    for (int fd : halfSent)
        close(fd);
    // Closing the sockets first does not lower the figure, since VmHWM is a high-water mark. It
    // has to be read before Stop; 204,800 KiB prints as 200.0 MiB.
    std::printf("server's peak memory (VmHWM) through all of it: %.1f MiB (target under 400)\n",
                PeakKiB(server.Pid()) / 1024.0);

    server.Stop();
    std::filesystem::remove_all(folder);
    return 0;
}
