#pragma once
// The first screen: loads the fonts and sounds every screen shares and the settings, shows the
// maker's logo fading in and out and the title foaming up, loads every other screen, and hands
// over to the main menu. Taps during it do nothing.

#include "screens/Screen.h"

class CImageSprite;
class CSoundEffect;

class CIntroScene : public CScreen {
public:
    CIntroScene() : CScreen(kIntroScreen) {}
    void Load() override;
    void Update() override;

private:
    void LoadShared();  // the fonts and sounds every screen shares, and the settings
    void Pause(int milliseconds) { Wait(milliseconds); }

    CImageSprite* start_ = nullptr;
    CSoundEffect* jingle_ = nullptr;
    bool shown_ = false;
    bool sharedLoaded_ = false;
};
