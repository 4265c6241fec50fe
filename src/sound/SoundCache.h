#pragma once
// The cache that loads each sound effect and music track once, on first use, from the module
// instance. Effects and tracks are shared: the cache holds one reference and every holder adds
// its own, so an effect a sprite still holds outlives the cache. Frame thread.

class CSoundEffect;
class CMusicTrack;

CSoundEffect* GetSoundEffect(int id, const char16_t* type);
CMusicTrack* GetMusicTrack(int id, const char16_t* type);
void ReleaseSounds();  // every effect, then every track: the cache's references
