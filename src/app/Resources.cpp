#include "app/Resources.h"

#include <algorithm>

#include "app/GrowArray.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/resources/ResourceModule.h"
#include "sound/MusicTrack.h"
#include "sound/SoundEffect.h"

namespace {

template <typename T>
struct CacheEntry {
    int id;
    const char16_t* type;  // as the caller passed it; kept, never compared
    T* object;
    bool operator==(const CacheEntry& other) const { return object == other.object; }
};

template <typename T>
T* Lookup(const CGrowArray<CacheEntry<T>>& cache, int id) {
    for (const auto& e : cache)
        if (e.id == id) return e.object;
    return nullptr;
}

const CResourceModule* gInstance = nullptr;
CGrowArray<CacheEntry<CGapiSurface>> gSurfaces;
CGrowArray<CacheEntry<CGapiBitmapFont>> gFonts;
CGrowArray<CacheEntry<CSoundEffect>> gEffects;
CGrowArray<CacheEntry<CMusicTrack>> gTracks;

constexpr int kTextLimit = 254;

}  // namespace

void SetModuleInstance(const CResourceModule* instance) {
    gInstance = instance;
}

const CResourceModule* ModuleInstance() {
    return gInstance;
}

CGapiSurface* GetSurface(int id, const char16_t* type, bool keyFromCorner) {
    if (CGapiSurface* cached = Lookup(gSurfaces, id)) return cached;
    auto* surface = new CGapiSurface();
    surface->CreateSurface(gInstance, id, type);
    gSurfaces.Add({id, type, surface});
    if (keyFromCorner) surface->SetColorKey(surface->GetPixel(0, 0));
    return surface;
}

CGapiBitmapFont* GetFont(int id, const char16_t* type, int fontFlags) {
    if (CGapiBitmapFont* cached = Lookup(gFonts, id)) return cached;
    auto* font = new CGapiBitmapFont();
    font->CreateSurface(gInstance, id, type);
    font->SetColorKey(font->GetPixel(0, 4));
    font->CreateFont(static_cast<std::uint32_t>(fontFlags), nullptr);
    gFonts.Add({id, type, font});
    return font;
}

namespace {

// Effects and tracks are shared: the cache holds one reference of each.
template <typename T>
T* GetShared(CGrowArray<CacheEntry<T>>& cache, int id, const char16_t* type) {
    if (T* cached = Lookup(cache, id)) return cached;
    auto* object = new T(gInstance, id, CStr(type));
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

void ReleaseSurface(int id) {
    for (int i = 0; i < gSurfaces.Count();) {
        if (gSurfaces[i].id == id) {
            delete gSurfaces[i].object;
            gSurfaces.RemoveAt(i);
        } else {
            ++i;
        }
    }
}

void ReleaseAllResources() {
    while (!gSurfaces.IsEmpty()) {
        delete gSurfaces[0].object;
        gSurfaces.RemoveAt(0);
    }
    while (!gFonts.IsEmpty()) {
        delete gFonts[0].object;
        gFonts.RemoveAt(0);
    }
    ReleaseShared(gEffects);
    ReleaseShared(gTracks);
}

CStr LoadText(int id) {
    if (!gInstance) return CStr();
    const CStr text = CStr::FromUtf8(gInstance->String(id));
    return text.Left(std::min(text.Length(), kTextLimit));
}
