#pragma once
// The rules of the game, on the backdrop of the menu-style screens.

#include "screens/Screen.h"

class CHelpScene : public CScreen {
public:
    CHelpScene() : CScreen(kHelpScreen) {}
    void Enter() override;
    void Leave() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;
};
