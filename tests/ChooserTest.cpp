// The tournament chooser and its login screen as a player goes through them: the real binary,
// headless on the virtual clock, with its frames and its store read back.
#include <gtest/gtest.h>

#include <ctime>

#include "ScriptedGame.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"
#include "screens/Screen.h"

namespace {

const std::string kToChooser = kPastIntro + "tap 160 128\nwait 300\n";
constexpr int kStart = 1099000000;
constexpr int kEnd = 1101000000;

bool Green(COLORREF c) {
    return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40;
}

int RowY(int position) {
    return 30 + 19 * position;
}

// The row listed at a position reads its text on its box.
bool ShowsRow(const CGapiSurface& shot, int position, const CStr& text) {
    const int y = RowY(position);
    return ShowsText(shot, Rect{6, y + 1, 314, y + 16}, text, 7, y + 2, kAnchorStart, kAnchorStart);
}

bool ShowsFooter(const CGapiSurface& shot, const CStr& text) {
    return ShowsText(shot, Rect{6, 187, 314, 202}, text, 8, 188, kAnchorStart, kAnchorStart);
}

CStr CupRow(int index, int number) {
    return CStr(index) + CStr(". ") + CStr(100 + number) + CStr("  Cup ") + CStr(number) +
           CStr("  till  ") + FormatDateTime(kEnd);
}

std::string NineCups() {
    std::string reg = "REGEDIT4\n\n";
    for (int i = 1; i <= 9; ++i)
        reg += TournamentKey(100 + i, "Cup " + std::to_string(i), kStart, kEnd);
    return reg;
}

TEST(Chooser, TheLocalTournamentAloneIsOneGreenRow) {
    CScriptedGame game;
    const ProgramResult r = game.Play(std::string(kToChooser) + game.ShotLine("one.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto shot = game.Shot("one.png");
    EXPECT_TRUE(ShowsRow(*shot, 0, CStr("0. Local    till  ...")));
    EXPECT_TRUE(Green(shot->GetPixel(300, RowY(0) + 8)));
    EXPECT_EQ(shot->GetPixel(300, RowY(1) + 8), RGB(255, 255, 255)) << "no second row";
    EXPECT_TRUE(ShowsFooter(*shot, CStr("0    till  ...")));
}

TEST(Chooser, TenTournamentsScrollOneRowAtATimeAndTheChoiceIsKept) {
    CScriptedGame game;
    game.Import(NineCups());
    const std::string up = "tap 285 15\nwait 200\n", down = "tap 305 15\nwait 200\n";
    const ProgramResult r = game.Play(
        std::string(kToChooser) + game.ShotLine("top.png") + up + up + up +
        game.ShotLine("scrolled.png") + "tap 100 38\nwait 200\n" + game.ShotLine("chosen.png") +
        "tap 250 221\nwait 300\n" + game.ShotLine("hof.png") + "tap 25 65\nwait 300\n" +
        game.ShotLine("back.png") + down + down + down + game.ShotLine("home.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto top = game.Shot("top.png");
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(ShowsRow(*top, i, CupRow(i, i + 1))) << "row " << i;
    auto scrolled = game.Shot("scrolled.png");
    EXPECT_TRUE(ShowsRow(*scrolled, 0, CupRow(2, 3))) << "the third tap did nothing";
    EXPECT_TRUE(ShowsRow(*scrolled, 7, CStr("9. Local    till  ...")));
    EXPECT_TRUE(Green(scrolled->GetPixel(300, RowY(7) + 8))) << "the local one is current";

    auto chosen = game.Shot("chosen.png");
    EXPECT_TRUE(Green(chosen->GetPixel(300, RowY(0) + 8)));
    EXPECT_FALSE(Green(chosen->GetPixel(300, RowY(7) + 8)));
    EXPECT_TRUE(ShowsFooter(*chosen, CStr("103  Cup 3  till  ") + FormatDateTime(kEnd)));
    EXPECT_NE(game.Shot("hof.png")->GetPixel(300, RowY(0) + 8), chosen->GetPixel(300, 38));
    auto back = game.Shot("back.png");
    EXPECT_TRUE(ShowsRow(*back, 0, CupRow(2, 3))) << "Back keeps the scroll offset";
    EXPECT_TRUE(ShowsRow(*game.Shot("home.png"), 0, CupRow(0, 1)));
    const std::string stored = game.Export();
    EXPECT_NE(stored.find("\"CURRENT_TORNAMENT_ID\"=dword:00000067"), std::string::npos) << stored;

    ASSERT_EQ(game.Play(std::string(kToChooser) + game.ShotLine("restart.png")).exitCode, 0);
    auto restart = game.Shot("restart.png");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Green(restart->GetPixel(300, RowY(i) + 8)), i == 2) << "row " << i;
    EXPECT_TRUE(ShowsFooter(*restart, CStr("103  Cup 3  till  ") + FormatDateTime(kEnd)));
}

// A title as long as the server allows is cut with "..." so that the row and the footer keep
// the tournament's end in their box.
TEST(Chooser, ALongTitleIsCutSoTheEndDateStaysInTheBox) {
    const std::string title = "The Very Long Tournament Title For The Whole Bar Spring Season X";
    CScriptedGame game;
    game.Import(
        "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"=dword:00000002\n\n" +
        TournamentKey(2, title, kStart, kEnd));
    const ProgramResult r = game.Play(std::string(kToChooser) + game.ShotLine("long.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto shot = game.Shot("long.png");
    const CStr till = CStr("  till  ") + FormatDateTime(kEnd);
    int rowCut = -1, footerCut = -1;
    for (int n = 1; n < static_cast<int>(title.size()); ++n) {
        const CStr cut = CStr(title.substr(0, n).c_str()) + CStr("...");
        const CStr row = CStr("0. 2  ") + cut + till, footer = CStr("2  ") + cut + till;
        // The whole text, its end date last, lies inside the box.
        if (7 + MainFontWidth(row) < 314 && ShowsRow(*shot, 0, row)) rowCut = n;
        if (8 + MainFontWidth(footer) < 314 && ShowsFooter(*shot, footer)) footerCut = n;
    }
    EXPECT_GT(rowCut, 20) << "the row shows the title's beginning, cut, and the end date";
    EXPECT_GT(footerCut, 20) << "the footer too";
}

// The text of a login field without the focus, inside its frame from x left on (the password
// field lets the end of its label show through at its left edge).
bool ShowsField(const CGapiSurface& shot, int top, const char* text, int left = 91) {
    return ShowsText(shot, Rect{left, top + 1, 314, top + 20}, CStr(text), 92,
                     top + (21 - MainFontHeight()) / 2, kAnchorStart, kAnchorStart, 0);
}

// 22:04 on the local clock reads so, not as 22:4.
TEST(Chooser, MinutesAreWrittenWithTwoDigits) {
    std::tm end{};
    end.tm_year = 2026 - 1900;
    end.tm_mon = 11;
    end.tm_mday = 21;
    end.tm_hour = 22;
    end.tm_min = 4;
    end.tm_isdst = -1;
    const auto endSeconds = static_cast<int>(std::mktime(&end));
    CScriptedGame game;
    game.Import(
        "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"=dword:00000007\n\n" +
        TournamentKey(7, "Spring", kStart, endSeconds));
    const ProgramResult r = game.Play(kToChooser + game.ShotLine("chooser.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto shot = game.Shot("chooser.png");
    EXPECT_TRUE(ShowsRow(*shot, 0, CStr("0. 7  Spring  till  12/21/2026 22:04")));
    EXPECT_TRUE(ShowsFooter(*shot, CStr("7  Spring  till  12/21/2026 22:04")));
}

// Play in a tournament that is over, or has not started, by its stored dates: no game is dealt,
// a banner says why, and the chooser comes back.
TEST(Chooser, NoGameIsDealtOutsideTheTournamentsDates) {
    struct Case {
        int start;
        int end;
        const char* banner;
    };
    // The game's clock stands at 1100000000 and some seconds.
    const Case cases[] = {{kStart, 1099500000, "Tournament over!"},
                          {1100500000, kEnd, "Not started yet!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        CScriptedGame game;
        game.Import(
            "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n\"CURRENT_TORNAMENT_ID\"="
            "dword:00000007\n\n" +
            TournamentKey(7, "Cup", c.start, c.end));
        const ProgramResult r =
            game.Play(kToChooser + "tap 294 221\nwait 800\n" + game.ShotLine("banner.png") +
                      "wait 3000\n" + game.ShotLine("back.png"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto banner = game.Shot("banner.png");
        // The banner's panel is up in place of a deal (its words stand on wood, which the text
        // check cannot read).
        EXPECT_NE(banner->GetPixel(160, 100), banner->GetPixel(160, 150));
        EXPECT_TRUE(
            ShowsRow(*game.Shot("back.png"), 0, CStr("0. 7  Cup  till  ") + FormatDateTime(c.end)));
        EXPECT_FALSE(game.Export().find("Tournaments\\7\\0]") != std::string::npos)
            << "no result of a game never dealt";
    }
}

TEST(Chooser, TheLoginScreenTakesNameAndMaskedPasswordAndCancelReturns) {
    CScriptedGame game;
    const std::string focusUser = "tap 150 59\nwait 100\n",
                      focusPassword = "tap 150 96\nwait 100\n";
    const ProgramResult r = game.Play(
        std::string(kToChooser) + "tap 105 221\nwait 300\n" + game.ShotLine("login.png") +
        "tap 250 221\nwait 300\n" + TypeLines("ab", 97, 125) + focusPassword +
        game.ShotLine("before.png") + "tap 125 223\nwait 1500\n" + game.ShotLine("empty.png") +
        TypeLines("x1", 97, 125) + focusUser + game.ShotLine("typed.png") +
        "tap 37 223\nwait 300\n" + game.ShotLine("cancel.png") + "tap 25 221\nwait 300\n" +
        game.ShotLine("menu.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;

    auto login = game.Shot("login.png");
    EXPECT_TRUE(ShowsText(*login, Rect{100, 2, 220, 30}, CStr("LOGIN"), 160, 9, kAnchorCentre,
                          kAnchorStart));
    auto before = game.Shot("before.png"), empty = game.Shot("empty.png");
    EXPECT_TRUE(ShowsField(*before, 49, "ab")) << "Hof under the login screen took no tap";
    bool same = true;
    for (int y = 110; y < 165; ++y)  // where the status box would cover the keyboard
        for (int x = 15; x < 305; ++x)
            same = same && before->GetPixel(x, y) == empty->GetPixel(x, y);
    EXPECT_TRUE(same) << "an empty password starts nothing";
    auto typed = game.Shot("typed.png");
    EXPECT_TRUE(ShowsField(*typed, 86, "**", 100));
    EXPECT_TRUE(ShowsRow(*game.Shot("cancel.png"), 0, CStr("0. Local    till  ...")));
    EXPECT_NE(game.Shot("menu.png")->GetPixel(160, 150), RGB(255, 255, 255)) << "the menu";
    const std::string stored = game.Export();
    EXPECT_EQ(stored.find("USER_ALIAS"), std::string::npos) << stored;
}

}  // namespace
