/*
 * Empties the picture cache, then the sound cache, for shutdown.
 */
#include "app/Resources.h"

void ReleaseAllResources() {
    ReleasePictures();
    ReleaseSounds();
}
