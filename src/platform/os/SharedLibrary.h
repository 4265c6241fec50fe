#pragma once
// Libraries opened through the dynamic loader on first use, and their functions found by name.
// An opened library is never closed: the loader may have run its constructors, and its
// functions stay in use until the program ends.

#include <dlfcn.h>

namespace shared_library {

// The library of that soname, or null when it is not there.
inline void* Open(const char* soname) {
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Sets function to the library's function of that name; false when it has none.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace shared_library
