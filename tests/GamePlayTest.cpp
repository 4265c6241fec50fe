// A whole game played through the real binary: the test deals the same cards on the game's own
// table model, plays real combinations and the deck, lets the time run out, types a name on the
// on-screen keyboard, and reads the result back from the settings store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "FileText.h"
#include "Program.h"
#include "ScriptedGame.h"
#include "StoreLock.h"
#include "TablePlayer.h"
#include "TempDir.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"

namespace {

const std::string kGame = FROTHEX_BINARY;
constexpr std::int64_t kEpoch = 1100000000;
// The intro ends after 6.9 s; Play is tapped at 7.2 s and the level is dealt in that second.
constexpr std::uint32_t kFirstSeed = static_cast<std::uint32_t>(kEpoch + 7);

class GamePlayTest : public testing::Test {
protected:
    ProgramResult Run(const std::string& script, std::int64_t epoch) {
        const std::string path = dir_.Path() + "/game.txt";
        std::ofstream(path) << script;
        return RunProgram(kGame,
                          {"--headless", "--data-dir", dir_.Path(), "--script", path, "--fast",
                           "--epoch", std::to_string(epoch)},
                          600);
    }
    std::string Settings() {
        return RunProgram(kGame, {"--data-dir", dir_.Path(), "--export-registry", "-"}).output;
    }
    // The settings of a copy of the main file alone, as a player's backup of it would be.
    std::string SettingsOfTheMainFileAlone() {
        TempDir copy;
        std::filesystem::copy_file(dir_.Path() + "/registry.sqlite3",
                                   copy.Path() + "/registry.sqlite3");
        return RunProgram(kGame, {"--data-dir", copy.Path(), "--export-registry", "-"}).output;
    }
    std::unique_ptr<CGapiSurface> Shot(const char* name) {
        auto shot = LoadShot(dir_.Path() + "/" + name);
        EXPECT_EQ(shot->GetWidth(), 320) << name;
        return shot;
    }
    std::string ShotLine(const char* name) { return "shot " + dir_.Path() + "/" + name + "\n"; }
    TempDir dir_;
};

std::string Dword(int v) {
    char text[32];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(v));
    return text;
}

// Keys of the on-screen keyboard at origin (92, 113): the centre of a key by row and index.
std::string Key(int row, int index) {
    const int offsets[] = {0, 30, 40, 50};
    return "tap " + std::to_string(86 + offsets[row] + 14 * index + 6) + " " +
           std::to_string(113 + 14 * row) + "\nwait 150\n";
}
const std::string kBackspace = "tap 277 113\nwait 150\n";
const std::string kShiftKey = "tap 100 141\nwait 150\n";

TEST_F(GamePlayTest, AGameOfRealCombinationsEndsInTheTableUnderTheTypedName) {
    CTablePlayer player(kFirstSeed);
    const PlayedLevel level = player.Play(1, 4, 3);
    ASSERT_GE(level.combinations, 1) << "the deal offers no combination to play";
    ASSERT_FALSE(level.cleared);

    std::string name;  // "Player" goes, "Joex" is typed with Shift for the capital, BS takes the x
    for (int i = 0; i < 6; ++i)
        name += kBackspace;
    name += kShiftKey + Key(2, 6) + Key(1, 8) + Key(1, 2) + Key(3, 1) + kBackspace;
    const std::string script = kPastIntro + "tap 160 60\nwait 1590\n" + level.script +
                               "wait 100\n" + ShotLine("played.png") + "wait 245000\n" +
                               ShotLine("entry.png") + name + ShotLine("typed.png") +
                               "tap 160 183\nwait 500\n" + ShotLine("table.png");
    const ProgramResult r = Run(script, kEpoch);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/registry.sqlite3-wal"))
        << "the journal is written back into the main file at exit";

    const std::string row =
        "[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n\"PLAYER_NAME\"=\"Joe\"";
    EXPECT_NE(SettingsOfTheMainFileAlone().find(row), std::string::npos);
    const std::string s = Settings();
    EXPECT_NE(s.find(row), std::string::npos) << s;
    EXPECT_NE(s.find("\"SCORE\"=" + Dword(level.points)), std::string::npos)
        << "expected " << level.points << " for " << level.combinations << " combinations\n"
        << s;
    EXPECT_NE(s.find("\"TOURNAMENT_PLAYER\"=\"Joe\""), std::string::npos) << s;
    auto table = Shot("table.png");
    EXPECT_EQ(table->GetPixel(6, 25), RGB(140, 88, 46))
        << "the hall of fame follows the name entry";
}

// A game killed while its "Game Over!" banner shows has its result in the table: the script
// holds the program one second into the banner (its last shot goes into a pipe that nobody
// reads), and the program is killed there.
TEST_F(GamePlayTest, AGameKilledWhileGameOverShowsKeepsItsResult) {
    CTablePlayer player(kFirstSeed);
    const PlayedLevel level = player.Play(1, 4, 3);
    ASSERT_GE(level.combinations, 1) << "the deal offers no combination to play";
    ASSERT_FALSE(level.cleared);
    const std::string held = dir_.Path() + "/held.png";
    ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);

    std::string script = kPastIntro + "tap 160 60\nwait 1590\n" + level.script;
    std::int64_t ms = 0;
    for (std::size_t at = script.find("wait "); at != std::string::npos;
         at = script.find("wait ", at + 5))
        ms += std::atoll(script.c_str() + at + 5);
    // The level's time runs out 240 s after its banner, about 248.8 s in.
    script += "wait " + std::to_string(249800 - ms) + "\n" + ShotLine("over.png") + "shot " + held +
              "\nwait 10000\n";
    const std::string path = dir_.Path() + "/game.txt";
    std::ofstream(path) << script;
    {
        CRunningProgram game(kGame, {"--headless", "--data-dir", dir_.Path(), "--script", path,
                                     "--fast", "--epoch", std::to_string(kEpoch)});
        std::unique_ptr<CGapiSurface> over;
        for (int i = 0; i < 6000 && game.IsRunning(); ++i) {
            over = LoadShot(dir_.Path() + "/over.png");
            if (over->GetWidth() == 320) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(game.IsRunning()) << "held in the banner";
        ASSERT_EQ(over->GetWidth(), 320);
        // The banner's panel: its snowy top edge and its dark wood, over the green felt.
        EXPECT_EQ(over->GetPixel(160, 78), RGB(255, 250, 232)) << "the kill falls in the banner";
        EXPECT_EQ(over->GetPixel(100, 100), RGB(34, 20, 10)) << "the kill falls in the banner";
    }  // killed here

    const std::string row =
        "[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n\"PLAYER_NAME\"=\"Player\"";
    EXPECT_NE(SettingsOfTheMainFileAlone().find(row), std::string::npos)
        << "a result is in the main file as soon as it is saved";
    const std::string s = Settings();
    EXPECT_NE(s.find(row), std::string::npos) << s;
    EXPECT_NE(s.find("\"SCORE\"=" + Dword(level.points)), std::string::npos) << s;
}

// The same name entry typed on the physical keyboard: the keys' characters and the Latin-1
// letters go in, other characters and those beyond the fifteenth go nowhere, Escape does
// nothing here and Enter is OK.
TEST_F(GamePlayTest, ANameTypedOnTheKeyboardAndEnterReachTheHallOfFame) {
    CTablePlayer player(kFirstSeed);
    const PlayedLevel level = player.Play(1, 1, 3);
    ASSERT_EQ(level.combinations, 1) << "the deal offers no combination to play";

    std::string typing;
    for (int i = 0; i < 6; ++i)
        typing += "key BackSpace\n";  // "Player" goes
    typing += "text Ann \xc3\xa9|~#1\nkey BackSpace\ntext 2345678901234567\nwait 300\n";
    const std::string script = kPastIntro + "tap 160 60\nwait 1590\n" + level.script +
                               "text Q\nwait 245000\n" + typing + ShotLine("typed.png") +
                               "key Escape\nwait 300\n" + ShotLine("escaped.png") +
                               "key Return\nwait 500\n" + ShotLine("table.png");
    const ProgramResult r = Run(script, kEpoch);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const std::string s = Settings();
    const std::string name = "Ann \xc3\xa9#234567890";
    EXPECT_NE(s.find("[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n"
                     "\"PLAYER_NAME\"=\"" +
                     name + "\""),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\"TOURNAMENT_PLAYER\"=\"" + name + "\""), std::string::npos) << s;
    EXPECT_EQ(ReadText(*Shot("typed.png"), Rect{85, 79, 244, 99}, 0, kSmallFontId).ToUtf8(), name)
        << "the field shows what it holds";
    const COLORREF panel = RGB(66, 0, 148);
    EXPECT_EQ(Shot("typed.png")->GetPixel(150, 47), panel);
    EXPECT_EQ(Shot("escaped.png")->GetPixel(150, 47), panel) << "the name entry has no Cancel";
    EXPECT_EQ(Shot("table.png")->GetPixel(6, 25), RGB(140, 88, 46)) << "the hall of fame";
}

// Another program holds the store from the game's last tap on (the result and the name wait),
// or from the name entry on (the name waits): the game goes on at once, the hall of fame shows
// the name given and tells of no loss, and everything goes into the file when the lock goes,
// before the game ends.
class StoreHeldTest : public GamePlayTest {
protected:
    void PlayWhileTheStoreIsHeld(bool fromTheLastTap) {
        CTablePlayer player(kFirstSeed);
        const PlayedLevel level = player.Play(1, 1, 3);
        ASSERT_EQ(level.combinations, 1) << "the deal offers no combination to play";
        // Shots into pipes hold the game: where the lock is to be taken until it is, and in the
        // hall of fame until the lock has gone.
        const std::string arrived = dir_.Path() + "/arrived.png",
                          locked = dir_.Path() + "/locked.png", shown = dir_.Path() + "/shown.png";
        for (const std::string& pipe : {arrived, locked, shown})
            ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        const std::string hold = "shot " + arrived + "\nshot " + locked + "\n";
        std::string erase;  // the name field's "Player"
        for (int i = 0; i < 6; ++i)
            erase += "key BackSpace\n";
        const std::string script = kPastIntro + "tap 160 60\nwait 1590\n" + level.script +
                                   (fromTheLastTap ? hold : "") + "wait 245000\n" +
                                   (fromTheLastTap ? "" : hold) + erase +
                                   "text Zed\nkey Return\nwait 500\n" + ShotLine("table.png") +
                                   "shot " + shown + "\nwait 500\n";
        const std::string path = dir_.Path() + "/game.txt";
        std::ofstream(path) << script;
        CRunningProgram game(kGame, {"--headless", "--data-dir", dir_.Path(), "--script", path,
                                     "--fast", "--epoch", std::to_string(kEpoch)});
        ASSERT_FALSE(ReadFileText(arrived).empty());
        int release = -1;
        const pid_t holder =
            HoldStoreLock(dir_.Path() + "/registry.sqlite3", kWriteLock, 600000, &release);
        ASSERT_GT(holder, 0);
        ReadFileText(locked);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ReadFileText(shown).empty());
        // A frame that waited for the lock would come after the store's wait of 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
            << "the frames waited for the store";
        close(release);
        waitpid(holder, nullptr, 0);
        const ProgramResult r = game.Finish();
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("could not be saved"), std::string::npos) << r.output;
        auto table = Shot("table.png");
        EXPECT_NE(table->GetPixel(8, 221), RGB(120, 16, 20)) << "the bottom line tells of a loss";
        // Shown while the file did not have it yet: the first row is the player's.
        const Rect firstRow{30, 107, 220 - MainFontWidth(CStr("10000000")), 125};
        EXPECT_EQ(ReadText(*table, firstRow).ToUtf8(), "Zed");
        const std::string s = SettingsOfTheMainFileAlone();
        EXPECT_NE(s.find("[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n"
                         "\"PLAYER_NAME\"=\"Zed\""),
                  std::string::npos)
            << s;
    }
};

TEST_F(StoreHeldTest, FromTheLastTapTheResultAndTheNameWaitAndTheFramesGoOn) {
    PlayWhileTheStoreIsHeld(true);
}

TEST_F(StoreHeldTest, FromTheNameEntryTheNameWaitsAndTheFramesGoOn) {
    PlayWhileTheStoreIsHeld(false);
}

TEST_F(GamePlayTest, ANameTypedAndTheWindowClosedWithoutOkIsKept) {
    CTablePlayer player(kFirstSeed);
    const PlayedLevel level = player.Play(1, 1, 3);
    ASSERT_EQ(level.combinations, 1) << "the deal offers no combination to play";
    std::string typing;
    for (int i = 0; i < 6; ++i)
        typing += "key BackSpace\n";
    const ProgramResult r = Run(kPastIntro + "tap 160 60\nwait 1590\n" + level.script +
                                    "wait 245000\n" + typing + "text Zed\nwait 300\nquit\n",
                                kEpoch);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string s = Settings();
    EXPECT_NE(s.find("[Software\\qorvel\\Frothex\\Tournaments\\0\\0]\n"
                     "\"PLAYER_NAME\"=\"Zed\""),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\"TOURNAMENT_PLAYER\"=\"Zed\""), std::string::npos) << s;
}

// Paused while the last combination's cards burst or fly off, the felt shows "Paused" alone, as
// it does before any card was taken: the pieces and the copies hide with the cards, and go on
// after the resume.
class PauseTest : public GamePlayTest {
protected:
    void PauseWhileTheCardsLeave(const char* cardWay) {
        const std::string settings = dir_.Path() + "/way.reg";
        std::ofstream(settings) << "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n" << cardWay;
        const ProgramResult imported =
            RunProgram(kGame, {"--data-dir", dir_.Path(), "--import-registry", settings});
        ASSERT_EQ(imported.exitCode, 0) << imported.output;
        CTablePlayer player(kFirstSeed);
        const PlayedLevel level = player.Play(1, 1, 3);
        ASSERT_EQ(level.combinations, 1) << "the deal offers no combination to play";
        const std::string pause = "tap 283 18\nwait 100\n";
        const ProgramResult r =
            Run(kPastIntro + "tap 160 60\nwait 1590\n" + pause + ShotLine("calm.png") + pause +
                    level.script + "wait 200\n" + ShotLine("leaving.png") + pause +
                    ShotLine("paused.png") + pause + ShotLine("resumed.png"),
                kEpoch);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto calm = Shot("calm.png"), leaving = Shot("leaving.png"), paused = Shot("paused.png"),
             resumed = Shot("resumed.png");
        // The felt below the cheering figures, above the deck's rail.
        auto differences = [](const CGapiSurface& a, const CGapiSurface& b) {
            int n = 0;
            for (int y = 60; y < 178; ++y)
                for (int x = 4; x < 316; ++x)
                    if (a.GetPixel(x, y) != b.GetPixel(x, y)) ++n;
            return n;
        };
        EXPECT_EQ(differences(*calm, *paused), 0) << "pieces of the combination show over Paused";
        EXPECT_GT(differences(*calm, *leaving), 0) << "the cards are on their way";
        EXPECT_GT(differences(*paused, *resumed), 0) << "the table and its pieces come back";
    }
};

TEST_F(PauseTest, BurstingCardsHideWithTheTable) {
    PauseWhileTheCardsLeave("\"BURST_CARDS\"=dword:00000001\n");
}

TEST_F(PauseTest, FlyingCardsHideWithTheTable) {
    PauseWhileTheCardsLeave("\"BURST_CARDS\"=dword:00000000\n\"FLYING_CARDS\"=dword:00000001\n");
}

TEST_F(GamePlayTest, AClearedFieldPaysTheBonusAndTheNextLevelHasLessTime) {
    // A deal that greedy play clears.
    std::int64_t epoch = kEpoch;
    PlayedLevel level;
    for (int k = 0; k < 3000 && !level.cleared; ++k) {
        epoch = kEpoch + 10 * k;
        CTablePlayer player(static_cast<std::uint32_t>(epoch + 7));
        level = player.Play(1, 40, 40);
    }
    ASSERT_TRUE(level.cleared) << "no deal found that greedy play clears";
    // Level 2 starts some 3 s after the last tap; its 200 s run out by 208 s, 240 s would not.
    // The time's bonus takes off 0.3 s after the last tap, the deck's 0.6 s after it.
    const std::string script = kPastIntro + "tap 160 60\nwait 1590\n" + level.script +
                               "wait 530\n" + ShotLine("leaving.png") + "wait 300\n" +
                               ShotLine("deck.png") + "wait 2170\n" + "wait 195000\n" +
                               ShotLine("before.png") + "wait 10000\n" + ShotLine("after.png") +
                               "tap 160 183\nwait 500\n";
    const ProgramResult r = Run(script, epoch);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const COLORREF panel = RGB(66, 0, 148);
    EXPECT_NE(Shot("before.png")->GetPixel(150, 60), panel) << "level 2 still runs at 198 s";
    EXPECT_EQ(Shot("after.png")->GetPixel(150, 60), panel) << "the name entry after 200 s";
    // The time left, then the cards left in the deck, are on their way to the score: each number
    // went with its label, so none was drawn over it, and both are back in the next level. A
    // number's box holds bright ink only while the number shows.
    auto ink = [](const CGapiSurface& shot, const Rect& box) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const COLORREF c = shot.GetPixel(x, y);
                if ((c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 150) ++n;
            }
        return n;
    };
    const Rect timerBox{27, 6, 72, 26}, deckBox{104, 183, 128, 198};
    EXPECT_EQ(ink(*Shot("leaving.png"), timerBox), 0)
        << "the timer's number stayed under its bonus";
    EXPECT_EQ(ink(*Shot("deck.png"), deckBox), 0) << "the deck's count stayed under its bonus";
    EXPECT_GT(ink(*Shot("before.png"), timerBox), 0) << "level 2 shows no time left";
    EXPECT_GT(ink(*Shot("before.png"), deckBox), 0) << "level 2 shows no deck count";

    // The score: the combinations, each with a QuickHand of at most 1000, and the bonus of 10000
    // for level 1, 1000 a card left in the deck and 10 a tenth of a second left (at most 2400).
    const std::string s = Settings();
    const auto at = s.find("\"SCORE\"=dword:");
    ASSERT_NE(at, std::string::npos) << s;
    const long score = std::stol(s.substr(at + 14, 8), nullptr, 16);
    const long least = level.points - 1000L * level.combinations + 10000 + 1000L * level.deckLeft;
    EXPECT_GE(score, least + 10) << "the time bonus";
    EXPECT_LE(score, level.points + 10000 + 1000L * level.deckLeft + 24000);
}

}  // namespace
