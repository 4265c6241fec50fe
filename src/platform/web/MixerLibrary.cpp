// The browser's copy: SDL_mixer is linked into the program, there being no loader for it.
#include "platform/soundkit/MixerLibrary.h"

// The table is filled on the first call, and C++ runs a static's initialiser once even when
// threads race to it. Later calls return the same pointer, which belongs to the program and must
// not be deleted.
const CMixerLibrary* CMixerLibrary::Get() {
    static const CMixerLibrary* const loaded = [] {
        static CMixerLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

// Taking addresses cannot fail at run time, so this returns true and Get hands out the table.
bool CMixerLibrary::Load() {
    openAudio = &::Mix_OpenAudio;
    closeAudio = &::Mix_CloseAudio;
    allocateChannels = &::Mix_AllocateChannels;
    hookMusicFinished = &::Mix_HookMusicFinished;
    volume = &::Mix_Volume;
    volumeMusic = &::Mix_VolumeMusic;
    loadWavRw = &::Mix_LoadWAV_RW;
    freeChunk = &::Mix_FreeChunk;
    playChannel = &::Mix_PlayChannel;
    haltChannel = &::Mix_HaltChannel;
    playing = &::Mix_Playing;
    loadMusTypeRw = &::Mix_LoadMUSType_RW;
    freeMusic = &::Mix_FreeMusic;
    playMusic = &::Mix_PlayMusic;
    modMusicJumpToOrder = &::Mix_ModMusicJumpToOrder;
    haltMusic = &::Mix_HaltMusic;
    playingMusic = &::Mix_PlayingMusic;
    return true;
}
