// The browser's copy: SDL_image is linked into the program, there being no loader for it.
#include "platform/gapi/ImageLibrary.h"

bool CImageLibrary::Load() {
    loadRw = &::IMG_Load_RW;
    savePngRw = &::IMG_SavePNG_RW;
    return true;
}
