#pragma once
// The player's settings: music, effects, the volume, and how taken cards leave the table
// (bursting, flying or vanishing, one of the three). Every change applies at once; leaving
// writes them to the store.

#include <functional>

#include "screens/Screen.h"

class CSlider;
class CToggleButton;

class COptionsScene : public CScreen {
public:
    COptionsScene() : CScreen(kOptionsScreen) {}
    void Enter() override;
    void Leave() override;
    void OnSpriteTapped(CSprite* sprite, int x, int y) override;

    // The change rules of the slider and the boxes.
    void VolumeChanged();
    void MusicToggled();
    void EffectsToggled();
    void CardWayToggled(CToggleButton* box);

private:
    CToggleButton* AddCheckBox(int x, int y, std::function<void(CToggleButton*)> rule);
    void Panel(int y, int h);

    CSlider* slider_ = nullptr;
    CToggleButton* music_ = nullptr;
    CToggleButton* effects_ = nullptr;
    CToggleButton* flying_ = nullptr;
    CToggleButton* burst_ = nullptr;
    CToggleButton* hide_ = nullptr;
    CTextSprite* tournament_ = nullptr;
};
