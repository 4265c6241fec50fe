#include "sound/Sound.h"

#include "platform/soundkit/SoundOutput.h"

namespace {

int gOpeningSampleVolume = CSoundOutput::kMaxVolume;
int gOpeningMusicVolume = CSoundOutput::kMaxVolume;

}  // namespace

void SoundStartup() {
    CSoundOutput::Open(11025, 8, true, 1, 8);
    gOpeningSampleVolume = CSoundOutput::GetSampleVolume();
    gOpeningMusicVolume = CSoundOutput::GetMusicVolume();
}

void SoundShutdown() {
    CSoundOutput::SetSampleVolume(gOpeningSampleVolume);
    CSoundOutput::SetMusicVolume(gOpeningMusicVolume);
    CSoundOutput::Close();
}

void SetVolume(int volume) {
    CSoundOutput::SetSampleVolume(volume);
    CSoundOutput::SetMusicVolume(volume);
}

void StopAllEffects() {
    CSoundOutput::StopAllSamples();
}

void StopMusic() {
    CSoundOutput::StopAllModules();
}
