#pragma once
// The shell's view of the program's resources: the module and its texts, the picture cache and
// the sound cache, and their release at shutdown. Frame thread.

#include "engine/PictureCache.h"
#include "platform/resources/ModuleInstance.h"
#include "sound/SoundCache.h"

void ReleaseAllResources();  // the pictures and fonts, then the effects and tracks
