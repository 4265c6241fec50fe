#pragma once
// SDL_mixer, loaded when the sound output first opens rather than with the program: the
// library and the decoders it brings along cost every start some milliseconds before the first
// picture. Loaded once, never unloaded; any thread.
// Stands on SDL_mixer 2 (the library of soname libSDL2_mixer-2.0.so.0), through the dynamic
// loader. A library that cannot be used is told once on standard error.

#include <SDL_mixer.h>

class CMixerLibrary {
public:
    // The library; null when it cannot be loaded, and then the game runs silently.
    static const CMixerLibrary* Get();
    // The library for the calls that only come once the output is open, and so after Get
    // found it.
    static const CMixerLibrary& Loaded() { return *Get(); }

    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_HookMusicFinished) hookMusicFinished = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannel) playChannel = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_LoadMUSType_RW) loadMusTypeRw = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_ModMusicJumpToOrder) modMusicJumpToOrder = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
    decltype(&::Mix_PlayingMusic) playingMusic = nullptr;

private:
    CMixerLibrary() = default;
    bool Load();
};
