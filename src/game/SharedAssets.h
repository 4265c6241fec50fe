#pragma once
// The fonts and sounds every screen and the game use, loaded by the intro and kept for the
// whole run. The caches own them; these are borrowed pointers. Primary thread.

class CGapiBitmapFont;
class CSoundEffect;

struct SharedAssets {
    CGapiBitmapFont* mainFont = nullptr;
    CGapiBitmapFont* largeFont = nullptr;
    CGapiBitmapFont* smallFont = nullptr;
    CSoundEffect* buttonClick = nullptr;
    CSoundEffect* keyClick = nullptr;
    CSoundEffect* toggleClick = nullptr;
    CSoundEffect* backgroundLoop = nullptr;
};
extern SharedAssets gShared;
