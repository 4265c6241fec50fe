/*
 * Loads the player's settings from the product key into gSettings and turns the stored volume into
 * the output's scale.
 */
#include "stores/Settings.h"

#include "stores/RegStore.h"

GameSettings gSettings;

void ReadSettings() {
    const CRegStore store = CRegStore::ProductKey();
    const std::int32_t music = store.ReadNumberOrWrite(CStr(u"MUSIC_ONOFF"), 1);
    const std::int32_t effects = store.ReadNumberOrWrite(CStr(u"EFFECTS_ONOFF"), 1);
    const std::int32_t volume = store.ReadNumberOrWrite(CStr(u"SOUND_VOLUME"), 50);
    const std::int32_t burst = store.ReadNumberOrWrite(CStr(u"BURST_CARDS"), 1);
    const std::int32_t flying = store.ReadNumberOrWrite(CStr(u"FLYING_CARDS"), 0);
    const std::int32_t tournament =
        store.ReadNumberOrWrite(CStr(u"CURRENT_TORNAMENT_ID"), gSettings.currentTournamentId);
    // Nonzero means on, so a stored 2 counts like 1.
    gSettings.musicOn = music != 0;
    gSettings.effectsOn = effects != 0;
    gSettings.burstCards = burst != 0;
    gSettings.flyingCards = flying != 0;
    gSettings.currentTournamentId = tournament;
    gSettings.soundVolume = volume;
}

int VolumeLevel(const GameSettings& settings) {
    // The fraction is cut off: 50 gives 32, while 10 gives 6.4 and so 6.
    return static_cast<int>(static_cast<float>(settings.soundVolume) * 0.64f);
}
