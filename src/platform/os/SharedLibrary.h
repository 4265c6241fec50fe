#pragma once
// Libraries opened through the dynamic loader on first use, and their functions found by name.
// An opened library is never closed: the loader may have run its constructors, and its
// functions stay in use until the program ends.

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace shared_library {

// The loader's reason for the last failed open or find, or what the caller had.
inline std::string LastError(const char* otherwise = "unknown reason") {
    const char* reason = dlerror();
    return reason ? reason : otherwise;
}

// The first library of these sonames that opens, or null; error then holds the loader's reason
// for the first of them.
inline void* OpenFirst(std::initializer_list<const char*> sonames, std::string& error) {
    error.clear();
    for (const char* soname : sonames) {
        if (void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL)) return library;
        if (error.empty()) error = LastError();
    }
    return nullptr;
}

// Sets function to the library's function of that name; false when it has none.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// One line on standard error: which library could not be used, why, and what the game does
// without it. The loaders call it once, when they first fail.
inline bool ReportMissing(const char* library, const std::string& reason, const char* without) {
    std::fprintf(stderr, "frothex: cannot use %s (%s): %s\n", library, reason.c_str(), without);
    return false;
}

}  // namespace shared_library
