#include "sound/SoundCache.h"

#include "base/GrowArray.h"
#include "base/RefPtr.h"
#include "platform/resources/ModuleInstance.h"
#include "sound/MusicTrack.h"
#include "sound/SoundEffect.h"

namespace {

template <typename T>
struct SharedSound {
    int id;
    CRefPtr<T> object;  // the cache's reference
};

// The caches are never destroyed: what they still hold when the program ends is not let go of
// by a static destructor, after the sound output is gone. ReleaseSounds lets go of it in time.
template <typename T>
CGrowArray<SharedSound<T>>& Cache() {
    static auto* cache = new CGrowArray<SharedSound<T>>;
    return *cache;
}

template <typename T>
T* GetShared(int id, const char16_t* type) {
    CGrowArray<SharedSound<T>>& cache = Cache<T>();
    for (const SharedSound<T>& s : cache)
        if (s.id == id) return s.object.Get();
    cache.Add({id, CRefPtr<T>(new T(ModuleInstance(), id, CStr(type)))});
    return cache[cache.Count() - 1].object.Get();
}

template <typename T>
void ReleaseShared() {
    CGrowArray<SharedSound<T>>& cache = Cache<T>();
    while (!cache.IsEmpty()) {
        // In the order they were loaded, each off the list before its reference goes.
        CRefPtr<T> held = std::move(cache[0].object);
        cache.RemoveAt(0);
    }
}

}  // namespace

CSoundEffect* GetSoundEffect(int id, const char16_t* type) {
    return GetShared<CSoundEffect>(id, type);
}

CMusicTrack* GetMusicTrack(int id, const char16_t* type) {
    return GetShared<CMusicTrack>(id, type);
}

void ReleaseSounds() {
    ReleaseShared<CSoundEffect>();
    ReleaseShared<CMusicTrack>();
}
