/*
 * Shows one rules picture with the menu and play buttons, whose taps request their scenes; Leave
 * removes the sprites before it releases the picture's surface.
 */
#include "screens/HelpScene.h"

#include "engine/ImageSprite.h"
#include "engine/PictureCache.h"
#include "game/Layers.h"
#include "platform/resources/ResourceIds.h"

namespace {

constexpr int kMenuTag = 201;
constexpr int kPlayTag = 202;

}  // namespace

void CHelpScene::Enter() {
    AddFurniture(kMenuTag, kPlayTag, 228);
    CImageSprite* rules = AddPicture(kGifRules, 0, 75, kLayerPage);
    SetColorKeyFromPixel(rules, 0, 0);
}

void CHelpScene::Leave() {
    RemoveAdded();
    ReleaseFurniture();
    ReleaseSurface(kGifRules);
}

void CHelpScene::OnSpriteTapped(CSprite* sprite, int, int) {
    // The click sounds for any tapped sprite, before its tag is looked at.
    PlayEffect(gShared.buttonClick);
    if (sprite->Tag() == kMenuTag) RequestScene(kMenuScreen);
    if (sprite->Tag() == kPlayTag) RequestScene(kGameScreen);
}
