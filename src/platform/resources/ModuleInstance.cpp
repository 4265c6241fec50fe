/*
 * Keeps one unowned pointer to a resource module, which LoadText looks up at each call; until it
 * is set, every text comes back empty.
 */
#include "platform/resources/ModuleInstance.h"

#include <algorithm>

#include "platform/resources/ResourceModule.h"

namespace {

const CResourceModule* gInstance = nullptr;

constexpr int kTextLimit = 254;

}  // namespace

void SetModuleInstance(const CResourceModule* instance) {
    gInstance = instance;
}

const CResourceModule* ModuleInstance() {
    return gInstance;
}

CStr LoadText(int id) {
    if (!gInstance) return CStr();
    const CStr text = CStr::FromUtf8(gInstance->String(id));
    return text.Left(std::min(text.Length(), kTextLimit));
}
