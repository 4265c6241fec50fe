// Names as people write them in the real game: the hall of fame draws them letter for letter
// (read back from its shot with the font), and the settings keep them through an export and an
// import.
#include <gtest/gtest.h>

#include <memory>

#include "ScriptedGame.h"
#include "platform/gapi/GapiSurface.h"

namespace {

// UTF-8, as the registry's text form holds them.
const char* const kNames[] = {
    "Zo\xC3\xAB",
    "J\xC3\xBCrgen",
    "S\xC3\xB8ren",
    "Stra\xC3\x9F"
    "e",
    "\xC3\x86sa Br\xC3\xA5ten",
    "DJ~Mike|`x`",
};
// The main font draws I and l alike, so the texts read back hold no l.
const char* const kTitle = "Zo\xC3\xAB's Cup - 2 | \xC2\xBD ~";

std::string NamesTable() {
    std::string reg =
        "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n"
        "\"CURRENT_TORNAMENT_ID\"=dword:00000002\n\n" +
        TournamentKey(2, kTitle, 1099000000, 1101000000, "Zo\xC3\xAB");
    for (int i = 0; i < 6; ++i)
        reg += ScoreRowKey(2, i, kNames[i], 9000 - 1000 * i, 864000);
    return reg;
}

TEST(Names, TheHallOfFameShowsThemLetterForLetter) {
    CScriptedGame game;
    game.Import(NamesTable());
    game.Play(kPastIntro + "tap 160 77\nwait 200\n" + game.ShotLine("names.png"));
    const auto shot = game.Shot("names.png");
    ASSERT_EQ(shot->GetWidth(), 320);
    const int scoreLeft = 220 - MainFontWidth(CStr("10000000"));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kNames[i]);
        // The first row is the player's own, highlighted; its letters are the same.
        const Rect row{30, 107 + 18 * i, scoreLeft, 107 + 18 * (i + 1)};
        EXPECT_EQ(ReadText(*shot, row).ToUtf8(), kNames[i]);
    }
    const std::string heading = ReadText(*shot, Rect{0, 86, 320, 104}).ToUtf8();
    EXPECT_NE(heading.find(std::string("  ") + kTitle + "  "), std::string::npos) << heading;
}

TEST(Names, AnExportAndAnImportKeepThemAsTheyAre) {
    CScriptedGame first;
    first.Import(NamesTable());
    const std::string exported = first.Export();
    for (const char* name : kNames)
        EXPECT_NE(exported.find(std::string("\"PLAYER_NAME\"=\"") + name + "\""), std::string::npos)
            << name << "\n"
            << exported;
    EXPECT_NE(exported.find(kTitle), std::string::npos);
    CScriptedGame second;
    second.Import(exported);
    EXPECT_EQ(second.Export(), exported);
}

}  // namespace
