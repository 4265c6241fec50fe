#pragma once
// A modal error box over the window, and the same text on standard error. Without a screen
// (headless runs) only standard error gets it.

#include "platform/os/Window.h"

class CMessageBox {
public:
    static void ShowError(WindowHandle owner, const char* utf8Text, bool headless);
};
