/*
 * Loads one sample after opening the output; Play sets the repeat flag on each call, since all
 * holders share that sample.
 */
#include "sound/SoundEffect.h"

#include "platform/soundkit/SoundOutput.h"
#include "sound/Sound.h"

CSoundEffect::CSoundEffect(const CResourceModule* instance, int id, const CStr& type)
    : id_(id), type_(type) {
    SoundStartup();
    sample_.LoadFromResource(instance, id);
}

CSoundEffect::~CSoundEffect() {
    StopAllEffects();
}

void CSoundEffect::Play(bool repeat) {
    if (sample_.IsEmpty()) return;
    sample_.SetRepeat(repeat);
    CSoundOutput::PlaySample(sample_);
}
