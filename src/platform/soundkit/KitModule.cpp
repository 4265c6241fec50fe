/*
 * Checks a song resource, notes where it should resume and has the mixer load it. One object loads
 * at most one song, and only while the output is open.
 */
#include "platform/soundkit/KitModule.h"

#include <cstring>

#include "platform/resources/ResourceModule.h"
#include "platform/soundkit/MixerLibrary.h"
#include "platform/soundkit/SoundOutput.h"

namespace {

constexpr std::size_t kSongLengthAt = 950;
constexpr std::size_t kRestartAt = 951;
constexpr std::size_t kSignatureAt = 1080;

}  // namespace

CKitModule::~CKitModule() {
    // Must come before freeMusic, or the restart thread could still play the freed song.
    CSoundOutput::ForgetModule(*this);
    if (music_) CMixerLibrary::Loaded().freeMusic(music_);
}

bool CKitModule::LoadFromResource(const CResourceModule* instance, int id) {
    if (music_ || !instance || !CSoundOutput::IsOpen()) return false;
    const CResourceModule::Bytes bytes = instance->Find("PTMOD", id);
    // Demanding 1084 bytes also covers the reads at 950 and 951 below.
    if (!bytes || bytes.size < kSignatureAt + 4 ||
        std::memcmp(bytes.data + kSignatureAt, "M.K.", 4) != 0)
        return false;
    // The restart position counts only when it lies inside the song.
    const int length = bytes.data[kSongLengthAt];
    const int restart = bytes.data[kRestartAt];
    // With 20 orders, a restart byte of 5 stays 5, while 127 becomes 0, the beginning.
    restartOrder_ = restart < length ? restart : 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
    music_ = rw ? CMixerLibrary::Loaded().loadMusTypeRw(rw, MUS_MOD, 1) : nullptr;
    return music_ != nullptr;
}
