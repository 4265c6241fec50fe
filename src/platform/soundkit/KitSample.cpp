/*
 * Has the mixer decode a wave resource into a chunk that the destructor frees; a second load
 * returns false and keeps the first chunk.
 */
#include "platform/soundkit/KitSample.h"

#include "platform/resources/ResourceModule.h"
#include "platform/soundkit/MixerLibrary.h"
#include "platform/soundkit/SoundOutput.h"

CKitSample::~CKitSample() {
    if (chunk_) CMixerLibrary::Loaded().freeChunk(chunk_);
}

bool CKitSample::LoadFromResource(const CResourceModule* instance, int id) {
    if (chunk_ || !instance || !CSoundOutput::IsOpen()) return false;
    const CResourceModule::Bytes bytes = instance->Find("WAVE", id);
    if (!bytes) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
    // The 1 makes the mixer close rw, even when decoding fails.
    chunk_ = rw ? CMixerLibrary::Loaded().loadWavRw(rw, 1) : nullptr;
    return chunk_ != nullptr;
}
