#pragma once
// The hardware keys. While input is open, key presses reach the window; the key list tells which
// keyboard keys stand for the handheld's buttons (arrows, A, B, C and Start).

#include <atomic>

#include "platform/gapi/GapiTypes.h"

class CGapiInput {
public:
    HRESULT OpenInput();
    HRESULT CloseInput();
    HRESULT GetKeyList(GDKEYLIST& keys) const;
    bool IsOpen() const { return open_; }

private:
    std::atomic<bool> open_{false};
};
