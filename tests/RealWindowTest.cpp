// The game in a real window on an X server of its own (Xvfb): clicked through the intro and
// the menu into a game with xdotool at the window's real scale, and seen in screenshots of the
// X display (xwd, made a PNG by ImageMagick), held against the frames of a headless run of the same
// screens. Also what the window does on the desktop: a level pauses when the focus goes, a resized
// window shows the largest whole scale centred on black, and the scale the player left is the next
// run's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "ChildCommand.h"
#include "Program.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "platform/gapi/GapiSurface.h"

namespace {

const std::string kGame = FROTHEX_BINARY;
const std::string kXdotool = "/usr/bin/xdotool";
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;

// An X server on a display number it picks itself, with a white root window, so that the black
// around the picture is the window's own. It does not reset when its last client goes: every
// xdotool call and headless run is a client, and one that connected during a reset would find
// no display.
class CXServer {
public:
    bool Start(std::string& why) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            why = "/usr/bin/Xvfb is not installed";
            return false;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        fcntl(fds[1], F_SETFD, 0);  // the server's own, to write its display number to
        const std::string screen =
            std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight) + "x24";
        const CChildCommand command({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                     "-screen", "0", screen, "-nolisten", "tcp", "-wr",
                                     "-noreset"});
        pid_ = command.Spawn();
        close(fds[1]);
        // The server writes its display number once it takes clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not start within 10 s";
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    ~CXServer() {
        if (pid_ > 0) {
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The whole X display: xwd's dump, turned into a PNG by ImageMagick (which knows every pixel
// layout an X server may use).
struct Screenshot {
    std::unique_ptr<CGapiSurface> picture;
    COLORREF At(int x, int y) const {
        return x < 0 || y < 0 || x >= picture->GetWidth() || y >= picture->GetHeight()
                   ? 0xFFFFFFFF
                   : picture->GetPixel(x, y);
    }
};

bool TakeScreenshot(const std::string& stem, Screenshot& shot) {
    if (RunProgram("/usr/bin/xwd", {"-root", "-silent", "-out", stem + ".xwd"}, 20).exitCode != 0 ||
        RunProgram("/usr/bin/convert", {stem + ".xwd", stem + ".png"}, 20).exitCode != 0)
        return false;
    shot.picture = LoadShot(stem + ".png");
    return shot.picture->GetWidth() == kDesktopWidth;
}

std::string gMismatch;  // the last difference ShowsArea found, for the failure messages

struct Placement {
    int x, y, scale;  // the picture's top left on the display, and its scale
};

// Whether the display shows the area of the frame at that placement: each screen pixel as a
// square of scale by scale display pixels of its colour.
bool ShowsArea(const Screenshot& shot, const Placement& p, const CGapiSurface& frame,
               const Rect& area) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int dy = 0; dy < p.scale; ++dy)
                for (int dx = 0; dx < p.scale; ++dx)
                    if (shot.At(p.x + x * p.scale + dx, p.y + y * p.scale + dy) !=
                        frame.GetPixel(x, y)) {
                        char text[120];
                        std::snprintf(text, sizeof text,
                                      "screen pixel (%d, %d) shows %06x on the display, not %06x",
                                      x, y, shot.At(p.x + x * p.scale + dx, p.y + y * p.scale + dy),
                                      frame.GetPixel(x, y));
                        gMismatch = text;
                        return false;
                    }
    return true;
}

class RealWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!x_.Start(why)) GTEST_SKIP() << "no X server can start: " << why;
        // The games started here inherit these: the real window, but no sound card.
        setenv("DISPLAY", x_.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Under the sanitizers: the desktop's libraries that a real window brings in (D-Bus, the
        // GL driver, unloaded by the time the leak check runs) keep memory of their own to the
        // end; the game's own memory is leak-checked in every headless run.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override {
        unsetenv("ASAN_OPTIONS");
        unsetenv("DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // as the other tests run
    }

    std::string Xdotool(const std::vector<std::string>& args) {
        const ProgramResult r = RunProgram(kXdotool, args, 30);
        EXPECT_EQ(r.exitCode, 0) << "xdotool " << args[0] << ": " << r.output;
        return r.output;
    }
    // The game's window id, once it is shown and settled: SDL may make the window afresh as it
    // sets up its renderer, so the id must be the same twice, a moment apart.
    // The game's window once it stands still. With none, the game's end and output say why.
    std::string FindWindow(CRunningProgram& game) {
        auto search = [] {
            const std::string out =
                RunProgram(kXdotool, {"search", "--onlyvisible", "--name", "^Frothex$"}, 10).output;
            return out.substr(0, out.find('\n'));
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string seen;
        while (std::chrono::steady_clock::now() < until && game.IsRunning()) {
            const std::string id = search();
            if (!id.empty() && id == seen &&
                RunProgram(kXdotool, {"getwindowgeometry", id}, 10).exitCode == 0)
                return id;
            seen = id;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        const ProgramResult ended = game.Finish(1);
        ADD_FAILURE() << "no window; the game "
                      << (ended.exitCode == -1 ? std::string("was still running")
                                               : "ended with " + std::to_string(ended.exitCode))
                      << ":\n"
                      << ended.output;
        return std::string();
    }
    void Geometry(const std::string& window, int& x, int& y, int& width, int& height) {
        std::istringstream lines(Xdotool({"getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(lines, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const int value = std::atoi(line.c_str() + eq + 1);
            const std::string name = line.substr(0, eq);
            if (name == "X") x = value;
            if (name == "Y") y = value;
            if (name == "WIDTH") width = value;
            if (name == "HEIGHT") height = value;
        }
    }
    // The picture's placement in the window: the largest whole scale, centred.
    Placement Place(const std::string& window) {
        int x = 0, y = 0, w = 0, h = 0;
        Geometry(window, x, y, w, h);
        const int scale = std::max(1, std::min(w / 320, h / 240));
        return {x + (w - 320 * scale) / 2, y + (h - 240 * scale) / 2, scale};
    }
    // Clicks the screen point, at the window's real scale.
    void Click(const Placement& p, int x, int y) {
        Xdotool({"mousemove", std::to_string(p.x + x * p.scale + p.scale / 2),
                 std::to_string(p.y + y * p.scale + p.scale / 2), "click", "1"});
    }
    // Takes screenshots until one satisfies shows, for at most seconds of real time.
    bool WaitFor(const std::function<bool(const Screenshot&)>& shows, int seconds,
                 Screenshot& shot) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            if (TakeScreenshot(shots_.Path() + "/display", shot) && shows(shot)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    std::string Export() {
        return RunProgram(kGame, {"--data-dir", data_.Path(), "--export-registry", "-"}).output;
    }

    CXServer x_;
    TempDir data_;
    TempDir shots_;
};

// The headless game's frames of the same screens: the menu, a level just dealt, and paused.
struct Frames {
    std::unique_ptr<CGapiSurface> menu, table, paused;
};

Frames HeadlessFrames(CScriptedGame& game) {
    game.Play(kPastIntro + game.ShotLine("menu.png") + "tap 160 60\nwait 3000\n" +
              game.ShotLine("table.png") + "focus lost\nwait 500\n" + game.ShotLine("paused.png"));
    return {game.Shot("menu.png"), game.Shot("table.png"), game.Shot("paused.png")};
}

// Parts of the screens that do not change with the deal or the clock.
const Rect kMenuButtons{0, 0, 320, 190};
const Rect kTableButtons{250, 3, 317, 31};
const Rect kTableCaptions{205, 198, 285, 238};
const Rect kPausedField{5, 66, 315, 175};

TEST_F(RealWindowTest, ClickedThroughIntroAndMenuIntoAGamePausedOnFocusLossAndResized) {
    CScriptedGame headless;
    const Frames frames = HeadlessFrames(headless);
    ASSERT_EQ(frames.paused->GetWidth(), 320);

    CRunningProgram game(kGame, {"--data-dir", data_.Path()});
    const std::string window = FindWindow(game);
    ASSERT_FALSE(window.empty());
    int x = 0, y = 0, w = 0, h = 0;
    Geometry(window, x, y, w, h);
    EXPECT_EQ(w, 960) << "the largest comfortable scale of a 1280 by 1024 desktop is 3";
    EXPECT_EQ(h, 720);
    Placement p = Place(window);

    Screenshot shot;
    ASSERT_TRUE(WaitFor(
        [&](const Screenshot& s) { return ShowsArea(s, p, *frames.menu, kMenuButtons); }, 30, shot))
        << "the menu after the intro: " << gMismatch;
    Click(p, 160, 60);  // Play
    ASSERT_TRUE(WaitFor(
        [&](const Screenshot& s) {
            return ShowsArea(s, p, *frames.table, kTableButtons) &&
                   ShowsArea(s, p, *frames.table, kTableCaptions) &&
                   !ShowsArea(s, p, *frames.paused, kPausedField);
        },
        20, shot))
        << "the table with the cards dealt: " << gMismatch;

    // The root window takes the focus, as when the player clicks another program.
    const std::string root = RunProgram("/usr/bin/xwininfo", {"-root"}, 10).output;
    const auto id = root.find("Window id: ");
    ASSERT_NE(id, std::string::npos) << root;
    Xdotool({"windowfocus", root.substr(id + 11, root.find(' ', id + 11) - id - 11)});
    auto paused = [&](const Screenshot& s) {
        return ShowsArea(s, p, *frames.paused, kPausedField) &&
               ShowsArea(s, p, *frames.paused, kTableButtons);
    };
    ASSERT_TRUE(WaitFor(paused, 10, shot))
        << "the level paused: cards hidden, resume shown: " << gMismatch;
    Xdotool({"windowfocus", window});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(WaitFor(paused, 1, shot)) << "still paused with the focus back";

    struct Size {
        int width, height, scale;
    };
    for (const Size& size : {Size{1100, 800, 3}, Size{700, 500, 2}}) {
        SCOPED_TRACE(size.width);
        Xdotool({"windowsize", window, std::to_string(size.width), std::to_string(size.height)});
        Geometry(window, x, y, w, h);
        ASSERT_EQ(w, size.width);
        p = Place(window);
        ASSERT_EQ(p.scale, size.scale);
        EXPECT_TRUE(WaitFor(
            [&](const Screenshot& s) {
                // Centred, black around it, inside the window on the white desktop.
                return paused(s) && s.At(x, y) == RGB(0, 0, 0) &&
                       s.At(x + w - 1, y + h - 1) == RGB(0, 0, 0) &&
                       s.At(p.x - 1, p.y + 100) == RGB(0, 0, 0) &&
                       s.At(x + w, y + h) == RGB(255, 255, 255);
            },
            10, shot));
    }
    Click(p, 261, 17);  // the quit button, at the new scale
    ASSERT_TRUE(WaitFor(
        [&](const Screenshot& s) { return ShowsArea(s, p, *frames.menu, kMenuButtons); }, 10, shot))
        << "back on the menu: " << gMismatch;
    Click(p, 160, 162);  // Exit
    const ProgramResult ended = game.Finish(30);
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
    const std::string settings = Export();
    EXPECT_NE(settings.find("\"WINDOW_SCALE\"=dword:00000002"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"FULL_SCREEN\"=dword:00000000"), std::string::npos) << settings;

    // The next run opens as the player left the window; --scale holds for its run only.
    for (const auto& [args, scale] :
         std::vector<std::pair<std::vector<std::string>, int>>{{{}, 2}, {{"--scale", "1"}, 1}}) {
        SCOPED_TRACE(scale);
        std::vector<std::string> all = {"--data-dir", data_.Path()};
        all.insert(all.end(), args.begin(), args.end());
        CRunningProgram again(kGame, all);
        const std::string next = FindWindow(again);
        ASSERT_FALSE(next.empty());
        Geometry(next, x, y, w, h);
        EXPECT_EQ(w, 320 * scale);
        EXPECT_EQ(h, 240 * scale);
        p = Place(next);
        ASSERT_TRUE(WaitFor(
            [&](const Screenshot& s) { return ShowsArea(s, p, *frames.menu, kMenuButtons); }, 30,
            shot));
        Click(p, 160, 162);
        EXPECT_EQ(again.Finish(30).exitCode, 0);
        EXPECT_NE(Export().find("\"WINDOW_SCALE\"=dword:00000002"), std::string::npos);
    }
}

// A window manager tells the window's frame only once the window is shown, after the game has
// gone on to its first frames: a scale that fits the desktop alone but not with the frame is
// lowered then, and the picture follows the smaller window.
TEST_F(RealWindowTest, UnderAWindowManagerAScaleIsLoweredOnceTheFrameIsKnown) {
    const std::string wm = "/usr/bin/openbox";
    if (access(wm.c_str(), X_OK) != 0) GTEST_SKIP() << wm << " is not installed";
    CScriptedGame headless;
    headless.Play(kPastIntro + headless.ShotLine("menu.png"));
    const auto menu = headless.Shot("menu.png");
    ASSERT_EQ(menu->GetWidth(), 320);

    CRunningProgram manager(wm, {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RunProgram("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, 10)
               .output.find("window id") == std::string::npos) {
        if (!manager.IsRunning() || std::chrono::steady_clock::now() > until) {
            const ProgramResult ended = manager.Finish(1);
            FAIL() << "openbox did not start (exit " << ended.exitCode << "):\n" << ended.output;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // 1280 by 960 fills the width of the 1280 by 1024 desktop, with no room for a border.
    CRunningProgram game(kGame, {"--data-dir", data_.Path(), "--scale", "4"});
    const std::string window = FindWindow(game);
    ASSERT_FALSE(window.empty());
    // xdotool counts the frame's offset twice under a window manager; xwininfo tells the truth.
    const std::string info = RunProgram("/usr/bin/xwininfo", {"-id", window}, 10).output;
    auto field = [&](const std::string& name) {
        const auto at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    EXPECT_EQ(field("Width:"), 960) << info;
    EXPECT_EQ(field("Height:"), 720) << info;
    const Placement p{field("Absolute upper-left X:"), field("Absolute upper-left Y:"), 3};
    Screenshot shot;
    ASSERT_TRUE(WaitFor([&](const Screenshot& s) { return ShowsArea(s, p, *menu, kMenuButtons); },
                        30, shot))
        << "the menu at the lowered scale: " << gMismatch;
    Click(p, 160, 162);  // Exit
    const ProgramResult ended = game.Finish(30);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_NE(ended.output.find("frothex: --scale 4 does not fit the screen's 1280 by 1024 pixels "
                                "for windows; the window opens at scale 3"),
              std::string::npos)
        << ended.output;
}

}  // namespace
