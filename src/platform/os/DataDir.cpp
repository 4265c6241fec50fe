/*
 * Holds one process-wide directory path, which starts as the default and can be replaced through
 * SetPath.
 */
#include "platform/os/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/HomeDirectory.h"

namespace {

std::string& Current() {
    // Initialised on the first call, even when that call comes from SetPath.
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
    // This check decides, since create_directories also returns false for a directory that already
    // exists.
    return std::filesystem::is_directory(Current(), error);
}

std::string CDataDir::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/frothex";
    const std::string home = HomeDirectory();
    return home.empty() ? std::string() : home + "/.local/share/frothex";
}
