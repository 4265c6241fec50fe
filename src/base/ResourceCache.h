#pragma once
// A cache of objects loaded by resource id, as the picture cache keeps them: the
// first holder of an id wins, entries keep the order they were loaded in.

#include "base/GrowArray.h"

template <typename T>
struct CacheEntry {
    int id;
    const char16_t* type;  // as the caller passed it; kept, never compared
    T* object;
    bool operator==(const CacheEntry& other) const { return object == other.object; }
};

template <typename T>
T* CacheLookup(const CGrowArray<CacheEntry<T>>& cache, int id) {
    for (const auto& e : cache)
        if (e.id == id) return e.object;
    return nullptr;
}
