#pragma once
// The cache that loads each picture and font once, on first use, from the module instance and
// keeps it until it is released. Surfaces and fonts belong to the cache. Frame thread.

class CGapiSurface;
class CGapiBitmapFont;

CGapiSurface* GetSurface(int id, const char16_t* type, bool keyFromCorner);
CGapiBitmapFont* GetFont(int id, const char16_t* type, int fontFlags);
void ReleaseSurface(int id);
void ReleasePictures();  // every surface, then every font
