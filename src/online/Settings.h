#pragma once
// Moved to stores/; kept for the game screen until its includes follow.
#include "stores/Settings.h"
