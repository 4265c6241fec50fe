// The standings in a real browser: headless Chromium loads the pages from the server the test
// started, on a phone's screen and on a 1920x1080 one; the rows are read back from the DOM it
// rendered, and a screenshot of each is kept under the build folder (server/tests/shots/).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "ChildCommand.h"
#include "FileText.h"
#include "StandingsFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/chromium";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Width and height from a PNG's header; 0 x 0 when the file is none.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
    const std::string bytes = ReadFileText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be(16), be(20)};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// One headless Chromium run of its own: a fresh profile, the flags that keep it off the network
// beyond the page, standard output into a file. Its processes share one group, so the test can
// hold and end them all.
class CBrowserRun {
public:
    CBrowserRun(const std::string& chromium, const std::string& dir, const std::string& size,
                std::vector<std::string> what, const std::string& url)
        : out_(dir + "/chromium.out") {
        const std::string profile = dir + "/profile";
        mkdir(profile.c_str(), 0700);
        std::vector<std::string> args = {chromium,
                                         "--headless",
                                         "--disable-gpu",
                                         "--disable-quic",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + profile,
                                         "--window-size=" + size,
                                         "--hide-scrollbars"};
        // Chromium's sandbox cannot start as root.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        args.insert(args.end(), what.begin(), what.end());
        args.push_back(url);
        CChildCommand command(std::move(args));
        // A viewer an hour east of UTC in winter: the pages must write its own time.
        command.SetEnv("TZ", "Europe/Berlin");
        const std::string err = dir + "/chromium.err";
        const int outFd = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        pid_ = command.Spawn({-1, outFd, errFd});
        for (int fd : {outFd, errFd})
            if (fd >= 0) close(fd);
    }
    ~CBrowserRun() { Wait(); }

    // The exit status; -1 when it had to be killed after two minutes.
    int Wait() {
        if (pid_ <= 0) return status_;
        status_ = WaitForChild(pid_, 120);  // and the helpers it left behind
        pid_ = -1;
        return status_;
    }
    std::string Output() const { return ReadFileText(out_); }

private:
    std::string out_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Between the browser and the server on 127.0.0.1: passes every GET on as it came and brings
// the answer back, but holds the second request for one path until Open. The page's own
// refresh then waits there, in the browser's virtual time too, for as long as the test needs.
class CHoldingProxy {
public:
    CHoldingProxy(int serverPort, std::string heldPath)
        : serverPort_(serverPort), heldPath_(std::move(heldPath)) {
        proxy_.Get(".*",
                   [this](const httplib::Request& req, httplib::Response& res) { Pass(req, res); });
        port_ = proxy_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { proxy_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !proxy_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CHoldingProxy() {
        Open();
        proxy_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    // Until the second request for the path is held here; false after two minutes without it.
    bool WaitForHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(120), [this] { return requests_ > 1; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    void Pass(const httplib::Request& req, httplib::Response& res) {
        if (req.path == heldPath_) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (++requests_ == 2) {
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::seconds(120), [this] { return open_; });
            }
        }
        // The request's own headers, but not the ones of this connection, nor a compression
        // this end would have to undo.
        httplib::Headers headers;
        for (const auto& [name, value] : req.headers)
            if (name != "Host" && name != "Connection" && name != "Accept-Encoding" &&
                name.rfind("REMOTE_", 0) != 0 && name.rfind("LOCAL_", 0) != 0)
                headers.emplace(name, value);
        std::string target = req.path;
        if (!req.params.empty()) target += "?" + httplib::detail::params_to_query_str(req.params);
        httplib::Client server("127.0.0.1", serverPort_);
        const auto answer = server.Get(target.c_str(), headers);
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        for (const auto& [name, value] : answer->headers)
            if (name != "Content-Length" && name != "Connection" && name != "Keep-Alive" &&
                name != "Transfer-Encoding")
                res.set_header(name, value);
        res.body = answer->body;
    }

    const int serverPort_;
    const std::string heldPath_;
    httplib::Server proxy_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    int requests_ = 0;  // for the held path
    bool open_ = false;
};

}  // namespace

class ServerBrowserTest : public StandingsTest {
protected:
    void SetUp() override {
        chromium_ = FindChromium();
        if (chromium_.empty())
            GTEST_SKIP() << "chromium is not installed (Debian package chromium): no browser test";
        StandingsTest::SetUp();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_->Port()) + path;
    }
    // A folder of its own for each run, inside the test's temporary folder.
    std::string RunDir() {
        const std::string dir = dir_.Path() + "/run" + std::to_string(++runs_);
        mkdir(dir.c_str(), 0700);
        return dir;
    }
    std::string Dom(const std::string& size, const std::string& path,
                    std::vector<std::string> extra = {}) {
        extra.push_back("--dump-dom");
        CBrowserRun run(chromium_, RunDir(), size, extra, Url(path));
        EXPECT_EQ(run.Wait(), 0) << "chromium on " << path;
        return run.Output();
    }
    void Shot(const std::string& size, const std::string& path, const std::string& name) {
        const std::string file = std::string(FROTHEX_SHOT_DIR) + "/" + name + ".png";
        mkdir(FROTHEX_SHOT_DIR, 0755);
        std::remove(file.c_str());
        CBrowserRun run(chromium_, RunDir(), size, {"--screenshot=" + file}, Url(path));
        EXPECT_EQ(run.Wait(), 0) << "chromium on " << path;
        const auto wh = PngSize(file);
        const std::string expected = std::to_string(wh.first) + "," + std::to_string(wh.second);
        EXPECT_EQ(expected, size) << file;
    }

    std::string chromium_;
    int runs_ = 0;
};

TEST_F(ServerBrowserTest, RowsInRankOrderOnAPhoneAndOnABigScreen) {
    static const std::regex kTimeLeft(
        "<p class=\"left\" data-end=\"[^\"]+\">\\d+ d \\d+ h \\d+ min left</p>");
    for (const std::string size : {"390,844", "1920,1080"}) {
        SCOPED_TRACE(size);
        const std::string dom = Dom(size, "/t/1");
        EXPECT_EQ(TableRows(dom), ExpectedRows(SIZE_MAX)) << dom;
        // Tom's result, played at 12:00 UTC, in the viewer's own time (Berlin, UTC+1 in January).
        static const std::regex kTomPlayed(
            "<td class=\"played\"><time "
            "datetime=\"2026-01-01T12:00:00Z\">[^<]*(13:00|1:00[^<0-9]*PM)</time>");
        EXPECT_TRUE(std::regex_search(dom, kTomPlayed)) << dom;
        EXPECT_EQ(dom.find(" UTC<"), std::string::npos) << "a date left in UTC";

        const std::string screen = Dom(size, "/t/1?screen=1");
        EXPECT_EQ(TableRows(screen), ExpectedRows(SIZE_MAX));
        EXPECT_TRUE(std::regex_search(screen, kTimeLeft)) << screen;

        const std::string name = size == "390,844" ? "390x844" : "1920x1080";
        Shot(size, "/t/1", "table-" + name);
        Shot(size, "/t/1?screen=1", "screen-" + name);
        Shot(size, "/", "list-" + name);
    }
}

TEST_F(ServerBrowserTest, ThePubScreenShowsANewResultAtItsNextRefresh) {
    // Virtual time lets the page's 30 s pass at once; the page's refresh is held on its way to
    // the server while the result lands, so the only way to the new row is that refresh.
    CHoldingProxy proxy(server_->Port(), "/t/1");
    ASSERT_GT(proxy.Port(), 0);
    CBrowserRun run(chromium_, RunDir(), "1920,1080", {"--virtual-time-budget=65000", "--dump-dom"},
                    "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/t/1?screen=1");
    // A test that fails below lets the refresh through, so that the browser can end.
    struct OpenAtEnd {
        CHoldingProxy& proxy;
        ~OpenAtEnd() { proxy.Open(); }
    } openAtEnd{proxy};
    ASSERT_TRUE(proxy.WaitForHeld()) << "the page never asked again";
    const std::string firstLoad = "method=\"GET\" path=\"/t/1\" status=200";
    // The first load's answer reached the page; its line is written as the answer goes out.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Count(server_->ErrorText(), firstLoad) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string before = server_->ErrorText();
    ASSERT_EQ(Count(before, firstLoad), 1) << before;
    ASSERT_EQ(Count(before, "path=\"/t/1\""), 1) << "the page asked again before the result";
    Improve("Jo", 6000, 11.0);
    proxy.Open();
    ASSERT_EQ(run.Wait(), 0);

    const std::vector<std::string> rows = TableRows(run.Output());
    ASSERT_EQ(rows.size(), Rows().size()) << run.Output();
    EXPECT_EQ(rows[0], "1|Jo|6000");
    EXPECT_EQ(rows[1], "2|Ann|5000");
    // At 30 s the new table, at 60 s an unchanged one: a 304 without a body.
    const std::string log = server_->ErrorText();
    EXPECT_EQ(Count(log, firstLoad), 2) << log;
    EXPECT_EQ(Count(log, "method=\"GET\" path=\"/t/1\" status=304"), 1) << log;
}
