#pragma once
// How the window opens: its scale and full screen, remembered between runs under the product
// key ("WINDOW_SCALE", "FULL_SCREEN"). The command line may choose either for one run only.
// Window thread, before the frame runs and after it has ended.

struct WindowSettings {
    int scale = 0;  // 0: none remembered, the largest that fits
    bool fullScreen = false;
};

// The remembered settings; a missing value, or a scale outside 1 to 16, reads as none.
WindowSettings ReadWindowSettings();

// Keeps how the player left the window for the next run. A value that the command line chose
// (scaleGiven, fullScreenGiven) is kept only when the player changed it during the run: what
// the window opened with is then not the player's lasting choice.
void RememberWindowSettings(const WindowSettings& opened, const WindowSettings& left,
                            bool scaleGiven, bool fullScreenGiven);
