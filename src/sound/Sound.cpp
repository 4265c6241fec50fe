/*
 * Guards the one sound output with gStarted, so that it is opened once and closed once, and
 * remembers the volumes found at opening.
 */
#include "sound/Sound.h"

#include "platform/soundkit/SoundOutput.h"

namespace {

int gOpeningSampleVolume = CSoundOutput::kMaxVolume;
int gOpeningMusicVolume = CSoundOutput::kMaxVolume;
bool gStarted = false;

}  // namespace

void SoundStartup() {
    if (gStarted) return;
    gStarted = true;
    CSoundOutput::Open(11025, 8, true, 1, 8);
    gOpeningSampleVolume = CSoundOutput::GetSampleVolume();
    gOpeningMusicVolume = CSoundOutput::GetMusicVolume();
}

void SoundShutdown() {
    if (!gStarted) return;
    gStarted = false;
    // Both volumes go back while the output is still open. A later SoundStartup opens it again and
    // reads them afresh.
    CSoundOutput::SetSampleVolume(gOpeningSampleVolume);
    CSoundOutput::SetMusicVolume(gOpeningMusicVolume);
    CSoundOutput::Close();
}

void SetVolume(int volume) {
    SoundStartup();  // opening later would set the volumes back
    CSoundOutput::SetSampleVolume(volume);
    CSoundOutput::SetMusicVolume(volume);
}

void StopAllEffects() {
    CSoundOutput::StopAllSamples();
}

void StopMusic() {
    CSoundOutput::StopAllModules();
}
