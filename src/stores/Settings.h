#pragma once
// The player's settings, read once at start and written back by the options screen and the
// tournament chooser. The screens and the game read them directly. Primary thread.

#include <cstdint>

struct GameSettings {
    bool musicOn = true;
    bool effectsOn = true;
    bool burstCards = true;
    bool flyingCards = false;              // neither burst nor flying: taken cards simply vanish
    std::int32_t currentTournamentId = 0;  // 0: the local tournament
    std::int32_t soundVolume = 50;         // as stored: 0 to 100
};

extern GameSettings gSettings;

// Reads the six settings values under the product key, writes back the missing ones with their
// defaults, and sets the settings. The reader sets the sound volume from them.
void ReadSettings();
// The sound output's volume, 0 to 64, for the stored volume.
int VolumeLevel(const GameSettings& settings);
