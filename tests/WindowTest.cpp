// The window's side of typing and of its size: which messages the keyboard gives, and the scale
// that fits the desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gapi/GapiDisplay.h"
#include "platform/os/Script.h"
#include "platform/os/ScriptRunner.h"
#include "platform/os/Window.h"

namespace {

// The screen is 320 by 240 at scale 1. The result is the largest scale, up to the wanted one,
// whose picture plus frame fits the usable area, but at least 1.
TEST(Window, AScaleIsLoweredUntilTheScreenAndItsFrameFit) {
    struct Case {
        const char* name;
        int wanted, usableWidth, usableHeight, frameWidth, frameHeight, scale;
    };
    // In the title bar case 4 * 240 = 960 rows would fit in 980, but with 30 more for the frame
    // they do not, so 3 is left. In the width case 1000 / 320 allows only 3.
    const Case cases[] = {
        {"fits as it is", 3, 1920, 1053, 0, 0, 3},
        {"nine on a full HD desktop with a panel", 9, 1920, 1053, 0, 0, 4},
        {"five on a full HD desktop", 5, 1920, 1080, 0, 0, 4},
        {"the title bar takes the last row of scale", 4, 1920, 980, 2, 30, 3},
        {"exactly fills the area", 4, 1280, 960, 0, 0, 4},
        {"the width decides", 4, 1000, 2000, 0, 0, 3},
        {"never below one", 3, 200, 100, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            CWindow::FitScale(c.wanted, c.usableWidth, c.usableHeight, c.frameWidth, c.frameHeight),
            c.scale);
    }
}

// A script types on the window; the messages it gives, in order.
class WindowTypingTest : public testing::Test {
protected:
    // The window has to exist first, since the display is opened on its handle.
    void SetUp() override {
        ASSERT_TRUE(window_.Create("Frothex test", 1, false));
        ASSERT_EQ(display_.OpenDisplay(window_.Handle(), 0x1000), S_OK);
    }
    void TearDown() override { display_.CloseDisplay(); }

    // Key downs as "down N" (with the edit key's name), typed characters as their code point.
    std::vector<std::string> Play(const std::string& text) {
        // Plays the script through a runner and collects messages until the window is told to
        // close.
        CScript script;
        std::string error;
        EXPECT_TRUE(script.Parse(text, "typing", error)) << error;
        CScriptRunner runner(script.Commands(), false);
        runner.Start(display_, [] { return false; });
        std::vector<std::string> seen;
        // Keeps a script whose close message never comes from hanging the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (bool closed = false; !closed && std::chrono::steady_clock::now() < until;) {
            window_.WaitForMessage(20);
            WindowMessage m;
            // A close does not break off this loop, so messages already queued behind it are still
            // collected.
            while (window_.PollMessage(m)) {
                if (m.type == WindowMessageType::kClose) closed = true;
                if (m.type == WindowMessageType::kText) seen.push_back(std::to_string(m.key));
                if (m.type != WindowMessageType::kKeyDown) continue;
                // Indexed by the value of editKey, so the order must match that enum; the empty
                // name is for ordinary keys.
                const char* names[] = {"", " backspace", " enter", " escape"};
                seen.push_back("down " + std::to_string(m.key) +
                               names[static_cast<int>(m.editKey)]);
            }
        }
        runner.Stop();
        return seen;
    }

    // Members are destroyed in reverse order, so the display goes before the window it draws on.
    CWindow window_;
    CGapiDisplay display_;
};

TEST_F(WindowTypingTest, TextComesOnlyWhileTextInputIsOnAndEditKeysAreNamed) {
    const std::string script =
        "text ab\nkey BackSpace\nkey Return\nkey Keypad Enter\nkey Escape\n"
        "key a\n";
    // The keypad's Enter has its own key code, SDL's 1 << 30 plus scancode 88, yet it counts as
    // the same edit key as Return.
    const std::vector<std::string> keys = {"down 8 backspace", "down 13 enter",
                                           "down 1073741912 enter", "down 27 escape", "down 97"};
    EXPECT_EQ(Play(script), keys) << "text input starts off";

    window_.SetTextInput(true);
    // The text line comes first in the script, so its characters precede the keys. The last line,
    // key a, adds only a key down and no character.
    std::vector<std::string> typed = {"97", "98"};
    typed.insert(typed.end(), keys.begin(), keys.end());
    EXPECT_EQ(Play(script), typed);
    // Seven bytes make four messages: c3 a9 is 233 and e2 82 ac is 8364.
    EXPECT_EQ(Play("text \xc3\xa9 #\xe2\x82\xac\n"),
              (std::vector<std::string>{"233", "32", "35", "8364"}))
        << "UTF-8 decoded, one message a character, the comment sign typed too";

    window_.SetTextInput(false);
    EXPECT_EQ(Play("text ab\n"), std::vector<std::string>{});
}

}  // namespace
