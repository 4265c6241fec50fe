/*
 * Loads one music module after opening the output and hands it to the shared player; the
 * destructor stops whatever module is playing there.
 */
#include "sound/MusicTrack.h"

#include "platform/soundkit/SoundOutput.h"
#include "sound/Sound.h"

CMusicTrack::CMusicTrack(const CResourceModule* instance, int id, const CStr& type)
    : id_(id), type_(type) {
    SoundStartup();
    module_.LoadFromResource(instance, id);
}

CMusicTrack::~CMusicTrack() {
    StopMusic();
}

void CMusicTrack::Play(bool repeat) {
    if (module_.IsEmpty()) return;
    module_.SetRepeat(repeat);
    CSoundOutput::PlayModule(module_);
}
