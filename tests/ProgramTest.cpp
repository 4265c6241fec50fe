// The real binaries, run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Program.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "platform/gapi/GapiSurface.h"

namespace {

// The game itself, then three programs run with the same kind of options: one with a scene that
// reacts to taps and keys, one with the dealt card table, and one without scenes.
const std::string kGame = FROTHEX_BINARY;
const std::string kSceneProgram = FROTHEX_SCENE_PROGRAM;
const std::string kTableProgram = FROTHEX_TABLE_PROGRAM;
const std::string kEmptyProgram = FROTHEX_EMPTY_PROGRAM;

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// is handed on. A name used again overwrites the earlier file, which the loops below rely on.
// Registry files are written with it too.
std::string WriteScript(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.Path() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// A missing or empty file counts as a failure before the surface is asked to decode anything.
bool LoadPng(const std::string& path, CGapiSurface& surface) {
    const auto bytes = ReadFileBytes(path);
    return !bytes.empty() && surface.CreateSurface(bytes.data(), bytes.size()) == S_OK;
}

// What a program started goes with it, whether it ended or was killed at its time-out: a
// process it left behind would hold the output open and keep the test waiting.
TEST(Program, WhatAProgramStartedEndsWithIt) {
    struct Case {
        const char* script;
        int timeoutSeconds;
        int exitCode;
    };
    // In the first case the shell ends by itself and leaves a sleep behind; in the second it is
    // still waiting after one second and gets killed, which RunProgram reports as -1.
    const Case cases[] = {
        {"sleep 60 & exit 3", 600, 3},
        {"sleep 60 & sleep 60", 1, -1},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult r = RunProgram("/bin/sh", {"-c", c.script}, c.timeoutSeconds);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
        // Half of the 60 seconds the sleeps last: waiting for a process left behind would exceed
        // it, while a slow machine still has plenty of room.
        EXPECT_LT(seconds, 30) << c.script;
    }
}

TEST(Program, WithoutScenesRunsOneFrameAndQuitsQuietly) {
    TempDir dir;
    const ProgramResult r = RunProgram(kEmptyProgram, {"--headless", "--data-dir", dir.Path()});
    EXPECT_EQ(r.exitCode, 0);
    // Any warning at all fails this, since the output must be empty and not merely free of errors.
    EXPECT_EQ(r.output, "");
}

// Without a display SDL falls back to a driver that shows nothing: the game says so and ends
// at once, instead of running unseen and holding the one-copy lock.
TEST(Program, WithoutADisplayTheGameSaysSoAndEnds) {
    TempDir dir;
    // The variables are removed by env for the child alone, so the test process keeps its own for
    // the tests after this one. --headless is left out on purpose of the case: the game has to
    // look for a display itself.
    const ProgramResult r = RunProgram("/usr/bin/env",
                                       {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                        "SDL_VIDEODRIVER", kGame, "--data-dir", dir.Path()},
                                       60);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("frothex: no display could be opened"), std::string::npos) << r.output;
}

TEST(Program, AStartUpErrorIsToldOnce) {
    TempDir dir;
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);  // the child inherits it
    const ProgramResult r = RunProgram(kGame, {"--data-dir", dir.Path()});
    // The environment belongs to the whole test process, so the driver is set back before anything
    // is asserted; an assertion that returns early would otherwise leave the bad name to later
    // tests.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(r.exitCode, 1);
    const std::string text = "Could not register main window class.";
    const auto at = r.output.find(text);
    ASSERT_NE(at, std::string::npos) << r.output;
    // Searching on from one past the first hit finds a second copy of the message, if there is
    // one.
    EXPECT_EQ(r.output.find(text, at + 1), std::string::npos) << "told once";
}

TEST(Program, BadInputIsRefusedBeforeAnyWindowOpens) {
    TempDir dir;
    const std::string bad = WriteScript(dir, "bad.txt", "wait 100\n# fine\nfly 3 4\n");
    const std::string number = WriteScript(dir, "number.txt", "tap 10 20\nwait 12x\n");
    const std::string key = WriteScript(dir, "key.txt", "key NoSuchKey\n");
    const std::string shiftKey = WriteScript(dir, "shift.txt", "key Shift+Tab\nkey Shift+\n");
    const std::string text = WriteScript(dir, "text.txt", "wait 10\ntext \n");
    const std::string focus = WriteScript(dir, "focus.txt", "focus lost\nfocus elsewhere\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Where an option comes with the bad script, the complaint has to be about the option, so
    // options are judged even though the script is faulty too. An option's name in the place of a
    // value is refused instead of being taken as the value, and 99999 is above the highest port,
    // 65535.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--scale"}, "--scale needs"},
        {{"--scale", "zero"}, "--scale takes a whole number"},
        {{"--data-dir"}, "--data-dir needs a directory"},
        {{"--fast"}, "--fast goes with --script"},
        {{"--script", dir.Path() + "/missing.txt"}, "missing.txt: cannot read the script"},
        {{"--script", bad}, "bad.txt:3: unknown command 'fly'"},
        {{"--script", number}, "number.txt:2: '12x' is not a number"},
        {{"--script", key}, "key.txt:1: 'NoSuchKey' is not a key name"},
        {{"--script", shiftKey}, "shift.txt:2: 'Shift+' is not a key name"},
        {{"--script", text}, "text.txt:2: 'text' takes STRING"},
        {{"--script", focus}, "focus.txt:2: 'focus' takes lost or gained, not 'elsewhere'"},
        {{"--script", bad, "--fast", "--epoch", "-4"}, "--epoch takes whole seconds"},
        {{"--script", bad, "--fast", "--hung-request", "0"}, "--hung-request takes milliseconds"},
        {{"--script", bad, "--hung-request", "500"},
         "--hung-request goes with --script and --fast"},
        {{"--server"}, "--server needs HOST[:PORT]"},
        {{"--server", "evil.example@127.0.0.1"}, "--server takes HOST[:PORT]"},
        {{"--server", "127.0.0.1:99999"}, "--server takes HOST[:PORT]"},
        {{"--data-dir", "--headless"}, "--data-dir needs a directory, not the option '--headless'"},
        {{"--script", "--fast"}, "--script needs a file, not the option '--fast'"},
        {{"--scale=zero"}, "--scale takes a whole number from 1 to 16, not 'zero'"},
        {{"--scale="}, "--scale takes a whole number from 1 to 16, not ''"},
        {{"--fast=yes"}, "--fast takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {"--headless", "--data-dir", dir.Path()};
        // The case's own options come after the common ones, so an option missing its value stands
        // at the end of the line.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = RunProgram(kGame, args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

// --option=value is --option value; without HOME the home comes from the password database,
// for the game and the server.
TEST(Program, OptionsWithEqualsAndAHomeFromThePasswordDatabase) {
    TempDir dir;
    const ProgramResult r =
        RunProgram(kGame, {"--data-dir=" + dir.Path(), "--scale=2", "--export-registry=-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("REGEDIT4"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/registry.sqlite3"));

    // The entry may lie in storage that the next getpwuid call overwrites; the home is therefore
    // copied to a string before the search for an unknown user calls it again.
    const passwd* nobody = getpwuid(65534);
    // The checks above have run by now, so the skip only leaves out the part that must change the
    // user, which takes root.
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to run as nobody";
    // The game and the server find their homes alike. nobody's home does not exist: each says
    // where it looked, which is not "./". A user the password database does not know has no
    // home at all: each says so and exits 2.
    const std::string nobodyHome = nobody->pw_dir;
    // Starts at an arbitrary high id and goes up until the password database has no entry for it.
    uid_t unknown = 54321;
    while (getpwuid(unknown))
        ++unknown;
    struct Program {
        std::string binary;
        std::vector<std::string> args;
        std::string looked;
    };
    const Program programs[] = {
        {kGame, {"--export-registry", "-"}, nobodyHome + "/.local/share/frothex"},
        {FROTHEX_SERVER_BINARY,
         {"tournaments"},
         nobodyHome + "/.local/share/frothex-server/server.sqlite3"},
    };
    // HOME missing and HOME empty have to lead to the same result. With two programs and two users
    // that makes eight runs.
    const std::vector<std::vector<std::string>> homes = {{"-u", "HOME"}, {"HOME="}};
    for (const Program& program : programs) {
        for (const auto& home : homes) {
            for (const uid_t uid : {static_cast<uid_t>(65534), unknown}) {
                SCOPED_TRACE(program.binary + " " + home.back() + " uid " + std::to_string(uid));
                // XDG_DATA_HOME would name the data directory without any home, so it has to go
                // for the look-up to happen.
                std::vector<std::string> args = {"-u", "XDG_DATA_HOME"};
                args.insert(args.end(), home.begin(), home.end());
                // env takes its own options and assignments first and then the command, so this
                // has to follow the HOME entry. setpriv then changes user and group and drops
                // root's supplementary groups before it starts the program.
                args.insert(args.end(),
                            {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                             "--regid=" + std::to_string(uid), "--clear-groups", program.binary});
                args.insert(args.end(), program.args.begin(), program.args.end());
                const ProgramResult homeless = RunProgram("/usr/bin/env", args);
                EXPECT_EQ(homeless.output.find("./.local"), std::string::npos) << homeless.output;
                // For nobody only the path named in the output counts, not the exit code; the
                // unknown user must get exit code 2.
                if (uid == 65534) {
                    EXPECT_NE(homeless.output.find(program.looked), std::string::npos)
                        << homeless.output;
                } else {
                    EXPECT_EQ(homeless.exitCode, 2) << homeless.output;
                    EXPECT_NE(homeless.output.find("no home directory"), std::string::npos)
                        << homeless.output;
                }
            }
        }
    }
}

TEST(Program, OneVersionAWindowThatFitsAndOneWayToOpenIt) {
    TempDir dir;
    const std::string script = WriteScript(dir, "shot.txt", "shot " + dir.Path() + "/s.png\n");
    // A screen of 320 by 240 fits 1920 / 320 = 6 times across but only 1053 / 240 = 4 whole times
    // down, and the smaller number wins. The dummy screen below gives 1024 / 320 = 3 and 768 / 240
    // = 3.
    const std::string lowered =
        "frothex: --scale 9 does not fit the screen's 1920 by 1053 pixels for windows; the "
        "window opens at scale 4\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* usableArea;  // the desktop's area for windows, as SDL lets a test say
        int exitCode;
        std::string output;  // its start
        bool whole;          // the output is exactly that
    };
    const Case cases[] = {
        {"the version", {"--version"}, nullptr, 0, "Frothex 3.0\n", true},
        {"help opens with it",
         {"--help"},
         nullptr,
         0,
         "Frothex 3.0, a card game\n\nUsage: ",
         false},
        {"a scale the desktop cannot hold", {"--scale", "9"}, "0,27,1920,1053", 0, lowered, true},
        {"a scale that fits says nothing", {"--scale", "4"}, "0,27,1920,1053", 0, "", true},
        {"the dummy screen of 1024 by 768",
         {"--scale", "16"},
         nullptr,
         0,
         "frothex: --scale 16 does not fit the screen's 1024 by 768 pixels for windows; the "
         "window opens at scale 3\n",
         true},
        {"window and full screen",
         {"--window", "--fullscreen"},
         nullptr,
         2,
         "frothex: --fullscreen and --window exclude each other",
         false},
        {"full screen and window",
         {"--fullscreen", "--window"},
         nullptr,
         2,
         "frothex: --fullscreen and --window exclude each other",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the script, so a run that does open its window ends by itself after the
        // shot.
        std::vector<std::string> args = {"--headless", "--data-dir", dir.Path(),
                                         "--script",   script,       "--fast"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.usableArea) setenv("SDL_DISPLAY_USABLE_BOUNDS", c.usableArea, 1);  // inherited
        const ProgramResult r = RunProgram(kGame, args);
        // Taken back straight after the run, so that the next case without an area of its own sees
        // the dummy screen's real size.
        unsetenv("SDL_DISPLAY_USABLE_BOUNDS");
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.whole) {
            EXPECT_EQ(r.output, c.output);
        } else {
            // With 0 as the position rfind can only match at the very start, which makes this a
            // test for the beginning of the output.
            EXPECT_EQ(r.output.rfind(c.output, 0), 0u) << r.output;
        }
    }
    // All the cases name the same shot file, so this is the picture of the last run that played
    // the script, where scale 16 was asked for.
    CGapiSurface shot;
    ASSERT_TRUE(LoadPng(dir.Path() + "/s.png", shot));
    EXPECT_EQ(shot.GetWidth(), 320) << "the screen stays 320 by 240 at any scale";
}

TEST(Program, ScriptTapsReachTheSceneAndShotsShowWhatItDrew) {
    TempDir dir;
    const std::string script = WriteScript(dir, "play.txt",
                                           "wait 200\n"
                                           "shot " +
                                               dir.Path() +
                                               "/before.png\n"
                                               "tap 120 100   # on the box\n"
                                               "wait 100\n"
                                               "tap 20 30\n"
                                               "key Escape\n"
                                               "wait 100\n"
                                               "shot " +
                                               dir.Path() + "/after.png\n");
    // The fixed epoch starts the program's clock at the same moment on each run, whatever the real
    // time is.
    const ProgramResult r =
        RunProgram(kSceneProgram, {"--headless", "--data-dir", dir.Path(), "--script", script,
                                   "--fast", "--epoch", "1000000000"});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    CGapiSurface before, after;
    ASSERT_TRUE(LoadPng(dir.Path() + "/before.png", before));
    ASSERT_TRUE(LoadPng(dir.Path() + "/after.png", after));
    EXPECT_EQ(before.GetWidth(), 320);
    EXPECT_EQ(before.GetHeight(), 240);
    EXPECT_EQ(before.GetPixel(130, 110), RGB(255, 140, 0)) << "the box as drawn";
    EXPECT_EQ(before.GetPixel(5, 5), RGB(20, 30, 80));
    // The same pixel was orange before the tap, so the change comes from the script's input and
    // not from the first drawing.
    EXPECT_EQ(after.GetPixel(130, 110), RGB(0, 200, 0)) << "the tap reached OnSpriteTapped";
    EXPECT_EQ(after.GetPixel(20, 30), RGB(255, 255, 255)) << "the mark where the stylus went down";
    EXPECT_EQ(after.GetPixel(5, 235), RGB(200, 0, 0)) << "the key reached the scene";

    // The same script on the same epoch gives the same frames.
    const std::string again = WriteScript(dir, "again.txt",
                                          "wait 200\ntap 120 100\nwait 100\ntap 20 30\n"
                                          "wait 100\nshot " +
                                              dir.Path() + "/one.png\n");
    for (const char* name : {"one.png", "two.png"}) {
        std::string text = ReadFileText(again);
        // The two scripts differ only in the seven characters of the shot's name; in the first
        // round the name is replaced by itself.
        const std::string path = WriteScript(dir, std::string(name) + ".txt",
                                             text.replace(text.find("one.png"), 7, name));
        ASSERT_EQ(RunProgram(kSceneProgram, {"--headless", "--data-dir", dir.Path(), "--script",
                                             path, "--fast", "--epoch", "1000000000"})
                      .exitCode,
                  0);
    }
    const auto one = ReadFileBytes(dir.Path() + "/one.png");
    // Two files that could not be read would compare equal below, so an empty one is ruled out
    // first.
    EXPECT_FALSE(one.empty());
    // Compares the files byte for byte, which demands the same encoding as well as the same
    // pixels.
    EXPECT_EQ(one, ReadFileBytes(dir.Path() + "/two.png"));
}

// A short wait after a longer one, in the intro, in the game and while suspended, ends.
TEST(Program, EveryScriptWaitEnds) {
    TempDir dir;
    // The long waits are followed by ones of 1 to 20 milliseconds, which may be shorter than a
    // frame; the last script does the same after Escape.
    const std::string scripts[] = {
        "wait 1\n",
        "wait 5\nwait 1\n",
        "wait 3000\nwait 20\nwait 1\n",
        kPastIntro + "tap 160 60\nwait 2000\nwait 1\nwait 5\nwait 3000\nwait 20\n",
        "wait 300\nkey Escape\nwait 200\nwait 1\n",
    };
    for (const std::string& text : scripts) {
        SCOPED_TRACE(text);
        const std::string script = WriteScript(dir, "waits.txt", text);
        // A wait that never ends runs into the 120 seconds, and the kill then shows as an exit
        // code other than 0.
        const ProgramResult r = RunProgram(kGame,
                                           {"--headless", "--data-dir", dir.Path(), "--script",
                                            script, "--fast", "--epoch", "1100000000"},
                                           120);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
}

// A shot that cannot be written is told with its file and fails the run after the script.
TEST(Program, AShotThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    // A plain file, used below as if it were a directory to provoke the second error.
    const std::string file = WriteScript(dir, "plain.txt", "");
    struct Case {
        std::string shot;
        std::string why;
    };
    std::vector<Case> cases = {
        {dir.Path() + "/missing/a.png", "No such file or directory"},
        {file + "/a.png", "Not a directory"},
    };
    // This device opens like any file but refuses the data with a full-disk error, so the failure
    // comes at the writing and not at the opening. It does not exist on every system.
    if (std::filesystem::exists("/dev/full")) cases.push_back({"/dev/full", "No space left"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const std::string script = WriteScript(
            dir, "shot.txt", "wait 100\nshot " + c.shot + "\nshot " + dir.Path() + "/fine.png\n");
        const ProgramResult r = RunProgram(
            kSceneProgram, {"--headless", "--data-dir", dir.Path(), "--script", script, "--fast"});
        // Exit code 3 sets this apart from the 2 given for bad input.
        EXPECT_EQ(r.exitCode, 3) << r.output;
        EXPECT_NE(r.output.find("script line 2: cannot write the shot " + c.shot + ": " + c.why),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("1 shot of the script could not be written"), std::string::npos)
            << r.output;
        EXPECT_TRUE(LoadShot(dir.Path() + "/fine.png")->GetWidth() == 320) << "the script went on";
    }
}

// A bad line is told as soon as it is read, quoting no more than 80 characters of it: here the
// script is a pipe that never ends, so a program that reads it whole never answers.
TEST(Program, AScriptIsReadLineByLine) {
    TempDir dir;
    const std::string pipe = dir.Path() + "/script.pipe";
    // The named pipe must exist before it is opened below; mkfifo fails if the path is already
    // taken.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string longWord(5000, 'x');
    // Opened for reading and writing, the pipe never blocks here and never reaches its end.
    const int fd = open(pipe.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string text = "wait 10\nfly" + longWord + " 3 4\nwait 10\n";
    // Written before the program starts, with nobody reading yet: the 5024 bytes have to fit into
    // the pipe's buffer, or this call would wait forever.
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // A program that waits for the script's end is killed after 60 seconds and fails the exit code
    // check.
    const ProgramResult r =
        RunProgram(kGame, {"--headless", "--data-dir", dir.Path(), "--script", pipe}, 60);
    // Stays open until the run is over, since closing the last writer earlier would give the
    // reader an end of file.
    close(fd);
    EXPECT_EQ(r.exitCode, 2) << r.output.substr(0, 300);
    // The three letters of fly and 77 of the x's make the 80 characters quoted, with dots for the
    // rest.
    const std::string quoted =
        "script.pipe:2: unknown command 'fly" + longWord.substr(0, 77) + "...'";
    EXPECT_NE(r.output.find(quoted), std::string::npos) << r.output.substr(0, 300);
    // The faulty word alone has more than 5000 characters, so this fails if it is echoed whole
    // anywhere.
    EXPECT_LT(r.output.size(), 300u);

    const std::string longLine = WriteScript(dir, "long.txt",
                                             "wait 10\nwait 10 # " + std::string(20000, 'y') +
                                                 "\ntap 1 " + std::string(9000, 'x') + "\n");
    const ProgramResult tap =
        RunProgram(kGame, {"--headless", "--data-dir", dir.Path(), "--script", longLine});
    EXPECT_EQ(tap.exitCode, 2);
    EXPECT_NE(tap.output.find("long.txt:3: a line of more than 8192 characters: 'tap 1 xxx"),
              std::string::npos)
        << tap.output.substr(0, 300);
    EXPECT_LT(tap.output.size(), 300u);
}

// The game table built from the real pictures: a dealt field, numbers, froth and the mug.
TEST(Program, TheDealtTableShowsItsCardsFrothAndNumbers) {
    TempDir dir;
    const std::string script =
        WriteScript(dir, "table.txt", "wait 150\nshot " + dir.Path() + "/table.png\n");
    const ProgramResult r =
        RunProgram(kTableProgram, {"--headless", "--data-dir", dir.Path(), "--script", script,
                                   "--fast", "--epoch", "1000000000"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    CGapiSurface shot;
    ASSERT_TRUE(LoadPng(dir.Path() + "/table.png", shot));
    const COLORREF paper = RGB(250, 246, 236), back = RGB(120, 26, 30), foam = RGB(255, 250, 232);
    // The colours have to match exactly, so a change to the card pictures or to the table's layout
    // shows up here and means new numbers.
    EXPECT_EQ(shot.GetPixel(47 + 30, 80 + 30), paper) << "pile 15 lies face up";
    EXPECT_EQ(shot.GetPixel(10 + 4, 40 + 6), back) << "pile 2 lies face down";
    int frothy = 0;
    // Counts the foam-coloured pixels along one row. A minimum is asked for instead of a fixed
    // shape, so the froth's outline may vary.
    for (int x = 40; x < 90; ++x)
        frothy += shot.GetPixel(x, 70) == foam;
    EXPECT_GT(frothy, 5) << "froth rises above the selected card";
    int digits = 0;
    // The row is read up to and including x 313, where the score's right edge lies.
    for (int x = 270; x < 314; ++x)
        digits += shot.GetPixel(x, 217) == RGB(255, 244, 214);
    EXPECT_GT(digits, 3) << "the score is drawn right-aligned at x 313";
}

TEST(Program, ASecondCopyBringsTheFirstForwardAndGivesWay) {
    TempDir dir;
    const std::string first = WriteScript(dir, "first.txt", "wait 3000\n");
    // Runs without --fast, unlike the second copy, so that its wait keeps it alive while the
    // second one starts.
    CRunningProgram running(kSceneProgram,
                            {"--headless", "--data-dir", dir.Path(), "--script", first});
    const auto socket = std::filesystem::path(dir.Path()) / "instance.sock";
    // The socket is the sign that the first copy is up; started earlier, the second could become
    // the first itself. The loop gives up after 500 times 10 milliseconds, about five seconds, and
    // the assert below reports it.
    for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(socket));

    // Were the second copy to open its display, its script would write the shot.
    const std::string second =
        WriteScript(dir, "second.txt", "shot " + dir.Path() + "/second.png\n");
    const auto start = std::chrono::steady_clock::now();
    // Both copies get the same data directory, which is where the socket lies and how the second
    // finds the first.
    const ProgramResult r = RunProgram(
        kSceneProgram, {"--headless", "--data-dir", dir.Path(), "--script", second, "--fast"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Shorter than the first copy's wait of three seconds, so the second cannot simply have waited
    // for the first to end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/second.png"));
    EXPECT_TRUE(running.IsRunning());

    // Waits for the first copy's regular end, to show that being called forward did not disturb
    // its script.
    const ProgramResult firstResult = running.Finish();
    EXPECT_EQ(firstResult.exitCode, 0) << firstResult.output;
}

TEST(Program, RegistryBackupsRoundTripAndABadOneChangesNothing) {
    TempDir dir;
    // Written exactly as the export writes it, blank lines and digits included, because the export
    // below is compared with this file byte for byte.
    const std::string backup = WriteScript(dir, "backup.reg",
                                           "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n"
                                           "\"SOUND_VOLUME\"=dword:00000029\n"
                                           "\"USER_ALIAS\"=\"Ann\"\n\n");
    const std::vector<std::string> data = {"--data-dir", dir.Path()};
    // Takes its arguments by value and puts the data directory in front, so that all the runs work
    // on the same settings.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), data.begin(), data.end());
        return RunProgram(kGame, args);
    };
    EXPECT_EQ(run({"--import-registry", backup}).exitCode, 0);
    const ProgramResult exported = run({"--export-registry", "-"});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_EQ(exported.output, ReadFileText(backup));

    const std::string bad = WriteScript(dir, "bad.reg",
                                        "REGEDIT4\n[Software\\qorvel\\Frothex]\n"
                                        "\"USER_ALIAS\"=\"Bob\"\n\"X\"=dword:nope\n");
    const ProgramResult refused = run({"--import-registry", bad});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("bad.reg:4:"), std::string::npos) << refused.output;
    EXPECT_EQ(run({"--export-registry", "-"}).output, exported.output);
    EXPECT_EQ(run({"--import-registry", dir.Path() + "/none.reg"}).exitCode, 2);
}

// The most memory a run of the program held at once, in kilobytes; -1 when it failed.
long PeakKilobytes(const std::vector<std::string>& args) {
    // execv wants pointers to non-const characters but does not write through them. They point
    // into kGame and args, which both live until the child has replaced itself.
    std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // Forks by hand because wait4 reports the use of this one child; the figure for all children
    // together would be the largest of any earlier run.
    const pid_t child = fork();
    if (child == 0) {
        // Sends both outputs away, so that an exported registry does not end up in the test's own
        // output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(kGame.c_str(), argv.data());
        // Reached only when execv failed. _exit leaves without the test process's exit handlers
        // and without flushing its copied buffers, and the code 127 makes the parent return -1.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives this in kilobytes, the unit the limit below is written in.
    return usage.ru_maxrss;
}

// An import holds about what its file has, not what the largest file allowed would take.
TEST(Program, AnImportsMemoryGrowsWithItsFile) {
    TempDir dir;
    const std::string small =
        WriteScript(dir, "small.reg",
                    "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"SOUND_VOLUME\"=dword:00000029\n");
    // The baseline: the same program with the same libraries and settings file, so that the
    // difference is down to the import. It also runs first and meets the empty directory.
    const long exported = PeakKilobytes({"--data-dir", dir.Path(), "--export-registry", "-"});
    const long imported = PeakKilobytes({"--data-dir", dir.Path(), "--import-registry", small});
    // A failed run gives -1, which would make the difference below meaningless.
    ASSERT_GT(exported, 0);
    ASSERT_GT(imported, 0);
    // Against a run that reads no file: the largest import allowed would take 64 MB more.
    EXPECT_LT(imported - exported, 16 * 1024) << imported << " KB against " << exported << " KB";
}

TEST(Program, ADamagedSettingsFileIsKeptAndToldInOneLine) {
    TempDir dir;
    // Plain text in the place of the database, written before the program first opens it.
    std::ofstream(dir.Path() + "/registry.sqlite3") << "not a database";
    const ProgramResult r = RunProgram(kGame, {"--data-dir", dir.Path(), "--export-registry", "-"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.rfind("frothex: the settings file ", 0), 0u) << r.output;
    // One line end belongs to the message; the other two are the export of empty settings, the
    // REGEDIT4 line and the blank line after it.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 3) << r.output;
    // The damaged file is kept under a new name, so its content is not lost when the settings
    // start afresh.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/registry.sqlite3.damaged"));
}

}  // namespace
