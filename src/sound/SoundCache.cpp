#include "sound/SoundCache.h"

#include "base/ResourceCache.h"
#include "platform/resources/ModuleInstance.h"
#include "sound/MusicTrack.h"
#include "sound/SoundEffect.h"

namespace {

CGrowArray<CacheEntry<CSoundEffect>> gEffects;
CGrowArray<CacheEntry<CMusicTrack>> gTracks;

// The cache holds one reference of each by hand, not in a holder: what it still holds when
// the program ends is never let go of by a static destructor, after the sound output is gone.
template <typename T>
T* GetShared(CGrowArray<CacheEntry<T>>& cache, int id, const char16_t* type) {
    if (T* cached = CacheLookup(cache, id)) return cached;
    auto* object = new T(ModuleInstance(), id, CStr(type));
    object->AddRef();
    cache.Add({id, type, object});
    return object;
}

template <typename T>
void ReleaseShared(CGrowArray<CacheEntry<T>>& cache) {
    while (!cache.IsEmpty()) {
        T* object = cache[0].object;
        cache.RemoveAt(0);
        object->Release();
    }
}

}  // namespace

CSoundEffect* GetSoundEffect(int id, const char16_t* type) {
    return GetShared(gEffects, id, type);
}

CMusicTrack* GetMusicTrack(int id, const char16_t* type) {
    return GetShared(gTracks, id, type);
}

void ReleaseSounds() {
    ReleaseShared(gEffects);
    ReleaseShared(gTracks);
}
