#pragma once
// SDL_image, loaded the first time a picture that is not a GIF is read or a picture is saved
// (the window's icon, a script's shots) rather than with the program: it and the decoders it
// brings along (PNG, JPEG, TIFF, WebP) cost every start a dozen libraries before the first
// frame, and the program's own pictures are GIFs, which it reads itself. Loaded once, never
// unloaded; any thread. A library that cannot be used is told once on standard error.

#include <SDL_image.h>

class CImageLibrary {
public:
    // The library; null when it cannot be loaded.
    static const CImageLibrary* Get() {
        static const CImageLibrary* const loaded = [] {
            static CImageLibrary library;
            return library.Load() ? &library : nullptr;
        }();
        return loaded;
    }

    decltype(&::IMG_Load_RW) loadRw = nullptr;
    decltype(&::IMG_SavePNG_RW) savePngRw = nullptr;

private:
    CImageLibrary() = default;
    bool Load();  // the desktop's and the browser's own
};
