#pragma once
// The program's one sound output (11025 Hz, 8 bits, stereo, one music player, eight effect
// voices), opened by the entry before the frames start and closed after they end. Whether a
// sound plays at all is the callers' choice (the music and effects switches). Frame thread.

void SoundStartup();         // without a sound device the game runs silently
void SoundShutdown();        // puts the volumes back as the output had them when it opened
void SetVolume(int volume);  // effects and music alike, 0 to 64
void StopAllEffects();
void StopMusic();
