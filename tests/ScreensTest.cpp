// The game's screens as a player goes through them: the real binary, headless, on the virtual
// clock, with its frames and its settings read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Program.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/os/Clock.h"

namespace {

const std::string kGame = FROTHEX_BINARY;
// After the intro's 6.9 s the menu is up.

class ScreensTest : public testing::Test {
protected:
    // Runs a script and returns the program's output; shots land in the data directory.
    ProgramResult Play(const std::string& script) { return RunProgramFor(script, 600); }
    // The stream is a temporary, so the script is written out and closed before the program
    // starts. The fixed epoch gives the game the same clock in each run, which the tournament
    // dates and the logged times in the tests below rely on.
    ProgramResult RunProgramFor(const std::string& script, int timeoutSeconds) {
        const std::string path = dir_.Path() + "/script.txt";
        std::ofstream(path) << script;
        return RunProgram(kGame,
                          {"--headless", "--data-dir", dir_.Path(), "--script", path, "--fast",
                           "--epoch", "1100000000"},
                          timeoutSeconds);
    }
    // Runs the program once more on the same data directory to print its stored settings. It
    // therefore shows what the finished game left in the store.
    std::string Settings() {
        return RunProgram(kGame, {"--data-dir", dir_.Path(), "--export-registry", "-"}).output;
    }
    // Called before Play, to give the game a store to start from. A failed import ends only this
    // helper, since the assertion returns from the function it stands in; the test itself goes on.
    void Import(const std::string& text) {
        const std::string path = dir_.Path() + "/in.reg";
        std::ofstream(path) << text;
        ASSERT_EQ(
            RunProgram(kGame, {"--data-dir", dir_.Path(), "--import-registry", path}).exitCode, 0);
    }
    // A wrong width fails the test with the shot's name, but the surface is returned all the same
    // and the caller goes on to read its pixels.
    std::unique_ptr<CGapiSurface> Shot(const char* name) {
        auto shot = LoadShot(dir_.Path() + "/" + name);
        EXPECT_EQ(shot->GetWidth(), 320) << name;
        return shot;
    }
    std::string ShotLine(const char* name) { return "shot " + dir_.Path() + "/" + name + "\n"; }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Each test gets a directory of its own, and the runs within one test share it: a second Play
    // starts with the settings the first one left.
    TempDir dir_;
};

// Found at 80,60 it tells that the menu is up; at 6,25 it is the Menu corner of another screen.
constexpr COLORREF kPlaque = RGB(140, 88, 46);  // the wood of the menu's labels

TEST_F(ScreensTest, EveryScreenOpensAndComesBackToTheMenu) {
    // The waits are counted against the intro's 6.9 s: 500 + 6300 puts the first shot at 6.8 s,
    // still in the intro, and 400 more puts the second at 7.2 s, on the menu. The tap at 160,60
    // would hit Play if the menu were up. Each screen is left by its corner at 20,15, and the last
    // tap, on Exit, ends the program, so the script needs no quit.
    const ProgramResult r =
        Play("wait 500\ntap 160 60\nwait 6300\n" + ShotLine("intro.png") + "wait 400\n" +
             ShotLine("menu.png") + "tap 160 94\nwait 200\n" + ShotLine("help.png") +
             "tap 20 15\nwait 200\ntap 160 111\nwait 200\n" + ShotLine("options.png") +
             "tap 20 15\nwait 200\ntap 160 77\nwait 200\n" + ShotLine("hof.png") +
             "tap 20 15\nwait 200\n" + ShotLine("back.png") + "tap 160 162\nwait 500\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(Shot("intro.png")->GetPixel(80, 60), kPlaque)
        << "the tap during the intro did nothing";
    for (const char* menu : {"menu.png", "back.png"}) {
        auto m = Shot(menu);
        EXPECT_EQ(m->GetPixel(80, 60), kPlaque) << menu << ": the Play label's box";
        EXPECT_EQ(m->GetPixel(80, 162), kPlaque) << menu << ": the Exit label's box";
    }
    auto help = Shot("help.png");
    EXPECT_EQ(help->GetPixel(6, 25), kPlaque) << "the Menu corner";
    EXPECT_NE(help->GetPixel(80, 60), kPlaque);
    // The rules keep off the felt's frame (x 3 to 316, y 75 to 236): no letter within four
    // pixels of it.
    const COLORREF ink = RGB(255, 250, 232);
    // Only a border four pixels wide inside the frame is searched: columns 4 to 7 and 312 to 315,
    // rows 76 to 79 and 232 to 235.
    int nearFrame = 0;
    for (int y = 76; y < 236; ++y)
        for (int x = 4; x < 316; ++x)
            if ((x < 8 || x > 311 || y < 80 || y > 231) && help->GetPixel(x, y) == ink) ++nearFrame;
    EXPECT_EQ(nearFrame, 0) << "letters touch the help's frame";
    EXPECT_EQ(help->GetPixel(160, 236), RGB(34, 20, 10)) << "the frame's bottom edge";
    auto options = Shot("options.png");
    EXPECT_EQ(options->GetPixel(186, 99), RGB(200, 24, 36)) << "the music box is ticked";
    EXPECT_EQ(options->GetPixel(88, 100), RGB(232, 163, 23)) << "the knob sits at half volume";
    EXPECT_EQ(options->GetPixel(90, 136), RGB(250, 246, 236)) << "the flying box is clear";
    auto hof = Shot("hof.png");
    EXPECT_NE(hof->GetPixel(300, 90), Shot("help.png")->GetPixel(300, 90)) << "the Clear button";
}

// A tap that comes after the menu's Tournament entry has been handled, before the chooser is
// drawn, was aimed at the menu; it does not act when the menu shows again.
TEST_F(ScreensTest, ATapOnAScreenBeingLeftDoesNotActOnItsNextShowing) {
    // The second tap follows 5 ms after the first at the same place. Were it kept, it would open
    // the chooser again once the tap at 25,221 had led back to the menu, and the shot 300 ms later
    // would not show the Play label.
    const ProgramResult r =
        Play(std::string(kPastIntro) + "tap 160 128\nwait 5\ntap 160 128\nwait 300\ntap 25 221\n" +
             "wait 300\n" + ShotLine("menu.png"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Shot("menu.png")->GetPixel(80, 60), kPlaque) << "the menu, not the chooser again";
}

// On real time, where the intro's 6.9 s could not pass unnoticed: a close half a second in
// ends its waits at once, and nothing sleeps on the way out.
TEST_F(ScreensTest, ACloseDuringTheIntroEndsTheProgramAtOnce) {
    const std::string path = dir_.Path() + "/script.txt";
    std::ofstream(path) << "wait 500\nquit\n";
    // This is the test's own clock. On virtual time the two readings would be equal however long
    // the program took, and the limit would prove nothing.
    CClock::UseRealTime();
    const std::uint64_t start = CClock::NowMicros();
    const ProgramResult r =
        RunProgram(kGame, {"--headless", "--data-dir", dir_.Path(), "--script", path}, 60);
    const std::uint64_t took = CClock::NowMicros() - start;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The limit of 3 s lies between the half second before the close, with room for starting the
    // program, and the length of the whole intro.
    EXPECT_LT(took, 3000000u) << "the intro would have taken 6.9 s";
}

TEST_F(ScreensTest, FirstStartWritesTheSixSettings) {
    // The script touches no option, so the values are the game's own defaults: 0x32 is a volume of
    // 50, and of the card options burst is the one chosen.
    EXPECT_EQ(Play(std::string(kPastIntro) + "quit\n").exitCode, 0);
    const std::string s = Settings();
    for (const char* line :
         {"\"MUSIC_ONOFF\"=dword:00000001", "\"EFFECTS_ONOFF\"=dword:00000001",
          "\"SOUND_VOLUME\"=dword:00000032", "\"BURST_CARDS\"=dword:00000001",
          "\"FLYING_CARDS\"=dword:00000000", "\"CURRENT_TORNAMENT_ID\"=dword:00000000"})
        EXPECT_TRUE(Has(s, line)) << line << "\n" << s;
}

TEST_F(ScreensTest, DraggingTheVolumeToNothingSilencesMusicAndEffects) {
    // The stylus goes down on the knob at half volume and is dragged to x 60, beyond the left end
    // of the slider; the knob must stop at 66. Reaching zero also switches music and effects off,
    // and leaving by the Menu corner is followed by a check that all three were stored.
    Play(std::string(kPastIntro) +
         "tap 160 111\nwait 200\ndown 88 100\nmove 75 100\nmove 60 100\nup 60 100\n" +
         "wait 100\n" + ShotLine("muted.png") + "tap 20 15\nwait 200\n");
    auto muted = Shot("muted.png");
    EXPECT_EQ(muted->GetPixel(66, 100), RGB(232, 163, 23)) << "the knob at the left end";
    EXPECT_NE(muted->GetPixel(186, 99), RGB(200, 24, 36)) << "the music box cleared";
    const std::string s = Settings();
    EXPECT_TRUE(Has(s, "\"MUSIC_ONOFF\"=dword:00000000")) << s;
    EXPECT_TRUE(Has(s, "\"EFFECTS_ONOFF\"=dword:00000000")) << s;
    EXPECT_TRUE(Has(s, "\"SOUND_VOLUME\"=dword:00000000")) << s;
}

// Closing the window while the options are shown keeps what the player chose there, as
// leaving by Menu does.
TEST_F(ScreensTest, ClosingTheWindowOnTheOptionsKeepsTheChoices) {
    // The taps untick the music and choose the flying cards, which also clears burst. The script
    // then quits without touching the Menu corner, so the choices reach the store only if closing
    // the window saves them.
    const ProgramResult r =
        Play(std::string(kPastIntro) +
             "tap 160 111\nwait 200\ntap 186 99\nwait 100\ntap 90 136\nwait 100\n" + "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string s = Settings();
    EXPECT_TRUE(Has(s, "\"MUSIC_ONOFF\"=dword:00000000")) << s;
    EXPECT_TRUE(Has(s, "\"FLYING_CARDS\"=dword:00000001")) << s;
    EXPECT_TRUE(Has(s, "\"BURST_CARDS\"=dword:00000000")) << s;
}

TEST_F(ScreensTest, AStoredVolumeOf29ComesBackAs28) {
    // 0x1d is 29 and 0x1c is 28. The script only opens the options and leaves them again without
    // touching the slider, so the change comes from the volume passing through that screen.
    Import("REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"SOUND_VOLUME\"=dword:0000001d\n");
    Play(std::string(kPastIntro) + "tap 160 111\nwait 200\ntap 20 15\nwait 200\n");
    EXPECT_TRUE(Has(Settings(), "\"SOUND_VOLUME\"=dword:0000001c"));
}

TEST_F(ScreensTest, TheCardOptionsAreOneChoiceOfThree) {
    // The flying box is tapped twice: a plain tick box would be clear again after the second tap,
    // but one of several choices stays chosen.
    Play(std::string(kPastIntro) + "tap 160 111\nwait 200\n" +
         "tap 90 136\nwait 100\ntap 90 136\nwait 100\n" + ShotLine("flying.png") +
         "tap 20 15\nwait 200\n");
    auto s = Shot("flying.png");
    EXPECT_EQ(s->GetPixel(91, 138), RGB(200, 24, 36)) << "flying stays chosen when tapped again";
    EXPECT_NE(s->GetPixel(91, 159), RGB(200, 24, 36)) << "burst cleared";
    const std::string settings = Settings();
    EXPECT_TRUE(Has(settings, "\"FLYING_CARDS\"=dword:00000001")) << settings;
    EXPECT_TRUE(Has(settings, "\"BURST_CARDS\"=dword:00000000")) << settings;

    // This run starts with flying chosen, as the first one stored it. The third choice, at 90,178,
    // has no value of its own among those checked: it shows as flying and burst both being 0.
    Play(std::string(kPastIntro) +
         "tap 160 111\nwait 200\ntap 90 178\nwait 100\ntap 20 15\nwait 200\n");
    const std::string hidden = Settings();
    EXPECT_TRUE(Has(hidden, "\"FLYING_CARDS\"=dword:00000000")) << hidden;
    EXPECT_TRUE(Has(hidden, "\"BURST_CARDS\"=dword:00000000")) << hidden;
}

TEST_F(ScreensTest, TheHallOfFameShowsSixRowsHighlightsThePlayerAndClears) {
    std::string reg =
        "REGEDIT4\n\n[Software\\qorvel\\Frothex\\Tournaments\\0]\n"
        "\"TOURNAMENT_PLAYER\"=\"Ann\"\n\"TOURNAMENT_ID\"=dword:00000000\n"
        "\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n\n";
    // Ann, the player of this tournament, stands in the third and the fifth row, so the test can
    // tell highlighting her first row from highlighting each row with her name. The scores fall by
    // 500 from 10000, so the rows are already in order.
    const char* names[] = {"Bob", "Cy", "Ann", "Di", "Ann", "Ed", "Flo", "Gus", "Hal", "Ivy"};
    for (int i = 0; i < 10; ++i)
        reg += ScoreRowKey(0, i, names[i], 10000 - 500 * i, 0x41a7a880);
    Import(reg);
    Play(std::string(kPastIntro) + "tap 160 77\nwait 200\n" + ShotLine("table.png") +
         "tap 290 93\nwait 300\n" + ShotLine("cleared.png") + "tap 20 15\nwait 200\n");
    auto table = Shot("table.png");
    // Asks for a clear lead of green over red and blue instead of one exact colour, so the shade
    // of the highlight may change.
    auto green = [](COLORREF c) {
        return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40;
    };
    // Rows start at y 107 and are 18 high. Two pixels into the third row gives 107 + 36 + 2 = 145,
    // and into the second 127; x 310 is near the right edge of the row.
    const int highlightedY = 107 + 18 * 2 + 2, otherY = 107 + 18 * 1 + 2;
    EXPECT_TRUE(green(table->GetPixel(310, highlightedY))) << "the first row of the player";
    EXPECT_FALSE(green(table->GetPixel(310, 107 + 18 * 4 + 2))) << "only the first is highlighted";
    EXPECT_NE(table->GetPixel(310, highlightedY), table->GetPixel(310, otherY));
    // Each row is searched along one line, 10 pixels below its top, over the start of the name.
    // The sixth row is searched at 107 + 90 + 10 = 207, above the bottom line's 228, so the two do
    // not mix.
    int rowsWithText = 0;
    for (int i = 0; i < 6; ++i) {
        bool ink = false;
        for (int x = 32; x < 100; ++x)
            ink |= table->GetPixel(x, 107 + 18 * i + 10) == RGB(255, 244, 214);
        rowsWithText += ink;
    }
    EXPECT_EQ(rowsWithText, 6) << "six of ten rows are shown, the seventh place is the bottom line";
    bool bottom = false;
    for (int x = 32; x < 120; ++x)
        bottom |= table->GetPixel(x, 228) == RGB(255, 244, 214);
    EXPECT_TRUE(bottom) << "the bottom line shows the highlighted row";

    auto cleared = Shot("cleared.png");
    bool ink = false;
    for (int x = 32; x < 100; ++x)
        ink |= cleared->GetPixel(x, 117) == RGB(255, 244, 214);
    EXPECT_FALSE(ink) << "the table is empty after Clear";
    // Clear removes the rows but not the tournament: its own key with the player's name must still
    // be there, while the key of the first row, one level deeper, must be gone.
    const std::string s = Settings();
    EXPECT_TRUE(
        Has(s, "[Software\\qorvel\\Frothex\\Tournaments\\0]\n\"TOURNAMENT_PLAYER\"=\"Ann\""))
        << s;
    EXPECT_FALSE(Has(s, "Tournaments\\0\\0]")) << s;
}

// An online table may hold names of 32 characters and a title of 64: the name stops short of
// its score, the row's date stays readable, and the heading stays in its box.
TEST_F(ScreensTest, TheHallOfFameFitsALongNameAndTitleInTheirPlaces) {
    // The two times given for the tournament enclose the epoch of 1100000000 that Play sets. The
    // setting makes tournament 2 the current one, so its table is the one that opens.
    std::string reg =
        "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"=dword:00000002\n\n" +
        TournamentKey(2, "The Very Long Tournament Title For The Whole Bar Spring Season X",
                      1099000000, 1101000000);
    reg += ScoreRowKey(2, 0, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 10000000, 864000) +
           ScoreRowKey(2, 1, "ann", 123456, 864000);
    Import(reg);
    Play(std::string(kPastIntro) + "tap 160 77\nwait 200\n" + ShotLine("long.png"));
    auto shot = Shot("long.png");
    const COLORREF ink = RGB(255, 244, 214);
    // Right and bottom are not part of the searched area, so neighbouring areas can share a border
    // value.
    auto inkIn = [&](int left, int right, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (shot->GetPixel(x, y) == ink) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(10, 300, 88, 102)) << "the heading";
    EXPECT_FALSE(inkIn(311, 320, 88, 102)) << "the heading ends inside its box";
    const int top0 = 107 + 3, top1 = 107 + 18 + 3;
    // Scores end at x 220, so the left edge follows from the width of the digits in the game's
    // font. The three columns before it must be free of ink, or the long name would run into the
    // number.
    const int scoreLeft = 220 - MainFontWidth(CStr("10000000"));
    EXPECT_TRUE(inkIn(32, 60, top0, top0 + 14)) << "the name";
    EXPECT_FALSE(inkIn(scoreLeft - 3, scoreLeft, top0, top0 + 14)) << "a gap before the score";
    // Compares where ink lies and not the colours, so a different background in the two rows does
    // not matter. The second row has a short name; letters of the long one reaching x 225 or more
    // would make the two differ.
    bool sameDate = true;  // both rows were played at the same time
    for (int y = 0; y < 14; ++y)
        for (int x = 225; x < 315; ++x)
            sameDate = sameDate &&
                       (shot->GetPixel(x, top0 + y) == ink) == (shot->GetPixel(x, top1 + y) == ink);
    EXPECT_TRUE(sameDate) << "the first row's date is not drawn over";
}

// A store the player cannot write: the game still runs and reads it, tells the player once on
// standard error and on the menu (until the first tap) that results will not be saved, tells
// the lost result on the hall of fame, and leaves the file where it is.
TEST_F(ScreensTest, AStoreThatCannotBeWrittenIsToldOnTheMenuAndTheLostResultOnTheTable) {
    namespace fs = std::filesystem;
    // File modes do not hold back root, so a test run as root starts the game under another user
    // through setpriv, with the game's path as the last of that command's own arguments. An
    // ordinary user runs the game directly.
    const std::vector<std::string> asPlayer =
        geteuid() == 0
            ? std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups", kGame}
            : std::vector<std::string>{};
    // The arguments are taken by value because the setpriv part is put in front of them.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), asPlayer.begin(), asPlayer.end());
        return asPlayer.empty() ? RunProgram(kGame, args) : RunProgram("/usr/bin/setpriv", args);
    };
    Import(
        "REGEDIT4\n\n[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n"
        "\"PLAYER_NAME\"=\"Ann\"\n\"SCORE\"=dword:00000064\n");
    // The shots and the script need a folder apart from the data directory, which becomes
    // read-only. It is open to everyone because the game may run as another user; the data
    // directory is opened for reading for the same reason.
    TempDir shots;
    chmod(shots.Path().c_str(), 0777);
    chmod(dir_.Path().c_str(), 0755);
    const std::string script = shots.Path() + "/script.txt";
    // The first tap, at 20,200, is there to clear the notice. The second starts a game, and 247 s
    // are enough for its time to run out, so the last shot shows what follows a result that could
    // not be saved.
    std::ofstream(script) << std::string(kPastIntro) << "shot " << shots.Path() << "/menu.png\n"
                          << "tap 20 200\nwait 100\nshot " << shots.Path() << "/tapped.png\n"
                          << "tap 160 60\nwait 247000\nshot " << shots.Path() << "/after.png\n"
                          << "quit\n";
    struct Case {
        const char* name;
        std::string dataDir;
    };
    const std::string notADirectory = shots.Path() + "/file";
    std::ofstream(notADirectory) << "a file where the data directory should be";
    const Case cases[] = {{"a read-only data directory", dir_.Path()},
                          {"a file as the data directory", notADirectory}};
    // This must come after the import, which has to write the store. The mode stays until the
    // export below has shown that a read-only store can still be read.
    chmod(dir_.Path().c_str(), 0555);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult r = run({"--headless", "--data-dir", c.dataDir, "--script", script,
                                     "--fast", "--epoch", "1100000000"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("results will not be saved"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("frothex:"), r.output.rfind("frothex:")) << "told once\n"
                                                                         << r.output;
        auto menu = LoadShot(shots.Path() + "/menu.png");
        auto tapped = LoadShot(shots.Path() + "/tapped.png");
        auto after = LoadShot(shots.Path() + "/after.png");
        if (after->GetWidth() != 320) {
            ADD_FAILURE() << "no frame after the game";
            continue;  // on to the mode change back, which the temporary folder's removal needs
        }
        EXPECT_EQ(menu->GetPixel(8, 216), RGB(120, 16, 20)) << "the notice on the menu";
        EXPECT_NE(tapped->GetPixel(8, 216), RGB(120, 16, 20)) << "gone at the first tap";
        EXPECT_EQ(after->GetPixel(8, 221), RGB(120, 16, 20)) << "the lost result is told";
    }
    const ProgramResult exported = run({"--data-dir", dir_.Path(), "--export-registry", "-"});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_TRUE(Has(exported.output, "\"PLAYER_NAME\"=\"Ann\"")) << exported.output;
    // Writing is allowed again before Settings opens the store and before the folder is removed at
    // the end of the test.
    chmod(dir_.Path().c_str(), 0755);
    EXPECT_TRUE(fs::exists(dir_.Path() + "/registry.sqlite3"));
    // Failing to write must not be taken for damage: the store keeps its name and no copy marked
    // as damaged appears beside it.
    EXPECT_FALSE(fs::exists(dir_.Path() + "/registry.sqlite3.damaged"));
    // The imported result has a score of 0x64, which is 100. The unplayed game would have added
    // one of 0, so a zero here would mean that it was stored after all.
    EXPECT_FALSE(Has(Settings(), "SCORE\"=dword:00000000")) << "nothing was written";
}

}  // namespace

namespace {

// Adds nothing to the fixture; it only groups the tests that follow a game from the menu to its
// end.
class GameFlowTest : public ScreensTest {};

TEST_F(GameFlowTest, QuitReturnsToTheMenuAndRecordsNothing) {
    // The tap at 260,15 leaves the running game. The pile's corner is at 47,80, so the pixel
    // looked at is 77,110, well inside the card.
    const ProgramResult r =
        Play(std::string(kPastIntro) + "tap 160 60\nwait 2500\n" + ShotLine("game.png") +
             "tap 260 15\nwait 300\n" + ShotLine("menu.png") + "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto game = Shot("game.png");
    EXPECT_EQ(game->GetPixel(47 + 30, 80 + 30), RGB(250, 246, 236))
        << "a dealt card face up on pile 15";
    EXPECT_EQ(Shot("menu.png")->GetPixel(80, 60), kPlaque);
    EXPECT_FALSE(Has(Settings(), "Tournaments\\0\\0]")) << "no result recorded";
}

TEST_F(GameFlowTest, WhenTheTimeRunsOutTheResultGoesIntoTheTable) {
    // The shot after 2000 + 245000 ms lies beyond the level's time and the closing banner. No card
    // is played, so the result is 0, and it must still be recorded, under the name "Player" as
    // none was given.
    const ProgramResult r =
        Play(std::string(kPastIntro) + "tap 160 60\nwait 2000\n" + ShotLine("start.png") +
             "wait 245000\n" + ShotLine("after.png") + "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string s = Settings();
    EXPECT_TRUE(
        Has(s, "[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n\"PLAYER_NAME\"=\"Player\""))
        << s;
    EXPECT_TRUE(Has(s, "\"SCORE\"=dword:00000000")) << s;
    auto after = Shot("after.png");
    EXPECT_EQ(after->GetPixel(6, 25), kPlaque) << "the hall of fame follows a game of score 0";
}

}  // namespace

namespace {

class GameControlsTest : public ScreensTest {
protected:
    // Whether the timer's digits look the same in two frames.
    static bool SameTimer(const CGapiSurface& a, const CGapiSurface& b) {
        // The area covers just the digits, so cards or buttons that differ between two frames do
        // not count.
        for (int y = 11; y < 28; ++y)
            for (int x = 27; x < 72; ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        return true;
    }
    // Counts the pixels in the text colour on one line through the middle of the screen; asking
    // for more than five keeps a stray pixel from passing as the word.
    static bool PausedShown(const CGapiSurface& s) {
        int ink = 0;
        for (int x = 120; x < 200; ++x)
            ink += s.GetPixel(x, 100) == RGB(255, 244, 214);
        return ink > 5;
    }
};

constexpr COLORREF kCardFace = RGB(250, 246, 236);
// Starts a game from the menu and gives the deal two seconds, after which the tests expect a
// face-up card at 77,110.
const char* kPlayTap = "tap 160 60\nwait 2000\n";

TEST_F(GameControlsTest, PauseHidesTheCardsAndFreezesTheTimer) {
    // Between the second and the third shot 3 s pass, so a running timer would show other digits.
    // The second tap on the same button resumes, and one more second must be enough to change
    // them.
    Play(std::string(kPastIntro) + kPlayTap + ShotLine("running.png") + "tap 282 18\nwait 100\n" +
         ShotLine("paused.png") + "wait 3000\n" + ShotLine("later.png") +
         "tap 282 18\nwait 1000\n" + ShotLine("resumed.png") + "quit\n");
    auto running = Shot("running.png"), paused = Shot("paused.png"), later = Shot("later.png"),
         resumed = Shot("resumed.png");
    EXPECT_EQ(running->GetPixel(77, 110), kCardFace);
    EXPECT_NE(paused->GetPixel(77, 110), kCardFace) << "the cards are hidden";
    EXPECT_TRUE(PausedShown(*paused));
    EXPECT_TRUE(SameTimer(*paused, *later)) << "the timer stands still";
    EXPECT_EQ(resumed->GetPixel(77, 110), kCardFace);
    EXPECT_FALSE(SameTimer(*later, *resumed)) << "and runs on after the pause";
}

// Whether the paused table is drawn before the window goes depends on which thread comes
// first; that the game pauses is shown with the scene itself (GameSceneTest).
TEST_F(GameControlsTest, AKeySuspendsTheProgramMidGame) {
    // The script's own time goes on during the suspension: the second shot is taken 2 s after the
    // first, and quit must still end the program with code 0.
    const ProgramResult r =
        Play(std::string(kPastIntro) + kPlayTap + "key Escape\nwait 500\n" + ShotLine("key.png") +
             "wait 2000\n" + ShotLine("later.png") + "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(SameTimer(*Shot("key.png"), *Shot("later.png")))
        << "no frame is drawn while suspended";
}

// The key comes in the frame after the level's time ran out, as the 2.5 s "Game Over!"
// banner starts: the suspension must not wait for the banner, nor the banner for it.
TEST_F(GameControlsTest, AKeyAsTheTimeRunsOutSuspendsAndTheRunStillEnds) {
    // The run has no quit and ends with its script. It gets 300 s instead of the usual 600, so if
    // the banner and the suspension waited for each other the test would fail sooner.
    const ProgramResult r = RunProgramFor(
        std::string(kPastIntro) + "tap 160 60\nwait 241542\nkey Escape\nwait 300\nwait 300\n", 300);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(GameControlsTest, MuteHoldsUntilUnmutedAcrossGames) {
    // The sound button's second cell carries a red cross.
    auto crossed = [](const CGapiSurface& s) {
        // The cross is found by counting its red in the button's area; more than three pixels are
        // asked for.
        int red = 0;
        for (int y = 7; y < 27; ++y)
            for (int x = 297; x < 313; ++x)
                red += s.GetPixel(x, y) == RGB(200, 24, 36);
        return red > 3;
    };
    // The sound is muted in the first game, that game is left, and a second one is started without
    // touching the button. Only the last tap, in the second game, unmutes.
    Play(std::string(kPastIntro) + kPlayTap + ShotLine("before.png") + "tap 304 16\nwait 200\n" +
         ShotLine("muted.png") + "tap 260 15\nwait 300\n" + kPlayTap + ShotLine("again.png") +
         "tap 304 16\nwait 200\n" + ShotLine("unmuted.png") + "quit\n");
    EXPECT_FALSE(crossed(*Shot("before.png")));
    EXPECT_TRUE(crossed(*Shot("muted.png")));
    EXPECT_TRUE(crossed(*Shot("again.png"))) << "a new game starts muted";
    EXPECT_FALSE(crossed(*Shot("unmuted.png")));
    EXPECT_TRUE(Has(Settings(), "\"MUSIC_ONOFF\"=dword:00000001")) << "muting is not stored";
}

TEST_F(GameControlsTest, ATournamentGameLogsACheckPointAfterEveryTenthEvent) {
    // 0x2a is 42, so the current tournament is the one whose key ends in 42. Without that match
    // the game would not be played for it.
    Import(
        "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"=dword:0000002a\n\n"
        "[Software\\qorvel\\Frothex\\Tournaments\\42]\n\"TOURNAMENT_PLAYER\"=\"Ann\"\n"
        "\"TOURNAMENT_TITLE\"=\"Cup\"\n\"TOURNAMENT_START_DATE\"=dword:41000000\n"
        "\"TOURNAMENT_ID\"=dword:0000002a\n\"TOURNAMENT_SEED\"=dword:00000007\n"
        "\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n");
    // Eleven taps are one more than a check point needs, so the log shows that it comes after the
    // tenth and not simply at the end.
    std::string taps;
    for (int i = 0; i < 11; ++i)
        taps += "tap 143 211\nwait 40\n";  // the deck
    Play(std::string(kPastIntro) + kPlayTap + taps + "wait 245000\n" + "quit\n");
    const std::string s = Settings();
    // The value begins 13 characters after the find: 11 for the quoted name, one for the equals
    // sign and one for the opening quote. It runs to the next quote.
    const auto at = s.find("\"SCORE_LOG\"=\"");
    ASSERT_NE(at, std::string::npos) << s;
    const std::string log = s.substr(at + 13, s.find('"', at + 13) - at - 13);
    // The level start and its seed, ten deck taps, a check point, the eleventh tap, the end.
    std::vector<std::string> events;
    // Each event ends with a slash, so an event is the text between two of them, and anything
    // after the last slash would not be counted.
    for (std::size_t from = 0, slash; (slash = log.find('/', from)) != std::string::npos;
         from = slash + 1)
        events.push_back(log.substr(from, slash - from));
    // 2 for the start, 10 taps, 1 check point, 1 more tap and 1 for the end make 15. This one has
    // to stop the test, as the lines below index the events by position.
    ASSERT_EQ(events.size(), 15u) << log;
    EXPECT_EQ(events[0].substr(0, 2), "A1");
    EXPECT_EQ(events[1].substr(0, 2), "A6");
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(events[static_cast<std::size_t>(i)], "0") << log;
    EXPECT_EQ(events[12].substr(0, 2), "A2") << log;
    EXPECT_EQ(events[13], "0");
    EXPECT_EQ(events[14].substr(0, 2), "A5");
}

// A seed near the top of the numbers and a start near the bottom: the deal seed and the log's
// times wrap, the game plays and its result is recorded.
TEST_F(GameControlsTest, ATournamentAtTheEdgesOfTheNumbersPlaysAndRecords) {
    // Both values sit at the limits of a signed 32-bit number: the seed 0x7fffffff is the largest,
    // and the start date 0x80000000 is the smallest when read as signed.
    Import(
        "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"=dword:0000002a\n\n"
        "[Software\\qorvel\\Frothex\\Tournaments\\42]\n\"TOURNAMENT_PLAYER\"=\"Ann\"\n"
        "\"TOURNAMENT_TITLE\"=\"Cup\"\n\"TOURNAMENT_START_DATE\"=dword:80000000\n"
        "\"TOURNAMENT_ID\"=dword:0000002a\n\"TOURNAMENT_SEED\"=dword:7fffffff\n"
        "\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n");
    const ProgramResult r =
        Play(std::string(kPastIntro) + kPlayTap + "tap 143 211\nwait 245000\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string s = Settings();
    const std::uint32_t levelStart = 1100000007u;  // the level is dealt 7 s into the run
    char seed[16];
    // The remainder of 1100000007 by 16000 is 7, and 7 + 0x7fffffff gives 80000006 in unsigned
    // arithmetic, where a signed sum would overflow. The slashes on both sides make the whole
    // event match and not just part of one.
    std::snprintf(seed, sizeof seed, "/A6%X/", levelStart % 16000 + 0x7fffffffu);
    char start[16];
    // Unsigned subtraction wraps here: 0x4190AB07 - 0x80000000 gives C190AB07, so the log has to
    // begin with A1C190AB07. The opening quote in the pattern ties it to the first event.
    std::snprintf(start, sizeof start, "\"A1%X/", levelStart - 0x80000000u);
    EXPECT_TRUE(Has(s, std::string("\"SCORE_LOG\"=") + start)) << s;
    EXPECT_TRUE(Has(s, seed)) << seed << "\n" << s;
    EXPECT_TRUE(Has(s, "[Software\\qorvel\\Frothex\\Tournaments\\42\\0]")) << s;
}

}  // namespace
