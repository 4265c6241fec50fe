// The server against clients an adversary would send: thousands of sockets that hold half a
// header or nothing, floods of wrong passwords and of headers, requests whose end a proxy could
// read otherwise, a damaged store, and a shutdown with a request in flight.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "RawSocket.h"
#include "ServerFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Everything the server sends until it closes; closed tells whether it did.
struct RawReply {
    std::string text;
    // Set only by an orderly end of the stream. A reset or another receive error ends the reading
    // too but leaves this false.
    bool closed = false;
    // The code starts after the nine characters of "HTTP/1.1 ", so "HTTP/1.1 431 ..." gives 431. A
    // reply too short to hold one gives 0, which matches no expected status.
    int Status() const { return text.size() > 12 ? std::atoi(text.c_str() + 9) : 0; }
    // What follows the first blank line, as it came: a chunked reply would keep its chunk sizes.
    std::string Body() const {
        const std::size_t end = text.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : text.substr(end + 4);
    }
};

// Blocks until the server closes or the receive fails. Callers therefore ask for "Connection:
// close" or send something after which the server closes by itself; otherwise the call waits as
// long as the server keeps the connection open.
RawReply ReadToEnd(int fd) {
    RawReply reply;
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) reply.closed = true;
        if (n <= 0) break;
        reply.text.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

// Without a connection the reply is empty and its status 0, so the caller's check fails. The
// result of sending is not looked at, because a server may refuse a request before it has taken
// all of it, and the reply is what counts.
RawReply Exchange(int port, const std::string& request) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return {};
    SendAll(fd, request);
    RawReply reply = ReadToEnd(fd);
    close(fd);
    return reply;
}

// The server closed the socket or sent something on it.
bool Touched(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    // The zero timeout makes this a look at the present state, without waiting. Errors and
    // hang-ups are reported even though they are not asked for, so they count as touched.
    return poll(&p, 1, 0) != 0;
}

// Resident memory as Linux reports it in /proc, in KiB; -1 when the process or the line is not
// there. atol skips the blanks before the number and stops at the unit.
long ResidentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Raising the soft limit up to the hard one needs no privilege. The limit is read again at the
// end, so the result is what the kernel really granted.
std::size_t RaiseOwnFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

std::string Table(const std::string& user, const std::string& password, const std::string& tour) {
    return GameBody(user, password, "cmd=getTourTable&tour=" + tour);
}

// An unfinished header on purpose: each test adds its own fields and the blank line, or leaves the
// header open.
const std::string kPost = "POST /qorvel/qoGamePort.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class ServerCrowdTest : public SqliteServerTest {
protected:
    void SetUp() override {
        AddAccount("bob", "pw", "Bob");
        tour_ = AddTournament("Crowd Cup", "now", "1");
        StartServer();
    }
    std::string List(const std::string& user, const std::string& password) {
        return GameBody(user, password, "cmd=getTourList");
    }
    std::int64_t tour_ = 0;
};

}  // namespace

// "Max open files  SOFT  HARD  files" of a process.
bool FileLimitIsRaised(int pid) {
    // Reads the limits the kernel holds for that process, so it does not depend on what the server
    // reports.
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.compare(0, 14, "Max open files") != 0) continue;
        std::istringstream fields(line.substr(14));
        std::string soft, hard;
        fields >> soft >> hard;
        // Compared as text, so "unlimited" on both sides counts as raised too.
        return !soft.empty() && soft == hard;
    }
    return false;
}

TEST_F(ServerCrowdTest, TheServerRaisesItsFileLimitToTheHardOne) {
    rlimit mine{};
    getrlimit(RLIMIT_NOFILE, &mine);
    // With so low a hard limit, a soft one of 1024 would leave the server nothing to raise.
    if (mine.rlim_max <= 1024) GTEST_SKIP() << "the hard file limit is 1024 or less";
    rlimit low = mine;
    low.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Started while this process has the low limit, since a child inherits it. The test's own
    // limit is put back right after, so later tests are not held to 1024.
    CServerProcess second(DbPath(), dir_.Path() + "/second.err");
    setrlimit(RLIMIT_NOFILE, &mine);
    ASSERT_GT(second.Port(), 0);
    EXPECT_TRUE(FileLimitIsRaised(second.Pid()));
}

TEST_F(ServerCrowdTest, ThousandsOfSlowAndIdleSocketsStallNoOne) {
    constexpr int kHalfSent = 2000;
    constexpr int kIdle = 1000;
    // The 100 spare descriptors are for what the test has open besides the 3000 sockets, so 3100
    // are needed.
    if (RaiseOwnFileLimit() < kHalfSent + kIdle + 100)
        GTEST_SKIP() << "the file limit (ulimit -Hn) is below " << kHalfSent + kIdle + 100;
    std::vector<int> held;
    for (int i = 0; i < kHalfSent + kIdle; ++i) {
        const int fd = ConnectLoopback(server_->Port());
        ASSERT_GE(fd, 0) << "connection " << i;
        held.push_back(fd);
        if (i < kHalfSent) {
            // Neither this field nor the header is ever ended, so the server is left waiting for
            // the rest. The last 1000 sockets send nothing at all.
            ASSERT_TRUE(SendAll(fd, kPost + "X-Slow: a"));
        }
    }

    // Sent only when all 3000 sockets are open, so login and page have to be served beside them.
    const PortAnswer login = Post(List("bob", "pw"));
    EXPECT_EQ(login.status, 200);
    EXPECT_NE(login.body.find("STATE=OK%ALIAS=Bob%"), std::string::npos) << login.body;
    const RawReply page = Exchange(server_->Port(), "GET /t/" + std::to_string(tour_) +
                                                        " HTTP/1.1\r\nHost: x\r\n"
                                                        "Connection: close\r\n\r\n");
    EXPECT_EQ(page.Status(), 200);
    EXPECT_NE(page.Body().find("Crowd Cup"), std::string::npos);

    int touched = 0;
    for (int fd : held) {
        // Looked at before closing. If the server had dropped the held sockets to make room, the
        // login would prove nothing, so none may have been touched.
        touched += Touched(fd);
        close(fd);
    }
    EXPECT_EQ(touched, 0) << "sockets the server closed before the login and the page";
}

TEST_F(ServerCrowdTest, AWrongPasswordFloodDoesNotStopARightLogin) {
    AddAccount("mallory", "secret", "Mal");
    constexpr int kFlooders = 64;
    constexpr int kMaxTries = 500;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> checked{0};
    // Starts at the full number, not at zero, so the wait below cannot end early because threads
    // have not started yet.
    std::atomic<int> running{kFlooders};
    std::vector<std::thread> flood;
    for (int i = 0; i < kFlooders; ++i) {
        flood.emplace_back([&, i] {
            // Counts the thread out however it ends. If the flooders give up early, the waiting
            // loop below sees zero and ends instead of spinning forever.
            struct Done {
                std::atomic<int>& running;
                ~Done() { running--; }
            } done{running};
            // Half guess at an account, half at names that do not exist.
            const std::string name = i % 2 ? "mallory" : "nobody" + std::to_string(i);
            for (int k = 0; k < kMaxTries && !stop; ++k) {
                const PortAnswer a = Post(List(name, "guess" + std::to_string(k)));
                if (a.status == 0) break;
                answered++;
                // An unknown name's failure cost a password check of its own.
                if (i % 2 == 0 && a.body == "STATE=LOGIN_FAILED%") checked++;
            }
        });
    }
    // The flood is under way: every flooder has had an answer or two.
    while (answered < kFlooders * 2 && running > 0)
        std::this_thread::yield();

    // The difference around the login is the number of failed checks for unknown names answered
    // while Bob waited. A login queued behind the whole flood would see about one for each of the
    // 32 threads that use such names; at most 16 are allowed.
    const int checkedBefore = checked;
    const PortAnswer right = Post(List("bob", "pw"));
    const int checkedMeanwhile = checked - checkedBefore;
    // The list needs no password, so it must come through while password checks keep the server
    // busy.
    const RawReply list = Exchange(
        server_->Port(), "GET /api/tournaments HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The expectations wait until the threads have been joined. Without the flag each flooder
    // would go on to its 500 tries first.
    stop = true;
    for (auto& t : flood)
        t.join();
    EXPECT_EQ(right.status, 200);
    EXPECT_NE(right.body.find("STATE=OK%ALIAS=Bob%"), std::string::npos) << right.body;
    // It waited for the checks under way and ran beside a few, not behind the whole flood.
    EXPECT_LE(checkedMeanwhile, 16);
    EXPECT_EQ(list.Status(), 200);
    EXPECT_NE(list.Body().find("Crowd Cup"), std::string::npos);
}

TEST_F(ServerCrowdTest, AFloodOfHeadersLeavesTheMemoryWhereItWas) {
    // Taken before the flood, since only the growth is judged and not the size of the server.
    const long before = ResidentKiB(server_->Pid());
    ASSERT_GT(before, 0);
    constexpr int kConnections = 16;
    // A block of 1000 fields is 9890 bytes, so 2000 blocks make about 20 MB for each connection
    // and about 316 MB for all 16. A server that kept them would pass either limit below.
    constexpr int kFields = 2000000;
    std::vector<std::thread> flood;
    std::atomic<int> refused{0};
    for (int i = 0; i < kConnections; ++i) {
        flood.emplace_back([&] {
            const int fd = ConnectLoopback(server_->Port());
            if (fd < 0) return;
            std::string fields;
            for (int k = 0; k < 1000; ++k)
                fields += "X-F: " + std::to_string(k) + "\r\n";
            bool open = SendAll(fd, kPost);
            // Ends at the first failed send, which is the expected course: the server should
            // refuse long before all fields are out.
            for (int sent = 0; open && sent < kFields; sent += 1000)
                open = SendAll(fd, fields);
            const RawReply reply = ReadToEnd(fd);
            // When the server closes while data is still arriving, the connection may be reset and
            // the 431 lost, so a broken send counts as a refusal too. A thread that could not
            // connect counts nothing, and the total then falls short.
            if (reply.Status() == 431 || !open) refused++;
            close(fd);
        });
    }
    for (auto& t : flood)
        t.join();
    EXPECT_EQ(refused, kConnections);
    const long after = ResidentKiB(server_->Pid());
#if defined(__SANITIZE_ADDRESS__)
    const long allowed = 256 * 1024;  // what AddressSanitizer keeps of freed memory
#else
    const long allowed = 32 * 1024;
#endif
    EXPECT_LT(after - before, allowed) << before << " KiB before, " << after << " KiB after";
    // The server must still work after the flood. The tournament has no results, so the reply is
    // the state alone.
    EXPECT_EQ(Post(Table("bob", "pw", std::to_string(tour_))).body, "STATE=OK%");
}

TEST_F(ServerCrowdTest, RequestsWhoseEndAProxyCouldReadOtherwiseAreRefused) {
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // A request the server would normally answer. If it picked one of the conflicting readings and
    // served the body, "STATE=" would show up in the reply.
    const std::string body = Table("bob", "pw", std::to_string(tour_));
    const std::string length = std::to_string(body.size());
    // Small fields, so that this case is refused for their number, while the 17 KiB case reaches
    // its limit with a single large one.
    std::string manyFields;
    for (int i = 0; i < 101; ++i)
        manyFields += "X-F" + std::to_string(i) + ": 1\r\n";
    const std::vector<Case> cases = {
        {"a length twice",
         kPost + "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n" + body,
         400},
        {"two lengths",
         kPost + "Content-Length: " + length + "\r\nContent-Length: 3\r\n\r\n" + body, 400},
        {"a list of lengths",
         kPost + "Content-Length: " + length + ", " + length + "\r\n\r\n" + body, 400},
        {"a length, then chunked",
         kPost + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked, then a length",
         kPost + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"a length of letters", kPost + "Content-Length: abc\r\n\r\n", 400},
        {"an encoding other than chunked", kPost + "Transfer-Encoding: gzip\r\n\r\n", 400},
        {"101 header fields", "GET / HTTP/1.1\r\nHost: x\r\n" + manyFields + "\r\n", 431},
        {"17 KiB of header",
         "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(17 * 1024, 'a') + "\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = Exchange(server_->Port(), c.request);
        EXPECT_EQ(reply.Status(), c.status) << reply.text;
        // None of these requests asks for the close. The server has to do it itself, because after
        // an unclear end the bytes left over could be taken for the next request.
        EXPECT_TRUE(reply.closed);
        EXPECT_EQ(reply.text.find("STATE="), std::string::npos) << "the body was served";
    }

    // A sound request on the same terms is served, and so is a chunked one.
    const RawReply sound = Exchange(server_->Port(), kPost + "Content-Length: " + length +
                                                         "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_EQ(sound.Body(), "STATE=OK%") << sound.text;
    char size[16];
    // Chunk sizes are written in hexadecimal: a body of 60 bytes is announced as "3c".
    std::snprintf(size, sizeof size, "%zx", body.size());
    const RawReply chunked = Exchange(
        server_->Port(), kPost + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + size +
                             "\r\n" + body + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.Body(), "STATE=OK%") << chunked.text;
}

TEST_F(ServerCrowdTest, RangesGetTheWholeBodyOnce) {
    // Stops before the blank line, so that each use can add a Range field or end the header at
    // once.
    const std::string css = "GET /web/standings.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    const RawReply whole = Exchange(server_->Port(), css + "\r\n");
    ASSERT_EQ(whole.Status(), 200);
    // With the 1999 added below, 2000 ranges that each ask for the whole file. Answering them one
    // by one would multiply the reply by 2000.
    std::string ranges = "bytes=0-";
    for (int i = 0; i < 1999; ++i)
        ranges += ",0-";
    for (const std::string& range : {ranges, std::string("bytes=0-9"), std::string("bytes=5-")}) {
        SCOPED_TRACE(range.substr(0, 20));
        const RawReply reply = Exchange(server_->Port(), css + "Range: " + range + "\r\n\r\n");
        // A server may ignore Range, so the plain 200 with the full body is a valid answer; 206
        // would mean a range was served.
        EXPECT_EQ(reply.Status(), 200);
        EXPECT_EQ(reply.Body(), whole.Body());
        EXPECT_EQ(reply.text.find("multipart"), std::string::npos);
    }
}

TEST_F(ServerCrowdTest, ADamagedStoreShowsNoLibraryTextAndLogsTheReason) {
    {
        // Damages the store behind the running server through a connection of its own, closed
        // again before the first request.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE changes", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string get = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string table = Table("bob", "pw", std::to_string(tour_));
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string body;
    };
    // Each way in fails in its own form: pages and data with a plain text, the game port in its
    // STATE format with the same 500, and the health check with 503.
    const std::vector<Case> cases = {
        {"a page", "GET /t/" + std::to_string(tour_) + get, 500, "Internal Server Error"},
        {"its data", "GET /api/tournaments/" + std::to_string(tour_) + get, 500,
         "Internal Server Error"},
        {"the game port",
         kPost + "Content-Length: " + std::to_string(table.size()) +
             "\r\nConnection: close\r\n\r\n" + table,
         500, "STATE=SERVER_ERROR%"},
        {"the health check", "GET /healthz" + get, 503, "unavailable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = Exchange(server_->Port(), c.request);
        EXPECT_EQ(reply.Status(), c.status) << reply.text;
        EXPECT_EQ(reply.Body(), c.body);
        // Searched in the whole reply and not only in the body, because a library could put its
        // message into a header as well.
        for (const char* library : {"no such table", "changes", "SQL", "EXCEPTION"})
            EXPECT_EQ(reply.text.find(library), std::string::npos) << reply.text;
    }
    ASSERT_EQ(server_->Stop(), 0);
    // Read after the stop, so the log is complete, and before the reset, because it is reached
    // through the server object.
    const std::string log = server_->ErrorText();
    server_.reset();
    int reasons = 0;
    for (std::size_t at = log.find("no such table: changes"); at != std::string::npos;
         at = log.find("no such table: changes", at + 1))
        ++reasons;
    // Exactly one line for each of the four requests: the reason kept from the client has to be in
    // the log, and only once.
    EXPECT_EQ(reasons, 4) << log;
}

TEST_F(ServerCrowdTest, SigtermLetsTheRequestInFlightFinishAndAcceptsNoMore) {
    const std::string body = Table("bob", "pw", std::to_string(tour_));
    // Connected before the signal and left silent, to compare with the busy one: the server may
    // drop it at once, as no request is under way on it.
    const int idle = ConnectLoopback(server_->Port());
    const int busy = ConnectLoopback(server_->Port());
    ASSERT_GE(idle, 0);
    ASSERT_GE(busy, 0);
    // The header and half the body are in: the request is under way.
    ASSERT_TRUE(SendAll(busy, kPost + "Content-Length: " + std::to_string(body.size()) +
                                  "\r\n\r\n" + body.substr(0, body.size() / 2)));
    ASSERT_EQ(Post(List("bob", "pw")).status, 200);  // and the server has read it meanwhile

    // Sent directly, because the test still has to talk to the server while it shuts down; Stop
    // comes at the end for the exit status.
    ASSERT_EQ(kill(server_->Pid(), SIGTERM), 0);
    // The idle connection is closed, and new ones are refused, while the busy one waits.
    EXPECT_TRUE(ReadToEnd(idle).closed);
    close(idle);
    // The listening socket may close a moment after the signal, so connecting is tried up to 1000
    // times, 5 ms apart, which gives the server at least 5 s.
    int refusedAfter = 0;
    for (; refusedAfter < 1000; ++refusedAfter) {
        const int fd = ConnectLoopback(server_->Port());
        if (fd < 0) break;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(refusedAfter, 1000) << "still accepting after SIGTERM";

    // Sent only once new connections are refused, so this request is finished by a server already
    // shutting down.
    ASSERT_TRUE(SendAll(busy, body.substr(body.size() / 2)));
    const RawReply reply = ReadToEnd(busy);
    close(busy);
    EXPECT_EQ(reply.Body(), "STATE=OK%") << reply.text;
    // The request did not ask for the close, so this header shows the server telling the client
    // that the connection ends with this reply.
    EXPECT_NE(reply.text.find("Connection: close"), std::string::npos) << reply.text;
    EXPECT_EQ(server_->Stop(), 0);
    server_.reset();
}
