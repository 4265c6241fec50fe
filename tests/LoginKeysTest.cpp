// The login screen typed on the physical keyboard: the focused field takes the text, Escape is
// Cancel, and Enter is Synchronize..., which starts nothing while a field is empty and logs in
// with what was typed otherwise.
#include <gtest/gtest.h>

#include "GamePortStub.h"
#include "ScriptedGame.h"
#include "engine/Sprite.h"
#include "platform/gapi/GapiSurface.h"

namespace {

const std::string kToLogin = kPastIntro + "tap 160 128\nwait 300\ntap 105 221\nwait 300\n";

// A login field's text as drawn without the focus, from x left on.
bool ShowsField(const CGapiSurface& shot, int top, const char* text, int left = 91) {
    return ShowsText(shot, Rect{left, top + 1, 314, top + 20}, CStr(text), 92,
                     top + (21 - MainFontHeight()) / 2, kAnchorStart, kAnchorStart, 0);
}

bool ShowsLogin(const CGapiSurface& shot) {
    return ShowsText(shot, Rect{100, 2, 220, 30}, CStr("LOGIN"), 160, 9, kAnchorCentre,
                     kAnchorStart);
}

TEST(LoginKeys, TheKeyboardTypesIntoTheFocusedFieldAndEscapeCancels) {
    CScriptedGame game;
    const std::string focusUser = "tap 150 59\nwait 100\n",
                      focusPassword = "tap 150 96\nwait 100\n";
    const ProgramResult r = game.Play(
        std::string(kToLogin) + "text Anna\nkey BackSpace\n" + focusPassword +
        "text p#ss word|\nwait 100\n" + game.ShotLine("typed.png") + focusUser +
        game.ShotLine("password.png") + "key Escape\nwait 300\n" + game.ShotLine("cancelled.png") +
        "key Escape\nwait 300\n" + game.ShotLine("chooser.png") + "tap 105 221\nwait 300\n" +
        "text x\n" + focusPassword + "key Return\nwait 1500\n" + game.ShotLine("no-password.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // A field is read while the other one has the focus and the caret.
    auto typed = game.Shot("typed.png");
    EXPECT_TRUE(ShowsLogin(*typed));
    EXPECT_TRUE(ShowsField(*typed, 49, "Ann")) << "Backspace took the last a";
    EXPECT_TRUE(ShowsField(*game.Shot("password.png"), 86, "*********", 100))
        << "nine characters: the bar is on no key";
    auto chooserRow = [](const CGapiSurface& shot) {
        return ShowsText(shot, Rect{6, 31, 314, 46}, CStr("0. Local    till  ..."), 7, 32,
                         kAnchorStart, kAnchorStart);
    };
    EXPECT_FALSE(ShowsLogin(*game.Shot("cancelled.png")));
    EXPECT_TRUE(chooserRow(*game.Shot("cancelled.png"))) << "Escape is Cancel";
    EXPECT_TRUE(chooserRow(*game.Shot("chooser.png"))) << "without the login Escape does nothing";
    auto noPassword = game.Shot("no-password.png");
    EXPECT_TRUE(ShowsLogin(*noPassword)) << "Enter with an empty password starts nothing";
    EXPECT_TRUE(ShowsField(*noPassword, 49, "x")) << "a fresh login screen";
    EXPECT_EQ(game.Export().find("USER_ALIAS"), std::string::npos);
}

// Everything up to the wait reaches the screen in one frame. The second tap comes within the
// first one's flash and is thrown away, as taps then are; the typing around it is kept, in order.
TEST(LoginKeys, TypingInTheFrameOfATapIsKeptInItsOrder) {
    CScriptedGame game;
    const ProgramResult r = game.Play(
        std::string(kToLogin) + "tap 150 59\ntext abc\ntap 150 96\ntext de\nkey BackSpace\n" +
        "text f\nwait 100\ntap 150 96\nwait 100\n" + game.ShotLine("user.png") +
        "tap 150 59\nwait 100\n" + game.ShotLine("password.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsField(*game.Shot("user.png"), 49, "abcdf"));
    EXPECT_TRUE(ShowsField(*game.Shot("password.png"), 86, "")) << "the lost tap focused nothing";
}

// Tab and Shift+Tab give the other field the focus as a tap on it does; the typing right
// after a Tab, in the same frame or while the field lights up, goes into the field it focused.
TEST(LoginKeys, TabAndShiftTabMoveBetweenTheTwoFields) {
    CScriptedGame game;
    const ProgramResult r = game.Play(
        std::string(kToLogin) + "text An\nkey Tab\ntext pw\nkey Shift+Tab\nwait 10\ntext n\n" +
        "wait 100\n" +
        "key Tab\nwait 100\nkey Tab\nwait 100\nkey Shift+Tab\nwait 100\ntext d\nwait 100\n" +
        game.ShotLine("user.png") + "key Tab\nwait 100\n" + game.ShotLine("password.png"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(ShowsField(*game.Shot("user.png"), 49, "Ann"));
    EXPECT_TRUE(ShowsField(*game.Shot("password.png"), 86, "***"));
}

TEST(LoginKeys, EnterLogsInWithTheTypedNameAndPassword) {
    CGamePortStub server([](const FormFields&) { return StubReply{200, "no state in here"}; });
    CScriptedGame game;
    const ProgramResult r =
        game.Play(std::string(kToLogin) + "text Ann Lee\ntap 150 96\nwait 100\n" +
                      "text p#ss word&=\nkey Return\nwait 500\n" + game.ShotLine("syncing.png") +
                      "wait 6000\n" + game.ShotLine("after.png"),
                  {"--server", server.Address()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<FormFields> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << "the reply is no answer: the round ends there";
    EXPECT_EQ(requests[0].at("login"), "Ann Lee");
    EXPECT_EQ(requests[0].at("pass"), "p#ss word&=");
    EXPECT_EQ(requests[0].at("cmd"), "getTourList");
    EXPECT_EQ(game.Shot("syncing.png")->GetPixel(20, 80), RGB(250, 190, 80))
        << "the status box's border";
    EXPECT_FALSE(ShowsLogin(*game.Shot("after.png"))) << "back to the chooser";
}

}  // namespace
