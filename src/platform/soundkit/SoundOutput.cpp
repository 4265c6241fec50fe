#include "platform/soundkit/SoundOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/os/Thread.h"
#include "platform/soundkit/KitModule.h"
#include "platform/soundkit/KitSample.h"
#include "platform/soundkit/MixerLibrary.h"

namespace {

// SDL_mixer's volumes run to 128, the kit's to 64.
int ToMixer(int volume) {
    return std::clamp(volume, 0, CSoundOutput::kMaxVolume) * 2;
}

struct OutputState {
    std::atomic<bool> open{false};
    int sampleVolume = CSoundOutput::kMaxVolume;
    int musicVolume = CSoundOutput::kMaxVolume;
    std::atomic<int> moduleStarts{0};

    // The module that repeats, restarted by the helper thread when the song ends: SDL_mixer
    // calls its finished hook with the audio locked, where it may not be called back.
    // Two locks, always in this order: music keeps the mixer's music calls one at a time and
    // is never taken with the audio locked; lock guards the fields below and is never held
    // across a mixer call, because the hook takes it with the audio locked.
    std::mutex music;
    std::mutex lock;
    std::condition_variable wake;
    const CKitModule* repeating = nullptr;  // guarded by lock, as are the two below
    bool songEnded = false;
    bool stopping = false;
    CThread restarter;

    ~OutputState() {  // a program that never closed the output
        if (!restarter.Joinable()) return;
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_one();
        restarter.Join();
    }
};

OutputState& State() {
    static OutputState state;
    return state;
}

void OnMusicFinished() {
    OutputState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.repeating) return;
        s.songEnded = true;
    }
    s.wake.notify_one();
}

void RestartLoop() {
    OutputState& s = State();
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(s.lock);
            s.wake.wait(guard, [&] { return s.stopping || s.songEnded; });
            if (s.stopping) return;
        }
        std::lock_guard<std::mutex> calls(s.music);
        const CKitModule* module = nullptr;
        {
            // A play or a stop since the hook has already decided what sounds now.
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.stopping) return;
            if (!s.songEnded) continue;
            s.songEnded = false;
            module = s.repeating;
        }
        if (!module) continue;
        CMixerLibrary::Loaded().playMusic(module->Music(), 1);
        if (module->RestartOrder() > 0)
            CMixerLibrary::Loaded().modMusicJumpToOrder(module->RestartOrder());
    }
}

// The sound systems worth trying: without a sound card ALSA (and sndio over it) only fill
// standard error with complaints; the dummy and disk outputs are for tests, chosen by name.
void ChooseDrivers() {
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);  // the environment, or --headless
    if (chosen && *chosen) return;
    std::error_code ignored;
    const bool soundCards = std::filesystem::exists("/dev/snd", ignored);
    const bool ossDevice = std::filesystem::exists("/dev/dsp", ignored);
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "dummy" || name == "disk") continue;
        if ((name == "alsa" || name == "sndio") && !soundCards) continue;
        if (name == "dsp" && !ossDevice) continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

}  // namespace

bool CSoundOutput::Open(int sampleRate, int sampleBits, bool stereo, int /*musicPlayers*/,
                        int voices) {
    OutputState& s = State();
    if (s.open) return true;
    if (!CMixerLibrary::Get()) return false;
    ChooseDrivers();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const Uint16 format = sampleBits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    if (CMixerLibrary::Loaded().openAudio(sampleRate, format, stereo ? 2 : 1, 512) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    CMixerLibrary::Loaded().allocateChannels(voices);
    CMixerLibrary::Loaded().hookMusicFinished(OnMusicFinished);
    s.sampleVolume = s.musicVolume = kMaxVolume;
    CMixerLibrary::Loaded().volume(-1, ToMixer(s.sampleVolume));
    CMixerLibrary::Loaded().volumeMusic(ToMixer(s.musicVolume));
    s.stopping = false;
    s.restarter.Start("music", RestartLoop);
    s.open = true;
    return true;
}

void CSoundOutput::Close() {
    OutputState& s = State();
    if (!s.open) return;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopping = true;
        s.repeating = nullptr;
    }
    s.wake.notify_one();
    s.restarter.Join();
    CMixerLibrary::Loaded().hookMusicFinished(nullptr);
    CMixerLibrary::Loaded().haltChannel(-1);
    CMixerLibrary::Loaded().haltMusic();
    CMixerLibrary::Loaded().closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
}

bool CSoundOutput::IsOpen() {
    return State().open;
}

int CSoundOutput::PlaySample(const CKitSample& sample) {
    if (!IsOpen() || sample.IsEmpty()) return -1;
    return CMixerLibrary::Loaded().playChannel(-1, sample.Chunk(), sample.Repeats() ? -1 : 0);
}

void CSoundOutput::StopAllSamples() {
    if (IsOpen()) CMixerLibrary::Loaded().haltChannel(-1);
}

int CSoundOutput::PlayingVoices() {
    return IsOpen() ? CMixerLibrary::Loaded().playing(-1) : 0;
}

int CSoundOutput::PlayModule(const CKitModule& module) {
    OutputState& s = State();
    if (!IsOpen() || module.IsEmpty()) return -1;
    std::lock_guard<std::mutex> calls(s.music);
    if (CMixerLibrary::Loaded().playingMusic()) return -1;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.repeating = module.Repeats() ? &module : nullptr;
        s.songEnded = false;
    }
    if (CMixerLibrary::Loaded().playMusic(module.Music(), 1) != 0) return -1;
    ++s.moduleStarts;
    return 0;
}

void CSoundOutput::StopAllModules() {
    OutputState& s = State();
    if (!IsOpen()) return;
    std::lock_guard<std::mutex> calls(s.music);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.repeating = nullptr;
        s.songEnded = false;
    }
    CMixerLibrary::Loaded().haltMusic();
}

bool CSoundOutput::IsModulePlaying() {
    return IsOpen() && CMixerLibrary::Loaded().playingMusic();
}

int CSoundOutput::ModuleStarts() {
    return State().moduleStarts;
}

void CSoundOutput::ForgetModule(const CKitModule& module) {
    OutputState& s = State();
    // Once this returns the restart thread is not inside a call with the module.
    std::lock_guard<std::mutex> calls(s.music);
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.repeating == &module) s.repeating = nullptr;
}

void CSoundOutput::SetSampleVolume(int volume) {
    OutputState& s = State();
    s.sampleVolume = std::clamp(volume, 0, kMaxVolume);
    if (IsOpen()) CMixerLibrary::Loaded().volume(-1, ToMixer(s.sampleVolume));
}

int CSoundOutput::GetSampleVolume() {
    return State().sampleVolume;
}

void CSoundOutput::SetMusicVolume(int volume) {
    OutputState& s = State();
    s.musicVolume = std::clamp(volume, 0, kMaxVolume);
    if (IsOpen()) CMixerLibrary::Loaded().volumeMusic(ToMixer(s.musicVolume));
}

int CSoundOutput::GetMusicVolume() {
    return State().musicVolume;
}
