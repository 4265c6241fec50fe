#pragma once
// The caches that load each picture, font, sound effect and music track once, on first use,
// and keep it until shutdown. Surfaces and fonts belong to their cache; effects and tracks are
// shared: the cache holds one reference and every holder adds its own, so an effect a sprite
// still holds outlives the cache. Texts come from the string table, uncached. Frame thread.

#include "app/Str.h"

class CGapiSurface;
class CGapiBitmapFont;
class CSoundEffect;
class CMusicTrack;
class CResourceModule;

// The module the program loads from; the entry stores it before anything loads.
void SetModuleInstance(const CResourceModule* instance);
const CResourceModule* ModuleInstance();

CGapiSurface* GetSurface(int id, const char16_t* type, bool keyFromCorner);
CGapiBitmapFont* GetFont(int id, const char16_t* type, int fontFlags);
CSoundEffect* GetSoundEffect(int id, const char16_t* type);
CMusicTrack* GetMusicTrack(int id, const char16_t* type);
void ReleaseSurface(int id);
void ReleaseAllResources();
CStr LoadText(int id);  // empty when the string table lacks it; cut to 254 characters
