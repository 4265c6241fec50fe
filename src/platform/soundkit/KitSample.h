#pragma once
// A sound effect of the sound kit: a RIFF wave read from the program's resources, resampled to
// the output's format when it is loaded. Empty until loaded; an empty sample never plays.

#include <cstdint>

struct Mix_Chunk;
class CResourceModule;

class CKitSample {
public:
    CKitSample() = default;
    ~CKitSample();
    CKitSample(const CKitSample&) = delete;
    CKitSample& operator=(const CKitSample&) = delete;

    // Needs the output open, to know what to convert to; false leaves the sample empty.
    bool LoadFromResource(const CResourceModule* instance, int id);
    void SetRepeat(bool repeat) { repeat_ = repeat; }
    bool Repeats() const { return repeat_; }
    bool IsEmpty() const { return chunk_ == nullptr; }
    Mix_Chunk* Chunk() const { return chunk_; }

private:
    Mix_Chunk* chunk_ = nullptr;
    bool repeat_ = false;
};
