/*
 * Loads and saves the two window values as numbers in the product key's store, checking the scale
 * in both directions.
 */
#include "app/WindowSettings.h"

#include <algorithm>

#include "platform/registry/Registry.h"
#include "stores/RegStore.h"

namespace {

constexpr int kLargestScale = 16;
const char16_t* const kScaleValue = u"WINDOW_SCALE";
const char16_t* const kFullScreenValue = u"FULL_SCREEN";

}  // namespace

WindowSettings ReadWindowSettings() {
    // The window opens before the store is first made, which is work for after the first frame.
    if (!CRegistry::Exists()) return {};
    const CRegStore store = CRegStore::ProductKey();
    WindowSettings settings;
    std::int32_t scale = 0, fullScreen = 0;
    // A failed read, or a stored 0 or 17, leaves the default scale of 0.
    if (store.ReadNumber(CStr(kScaleValue), scale) && scale >= 1 && scale <= kLargestScale)
        settings.scale = scale;
    if (store.ReadNumber(CStr(kFullScreenValue), fullScreen)) settings.fullScreen = fullScreen != 0;
    return settings;
}

void RememberWindowSettings(const WindowSettings& opened, const WindowSettings& left,
                            bool scaleGiven, bool fullScreenGiven) {
    const CRegStore store = CRegStore::ProductKey();
    // With a given scale of 3, leaving at 3 writes nothing and leaving at 4 writes 4. A scale of 0
    // is not stored, and 20 is stored as 16, which the next read accepts.
    if (left.scale >= 1 && (!scaleGiven || left.scale != opened.scale))
        store.WriteNumber(CStr(kScaleValue), std::min(left.scale, kLargestScale));
    if (!fullScreenGiven || left.fullScreen != opened.fullScreen)
        store.WriteNumber(CStr(kFullScreenValue), left.fullScreen ? 1 : 0);
}
