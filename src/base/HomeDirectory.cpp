/*
 * Looks in the environment first and in the password database second.
 */
#include "base/HomeDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 but a null found; pw_dir points into buffer, so it is
    // returned as a copy.
    if (getpwuid_r(getuid(), &entry, &buffer[0], buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return "";
}
