/*
 * Shows the settings as a slider and check boxes whose callbacks apply a change at once. Enter
 * builds the controls and then fills them from the store; Leave saves their state before it
 * removes them and clears the pointers. The controls report through callbacks, while the tap areas
 * for the menu and the game come through OnSpriteTapped. Volume, music and effects are linked,
 * since a volume of zero unticks both boxes.
 */
#include "screens/OptionsScene.h"

#include "engine/ImageSprite.h"
#include "engine/PictureCache.h"
#include "engine/RectSprite.h"
#include "engine/Slider.h"
#include "engine/TextSprite.h"
#include "engine/ToggleButton.h"
#include "game/Layers.h"
#include "platform/registry/RegTransaction.h"
#include "platform/resources/ResourceIds.h"
#include "sound/Sound.h"
#include "sound/SoundEffect.h"
#include "stores/RegStore.h"
#include "stores/Results.h"
#include "stores/Settings.h"
#include "stores/TournamentList.h"

namespace {

constexpr int kMenuTag = 301;
constexpr int kPlayTag = 302;
constexpr int kSliderTag = 777;
constexpr COLORREF kPanelFill = RGB(255, 211, 0);
constexpr COLORREF kPanelBorder = RGB(249, 170, 1);

}  // namespace

void COptionsScene::Panel(int y, int h) {
    AddBox(5, y, 310, h, kLayerPanel, Edged(kPanelFill, 60, kPanelBorder));
}

CToggleButton* COptionsScene::AddCheckBox(int x, int y, std::function<void(CToggleButton*)> rule) {
    auto* box =
        new CToggleButton([rule](CScene*, CToggleButton* b) { rule(b); }, x, y, kLayerRowText,
                          GetSurface(kGifCheckBox, u"GIF", false), false, 0, nullptr);
    return Add(box);
}

void COptionsScene::Enter() {
    AddFurniture(kMenuTag, kPlayTag, 114);
    AddPicture(kGifSliderTrack, 65, 98, kLayerPanel);
    slider_ =
        Add(new CSlider(65, 100, 10, GetSurface(kGifSliderKnob, u"GIF", false), 48, 8, true, true));
    slider_->SetTag(kSliderTag);
    slider_->SetCallback([this](CScene*, CSlider*) { VolumeChanged(); });
    AddInputListener(slider_);

    Panel(205, 28);
    tournament_ = AddText(CStr(), 10, 221, kLayerPanelText, kAnchorStart, kAnchorCentre);
    Panel(85, 28);
    AddText(CStr("Volume:"), 10, 101, kLayerPanelText, kAnchorStart, kAnchorCentre);
    AddText(CStr("Music:"), 130, 101, kLayerPanelText, kAnchorStart, kAnchorCentre);
    AddText(CStr("Effects:"), 220, 101, kLayerPanelText, kAnchorStart, kAnchorCentre);
    music_ = AddCheckBox(180, 94, [this](CToggleButton*) { MusicToggled(); });
    effects_ = AddCheckBox(275, 94, [this](CToggleButton*) { EffectsToggled(); });
    Panel(120, 78);
    AddText(CStr("Flying Cards:"), 10, 137, kLayerPanelText, kAnchorStart, kAnchorCentre);
    AddText(CStr("Burst Cards:"), 10, 160, kLayerPanelText, kAnchorStart, kAnchorCentre);
    AddText(CStr("Hide Cards:"), 10, 183, kLayerPanelText, kAnchorStart, kAnchorCentre);
    auto cardWay = [this](CToggleButton* b) { CardWayToggled(b); };
    flying_ = AddCheckBox(85, 131, cardWay);
    burst_ = AddCheckBox(85, 152, cardWay);
    hide_ = AddCheckBox(85, 173, cardWay);

    const CRegStore store = CRegStore::ProductKey();
    music_->SetState(store.ReadNumberOrWrite(CStr(u"MUSIC_ONOFF"), 1) != 0);
    effects_->SetState(store.ReadNumberOrWrite(CStr(u"EFFECTS_ONOFF"), 1) != 0);
    const std::int32_t volume = store.ReadNumberOrWrite(CStr(u"SOUND_VOLUME"), 50);
    // The store holds a percentage and the slider a fraction: 50 becomes 0.5, and Leave turns that
    // back into 50.
    slider_->SetValue(static_cast<double>(static_cast<float>(volume) * 0.01f));
    // Leave saves what the boxes show, so a visit at volume 0 stores music and effects as off
    // unless the player ticks them again.
    if (slider_->Value() == 0.0) {
        music_->SetState(false);
        effects_->SetState(false);
    }
    gSettings.burstCards = store.ReadNumberOrWrite(CStr(u"BURST_CARDS"), 0) != 0;
    burst_->SetState(gSettings.burstCards);
    gSettings.flyingCards = store.ReadNumberOrWrite(CStr(u"FLYING_CARDS"), 0) != 0;
    flying_->SetState(gSettings.flyingCards);
    // Hiding has no value of its own in the store; it is the way left when neither of the others
    // is on.
    hide_->SetState(!gSettings.burstCards && !gSettings.flyingCards);

    CTournamentList list;
    list.Load(TournamentsKeyPath());
    const CTournament* t = CurrentTournament(list);
    // Id 0 gets a fixed text. The line starts at x = 10 and has to end by 313, which leaves 303
    // pixels.
    tournament_->SetText(gSettings.currentTournamentId == 0
                             ? CStr("Tournament: Local  till ...")
                             : FitTournamentLine(CStr("Tournament: "), *t, 313 - 10));
    Wait(10);
}

void COptionsScene::VolumeChanged() {
    // Cut down to a whole level: 0.5 gives 32, while a value below 1/64, such as 0.01, gives 0 and
    // counts as silence.
    const int level = static_cast<int>(slider_->Value() * 64);
    SetVolume(level);
    if (level == 0) {
        // The slider gets its callback in Enter before the boxes are made, so they can still be
        // null here. Raising the volume again does not tick them.
        if (music_) music_->SetState(false);
        if (effects_) effects_->SetState(false);
        StopAllEffects();
    }
}

void COptionsScene::MusicToggled() {
    gSettings.musicOn = music_->GetState();
    // Comes before the two sounds below, which it would otherwise cut off.
    StopAllEffects();
    if (music_->GetState() && gShared.backgroundLoop) gShared.backgroundLoop->Play(true);
    PlayEffect(gShared.toggleClick);
}

void COptionsScene::EffectsToggled() {
    gSettings.effectsOn = effects_->GetState();
    // Played only when the box was just ticked, so switching effects off is silent.
    if (effects_->GetState() && gShared.toggleClick) gShared.toggleClick->Play(false);
}

void COptionsScene::CardWayToggled(CToggleButton* box) {
    // The three ways are one choice: tapping the chosen one again keeps it.
    if (!box->GetState()) {
        box->SetState(true);
        return;
    }
    // For the hide box both comparisons are false, which is how that way is stored.
    gSettings.burstCards = box == burst_;
    gSettings.flyingCards = box == flying_;
    for (CToggleButton* other : {flying_, burst_, hide_})
        if (other != box) other->SetState(false);
    PlayEffect(gShared.toggleClick);
}

void COptionsScene::OnSpriteTapped(CSprite* sprite, int, int) {
    // The slider and the boxes have callbacks of their own, so their taps need nothing here.
    if (sprite->Tag() != kMenuTag && sprite->Tag() != kPlayTag) return;
    PlayEffect(gShared.buttonClick);
    RequestScene(sprite->Tag() == kMenuTag ? kMenuScreen : kGameScreen);
}

void COptionsScene::Leave() {
    const CRegStore store = CRegStore::ProductKey();
    CRegTransaction transaction;  // the card way is two values that change together
    store.WriteNumber(CStr("MUSIC_ONOFF"), music_->GetState() ? 1 : 0);
    store.WriteNumber(CStr("EFFECTS_ONOFF"), effects_->GetState() ? 1 : 0);
    store.WriteNumber(CStr("SOUND_VOLUME"), static_cast<std::int32_t>(slider_->Value() * 100));
    store.WriteNumber(CStr("BURST_CARDS"), burst_->GetState() ? 1 : 0);
    store.WriteNumber(CStr("FLYING_CARDS"), flying_->GetState() ? 1 : 0);
    transaction.Commit();
    // Enter and VolumeChanged can untick these boxes without setting gSettings themselves, so the
    // final state is copied here.
    gSettings.effectsOn = effects_->GetState();
    gSettings.musicOn = music_->GetState();
    // The slider has to stop listening before RemoveAdded takes it off the screen.
    RemoveInputListener(slider_);
    RemoveAdded();
    slider_ = nullptr;
    music_ = effects_ = flying_ = burst_ = hide_ = nullptr;
    tournament_ = nullptr;
    ReleaseFurniture();
    ReleaseSurface(kGifSliderTrack);
    ReleaseSurface(kGifSliderKnob);
    ReleaseSurface(kGifCheckBox);
}
