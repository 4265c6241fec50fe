/*
 * Prints the error first, since the modal box blocks until the user dismisses it.
 */
#include "platform/os/MessageBox.h"

#include <SDL.h>

#include <cstdio>

void CMessageBox::ShowError(WindowHandle owner, const char* utf8Text, bool headless) {
    std::fprintf(stderr, "frothex: %s\n", utf8Text);
    if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", utf8Text, owner);
}
