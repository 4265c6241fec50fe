/*
 * Holds the single shared instance; its pointers start out null.
 */
#include "game/SharedAssets.h"

SharedAssets gShared;
