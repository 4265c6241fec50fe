#pragma once
// The main menu: the hub from which every screen is reached, and Exit. On its first showing
// it tells the player when the settings were damaged and reset, and when the store cannot keep
// results; on the first showing after the store stopped keeping them during the run, that too.
// The first tap takes a notice away.

#include <string>

#include "screens/Screen.h"

class CMenuScene : public CScreen {
public:
    CMenuScene() : CScreen(kMenuScreen) {}
    void Enter() override;
    void Leave() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;
    void OnStylusDown(int x, int y) override;

private:
    void HideNotice();
    // A notice (UTF-8, a newline breaks it) in a box whose bottom edge is at bottom; returns
    // the box's top.
    int AddNotice(const std::string& text, int bottom);

    bool shownOnce_ = false;
    bool toldNotKept_ = false;
    CGrowArray<CSprite*> notice_;
};
