#pragma once
// The program's one sound output (11025 Hz, 8 bits, stereo, one music player, eight effect
// voices), opened when the first sound or a volume is asked for (the intro does so once its
// first picture is out, since opening a sound device can take a while) and closed by the
// entry after the frames end. Whether a sound plays at all is the callers' choice (the music
// and effects switches). Frame thread.

void SoundStartup();         // once; without a sound device the game runs silently
void SoundShutdown();        // puts the volumes back as the output had them when it opened
void SetVolume(int volume);  // effects and music alike, 0 to 64; opens the output first
void StopAllEffects();
void StopMusic();
