#pragma once
// The main menu: the hub from which every screen is reached, and Exit. On its first showing
// it tells the player when the store cannot keep results; the first tap takes that away.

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

    bool shownOnce_ = false;
    CGrowArray<CSprite*> notice_;
};
