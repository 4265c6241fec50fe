#pragma once
// The sound kit's one output: mixes up to eight effect voices and one music player in the
// background, on SDL_mixer's own thread. The game calls it from the thread that runs the
// frames; the restart of a repeating module happens on a helper thread of the output.

#include <cstdint>

class CKitSample;
class CKitModule;

class CSoundOutput {
public:
    static constexpr int kMaxVolume = 64;

    // True when the device could be opened; without one every call below does nothing.
    static bool Open(int sampleRate, int sampleBits, bool stereo, int musicPlayers, int voices);
    static void Close();  // safe when not open
    static bool IsOpen();

    static int PlaySample(const CKitSample& sample);  // the voice, or -1 when none is free
    static void StopAllSamples();
    static int PlayingVoices();
    static int PlayModule(const CKitModule& module);  // the player, or -1 when it is busy
    static void StopAllModules();
    static bool IsModulePlaying();
    static int ModuleStarts();  // how often a module was started from its beginning
    static void ForgetModule(const CKitModule& module);  // it is going away: never restart it

    static void SetSampleVolume(int volume);  // 0 to 64
    static int GetSampleVolume();
    static void SetMusicVolume(int volume);
    static int GetMusicVolume();
};
