#pragma once
// The main menu: the hub from which every screen is reached, and Exit.

#include "screens/Screen.h"

class CMenuScene : public CScreen {
public:
    CMenuScene() : CScreen(kMenuScreen) {}
    void Enter() override;
    void Leave() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;
};
