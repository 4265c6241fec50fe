/*
 * Looks up a picture or font by its id and, on a miss, builds it and adds it to a file-wide list
 * that owns it. Later callers get the same pointer, which is good only until a release deletes the
 * object.
 */
#include "engine/PictureCache.h"

#include "base/ResourceCache.h"
#include "platform/gapi/GapiBitmapFont.h"
#include "platform/resources/ModuleInstance.h"

namespace {

CGrowArray<CacheEntry<CGapiSurface>> gSurfaces;
CGrowArray<CacheEntry<CGapiBitmapFont>> gFonts;

}  // namespace

CGapiSurface* GetSurface(int id, const char16_t* type, bool keyFromCorner) {
    // The id alone decides a hit; type and keyFromCorner matter only on the first load.
    if (CGapiSurface* cached = CacheLookup(gSurfaces, id)) return cached;
    auto* surface = new CGapiSurface();
    surface->CreateSurface(ModuleInstance(), id, type);
    gSurfaces.Add({id, type, surface});
    if (keyFromCorner) surface->SetColorKey(surface->GetPixel(0, 0));
    return surface;
}

CGapiBitmapFont* GetFont(int id, const char16_t* type, int fontFlags) {
    if (CGapiBitmapFont* cached = CacheLookup(gFonts, id)) return cached;
    auto* font = new CGapiBitmapFont();
    font->CreateSurface(ModuleInstance(), id, type);
    font->SetColorKey(font->GetPixel(0, 4));
    font->CreateFont(static_cast<std::uint32_t>(fontFlags), nullptr);
    gFonts.Add({id, type, font});
    return font;
}

void ReleaseSurface(int id) {
    // The index stays put after a removal, since the next entry has moved into its place.
    for (int i = 0; i < gSurfaces.Count();) {
        if (gSurfaces[i].id == id) {
            delete gSurfaces[i].object;
            gSurfaces.RemoveAt(i);
        } else {
            ++i;
        }
    }
}

void ReleasePictures() {
    while (!gSurfaces.IsEmpty()) {
        delete gSurfaces[0].object;
        gSurfaces.RemoveAt(0);
    }
    while (!gFonts.IsEmpty()) {
        delete gFonts[0].object;
        gFonts.RemoveAt(0);
    }
}
