/*
 * Keeps one path for the whole process: the default from the environment on first use, or whatever
 * SetPath last put there, which Path and Ensure then read.
 */
#include "platform/os/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string& Current() {
    static std::string path = CDataDir::DefaultPath();
    return path;
}

}  // namespace

void CDataDir::SetPath(const std::string& path) {
    Current() = path;
}

const std::string& CDataDir::Path() {
    return Current();
}

bool CDataDir::Ensure() {
    std::error_code error;
    std::filesystem::create_directories(Current(), error);
    // create_directories also returns false when the directory already exists, so the answer comes
    // from looking at the path.
    return std::filesystem::is_directory(Current(), error);
}

std::string CDataDir::HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // Started without a login's environment: the password database knows the home.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
    passwd entry{};
    passwd* found = nullptr;
    // The call returns 0 with found null when the user has no entry. The strings of entry lie in
    // buffer, so pw_dir is copied out on return.
    if (getpwuid_r(getuid(), &entry, &buffer[0], buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return "";
}

std::string CDataDir::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/frothex";
    const std::string home = HomeDirectory();
    return home.empty() ? std::string() : home + "/.local/share/frothex";
}
