/*
 * Loads the player's sound, card and tournament settings from the registry into gSettings. Each
 * value goes through ReadOrWrite, which also writes the default back when the read fails, so a
 * first run fills the key in.
 */
#include "online/Settings.h"

#include "online/RegStore.h"
#include "sound/Sound.h"

GameSettings gSettings;

namespace {

std::int32_t ReadOrWrite(const CRegStore& store, const char16_t* name, std::int32_t fallback) {
    std::int32_t value = fallback;
    if (!store.ReadNumber(CStr(name), value)) store.WriteNumber(CStr(name), fallback);
    return value;
}

}  // namespace

void ReadSettings() {
    CRegStore store(CRegStore::kCurrentUser, CStr());
    CRegStore::OpenProductKey(kProductKeyString, store);
    const std::int32_t music = ReadOrWrite(store, u"MUSIC_ONOFF", 1);
    const std::int32_t effects = ReadOrWrite(store, u"EFFECTS_ONOFF", 1);
    const std::int32_t volume = ReadOrWrite(store, u"SOUND_VOLUME", 50);
    const std::int32_t burst = ReadOrWrite(store, u"BURST_CARDS", 1);
    const std::int32_t flying = ReadOrWrite(store, u"FLYING_CARDS", 0);
    // The fallback is the id already held in gSettings, so a missing value leaves it unchanged.
    const std::int32_t tournament =
        ReadOrWrite(store, u"CURRENT_TORNAMENT_ID", gSettings.currentTournamentId);
    gSettings.musicOn = music != 0;
    gSettings.effectsOn = effects != 0;
    gSettings.burstCards = burst != 0;
    gSettings.flyingCards = flying != 0;
    gSettings.currentTournamentId = tournament;
    // Scales the stored volume by 0.64 and drops the fraction: the default 50 becomes 32.
    SetVolume(static_cast<int>(static_cast<float>(volume) * 0.64f));
}
