/*
 * Opens SDL_image at run time and looks up the two functions used from it, passing the reason to
 * Missing when the library or either function cannot be found.
 */
#include "platform/gapi/ImageLibrary.h"

#include "platform/os/SharedLibrary.h"

using shared_library::Find;

namespace {

bool Missing(const std::string& reason) {
    return shared_library::ReportMissing(
        "SDL_image", reason, "the game runs without its window icon and saves no shots");
}

}  // namespace

bool CImageLibrary::Load() {
    std::string error;
    void* library = shared_library::OpenFirst({"libSDL2_image-2.0.so.0"}, error);
    if (!library) return Missing(error);
    const bool found =
        Find(library, "IMG_Load_RW", loadRw) && Find(library, "IMG_SavePNG_RW", savePngRw);
    // LastError is asked only after a failed lookup.
    return found || Missing(shared_library::LastError());
}
