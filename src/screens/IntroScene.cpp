/*
 * Plays the opening as one long Update call, whose timing comes from pauses between actions that
 * are started and left to run. The backdrop from Load and the title are put in place under an
 * opaque black curtain, so removing the curtain reveals them. The shared sounds and settings have
 * to be loaded before that moment, since the jingle depends on both.
 */
#include "screens/IntroScene.h"

#include "engine/FrameHost.h"
#include "engine/ImageSprite.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/actions/FadeAction.h"
#include "engine/actions/FrameAction.h"
#include "game/Layers.h"
#include "platform/resources/ResourceIds.h"
#include "sound/Sound.h"
#include "sound/SoundCache.h"
#include "sound/SoundEffect.h"
#include "stores/Settings.h"

void CIntroScene::Load() {
    start_ = AddImageFromResource(kGifIntroBackground, u"GIF", 0, 0, kLayerBackdrop, 0, 0, -1, -1,
                                  false);
}

void CIntroScene::LoadShared() {
    if (sharedLoaded_) return;
    // Update can reach this twice, from the flip hook and by its direct call; the flag makes the
    // second one do nothing.
    sharedLoaded_ = true;
    gShared.mainFont = GetFont(kGifMainFont, u"GIF", 0);
    gShared.largeFont = GetFont(kGifLargeFont, u"GIF", 0);
    gShared.smallFont = GetFont(kGifSmallFont, u"GIF", 0);
    jingle_ = GetSoundEffect(kWaveIntroJingle, u"WAVE");
    gShared.buttonClick = GetSoundEffect(kWaveButtonClick, u"WAVE");
    gShared.keyClick = GetSoundEffect(kWaveKeyClick, u"WAVE");
    gShared.toggleClick = GetSoundEffect(kWaveToggleClick, u"WAVE");
    gShared.backgroundLoop = GetSoundEffect(kWaveMenuTune, u"WAVE");
    ReadSettings();
    // The level is worked out from gSettings, so the settings have to be read first.
    SetVolume(VolumeLevel(gSettings));
}

void CIntroScene::Update() {
    if (shown_) return;
    shown_ = true;
    CImageSprite* title = AddImageFromResource(kGifTitleFrames, u"GIF", 93, 69, kLayerPanelPicture,
                                               0, 0, 143, 84, false);
    auto* curtain = new CRectSprite(0, 0, kLayerButton, 320, 240, RGB(0, 0, 0), true, false);
    curtain->SetAlpha(255);
    AddSprite(curtain);
    CImageSprite* logo =
        AddImageFromResource(kGifLogo, u"GIF", 122, 75, kLayerLogo, 0, 0, -1, -1, false);

    auto* fadeIn = new CFadeAction(logo, 0, 255, 1000, 1, false);
    AddAction(fadeIn);
    fadeIn->StartNow();
    // The first picture needs none of the shared pieces: they load while it is on its way,
    // or here, when the pause ended before a frame was flipped.
    CFrameHost* frame = CFrameHost::Current();
    if (frame) frame->AfterNextFlip([this] { LoadShared(); });
    Pause(2000);
    // Drops the hook, which captures this, if no flip has used it yet.
    if (frame) frame->AfterNextFlip(nullptr);
    LoadShared();
    auto* fadeOut = new CFadeAction(logo, 255, 0, 1000, 1, false);
    AddAction(fadeOut);
    fadeOut->StartNow();
    Pause(1500);
    // The action works on the logo, so it goes before the sprite does.
    RemoveAction(fadeOut);
    RemoveSprite(logo);
    RemoveSprite(curtain);

    if (gSettings.effectsOn && jingle_) jingle_->Play(false);
    Pause(2400);
    auto* foam = new CFrameAction(title, 800, false, kFramesSideBySide, false);
    AddAction(foam);
    foam->StartNow();
    Pause(1000);

    LoadAllScenes();
    RequestScene(kMenuScreen);
    RemoveSprite(start_);
    RemoveSprite(title);
    start_ = nullptr;
    // The surfaces are released only after the sprites that show them are removed.
    ReleaseSurface(kGifIntroBackground);
    ReleaseSurface(kGifLogo);
    ReleaseSurface(kGifTitleFrames);
}
