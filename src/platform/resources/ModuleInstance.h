#pragma once
// The resource module the program loads from, and the texts of its string table. The entry
// stores the module before anything loads. Frame thread.

#include "base/Str.h"

class CResourceModule;

void SetModuleInstance(const CResourceModule* instance);
const CResourceModule* ModuleInstance();

CStr LoadText(int id);  // empty when the string table lacks it; cut to 254 characters
