/*
 * Opens SDL_mixer at run time and fills the function pointers the sound code calls through. The
 * first Get runs Load and keeps its outcome, so a failed load is not tried again. Loaded
 * dereferences that outcome, so it needs a Get that returned non-null.
 */
#include "platform/soundkit/MixerLibrary.h"

#include "platform/os/SharedLibrary.h"

using shared_library::Find;

namespace {

// Load passes this result on as its own, so it has to be false for Get to return null.
bool Missing(const std::string& reason) {
    return shared_library::ReportMissing("SDL_mixer", reason, "the game plays without sound");
}

}  // namespace

const CMixerLibrary* CMixerLibrary::Get() {
    // A local static is initialised once even when threads race here; the others wait for it.
    static const CMixerLibrary* const loaded = [] {
        static CMixerLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

bool CMixerLibrary::Load() {
    std::string error;
    void* library = shared_library::OpenFirst({"libSDL2_mixer-2.0.so.0"}, error);
    if (!library) return Missing(error);
    // A library without all of these is not one this program can use.
    const bool found =
        Find(library, "Mix_OpenAudio", openAudio) && Find(library, "Mix_CloseAudio", closeAudio) &&
        Find(library, "Mix_AllocateChannels", allocateChannels) &&
        Find(library, "Mix_HookMusicFinished", hookMusicFinished) &&
        Find(library, "Mix_Volume", volume) && Find(library, "Mix_VolumeMusic", volumeMusic) &&
        Find(library, "Mix_LoadWAV_RW", loadWavRw) && Find(library, "Mix_FreeChunk", freeChunk) &&
        Find(library, "Mix_PlayChannel", playChannel) &&
        Find(library, "Mix_HaltChannel", haltChannel) && Find(library, "Mix_Playing", playing) &&
        Find(library, "Mix_LoadMUSType_RW", loadMusTypeRw) &&
        Find(library, "Mix_FreeMusic", freeMusic) && Find(library, "Mix_PlayMusic", playMusic) &&
        Find(library, "Mix_ModMusicJumpToOrder", modMusicJumpToOrder) &&
        Find(library, "Mix_HaltMusic", haltMusic) &&
        Find(library, "Mix_PlayingMusic", playingMusic);
    // The chain stops at the first name not found, so LastError is asked straight after that
    // lookup.
    return found || Missing(shared_library::LastError());
}
