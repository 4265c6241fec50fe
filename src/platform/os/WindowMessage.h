#pragma once
// What the window thread hands to the application frame: SDL's events translated into the
// messages of the frame's window procedure, and the private messages other threads post.

#include <cstdint>

enum class WindowMessageType {
    kNone,
    kActivate,    // the window came back to the foreground (focus gained or restored)
    kDeactivate,  // the window lost the focus or was minimised
    kKeyDown,
    kKeyUp,
    kClose,  // the close command: the window's close button or the session asking
    kStylusMove,
    kStylusDown,
    kStylusUp,
    kDoubleTap,
    kSuspend,  // private: the primary thread asks the window to suspend the program
    kQuit,
    kPresent,    // a frame was flipped, or the window needs drawing again
    kRaise,      // another copy of the program asked this one to come to the front
    kWake,       // only wakes the message loop
    kText,       // a character typed while text input is on; key holds its code point
    kTextInput,  // private: x 1 turns the window's text input on, 0 off
};

// The keys that edit a text field or move between fields, told apart from the others by the
// window; kBackTab is Tab with Shift.
enum class EditKey { kNone, kBackspace, kEnter, kEscape, kTab, kBackTab };

struct WindowMessage {
    WindowMessageType type = WindowMessageType::kNone;
    int x = 0;  // window pixels for stylus messages
    int y = 0;
    std::uint32_t key = 0;             // key code for key messages
    bool repeat = false;               // an auto-repeated key down
    EditKey editKey = EditKey::kNone;  // for key messages
};
