/*
 * Keeps an open flag and fills the key list with fixed SDL key codes, whether or not input is open
 * at the time.
 */
#include "platform/gapi/GapiInput.h"

#include <SDL.h>

HRESULT CGapiInput::OpenInput() {
    open_ = true;
    return S_OK;
}

HRESULT CGapiInput::CloseInput() {
    open_ = false;
    return S_OK;
}

HRESULT CGapiInput::GetKeyList(GDKEYLIST& keys) const {
    keys.up = SDLK_UP;
    keys.down = SDLK_DOWN;
    keys.left = SDLK_LEFT;
    keys.right = SDLK_RIGHT;
    keys.a = SDLK_a;
    keys.b = SDLK_b;
    keys.c = SDLK_c;
    keys.start = SDLK_RETURN;
    return S_OK;
}
