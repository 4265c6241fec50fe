// What the main menu tells the player on its first showing about the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScriptedGame.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"

namespace {

// The background colour of the notice box. The test finds the box by looking for this colour at
// fixed pixels, so a change of the box's colour must be made here too.
constexpr COLORREF kNoticeFill = RGB(120, 16, 20);

TEST(MenuNotice, ADamagedSettingsFileIsToldOnTheMenuUntilTheFirstTap) {
    CScriptedGame game;
    // Written before the game is played, so the game finds an unreadable database at start-up.
    std::ofstream(game.Dir() + "/registry.sqlite3") << "not a database";
    const ProgramResult run =
        game.Play(kPastIntro + game.ShotLine("menu.png") + "tap 20 200\nwait 100\n" +
                  game.ShotLine("tapped.png") + "tap 160 94\nwait 500\ntap 28 17\nwait 500\n" +
                  game.ShotLine("again.png"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string keptAs = game.Dir() + "/registry.sqlite3.damaged";
    ASSERT_TRUE(std::filesystem::exists(keptAs));
    EXPECT_NE(run.output.find("it is kept as " + keptAs), std::string::npos) << run.output;

    const auto menu = game.Shot("menu.png");
    const auto tapped = game.Shot("tapped.png");
    // Asserted first because the inequalities further down could also hold on a picture that is no
    // full frame.
    ASSERT_EQ(tapped->GetWidth(), 320);
    // Three lines in a box at the bottom: the sentence, and the path on a line of its own.
    const int top = 238 - 3 * 12 - 2;
    // With top at 238 - 36 - 2 = 200 this reads row 203, inside the box, and the next check reads
    // row 197, just above it.
    EXPECT_EQ(menu->GetPixel(8, top + 3), kNoticeFill) << "the notice on the menu";
    EXPECT_NE(menu->GetPixel(8, top - 3), kNoticeFill) << "one notice, no more";
    const CStr lines[] = {CStr("Settings were damaged and have been reset; the old"),
                          CStr("file is kept as"), CStr::FromUtf8(keptAs)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The lines are centred on rows 207, 219 and 231. Each is looked for from 5 rows above to
        // 6 below, so the areas do not overlap.
        const int y = top + 7 + 12 * i;
        EXPECT_TRUE(ShowsText(*menu, Rect{8, y - 5, 312, y + 6}, lines[i], 160, y, kAnchorCentre,
                              kAnchorCentre, -1, kSmallFontId));
    }
    EXPECT_NE(tapped->GetPixel(8, top + 3), kNoticeFill) << "gone at the first tap";
    const auto again = game.Shot("again.png");
    ASSERT_EQ(again->GetWidth(), 320);
    // Compared with the earlier shot of the menu, so no colour of the menu has to be known here.
    EXPECT_EQ(again->GetPixel(120, 60), tapped->GetPixel(120, 60)) << "back on the menu";
    EXPECT_NE(again->GetPixel(8, top + 3), kNoticeFill) << "the menu's next showing has none";
}

}  // namespace
