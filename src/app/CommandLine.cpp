#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "online/ServerAddress.h"

namespace {

bool ParseWhole(const char* text, long long low, long long high, long long& value) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

const char* CommandLine::Usage() {
    return "usage: frothex [--data-dir DIR] [--server HOST[:PORT]] [--fullscreen | --window]\n"
           "               [--scale N] [--headless] [--script FILE [--fast] [--epoch SECONDS]]\n"
           "               [--export-registry FILE|-] [--import-registry FILE]\n"
           "               [--help] [--version]\n";
}

bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto argument = [&](const char* what) -> const char* {
            if (i + 1 < argc) return argv[++i];
            error = option + " needs " + what;
            return nullptr;
        };
        long long number = 0;
        if (option == "--data-dir") {
            const char* dir = argument("a directory");
            if (!dir) return false;
            if (!*dir) {
                error = "--data-dir needs a directory, not an empty name";
                return false;
            }
            dataDir = dir;
        } else if (option == "--server") {
            const char* address = argument("HOST[:PORT]");
            if (!address) return false;
            CServerAddress parsed;
            if (!CServerAddress::Parse(CStr::FromUtf8(address), parsed)) {
                error = std::string("--server takes HOST[:PORT] or https://HOST[:PORT], not '") +
                        address + "'";
                return false;
            }
            server = address;
        } else if (option == "--fullscreen") {
            fullScreen = true;
        } else if (option == "--window") {
            fullScreen = false;
        } else if (option == "--scale") {
            const char* n = argument("a whole number from 1 to 16");
            if (!n) return false;
            if (!ParseWhole(n, 1, 16, number)) {
                error = std::string("--scale takes a whole number from 1 to 16, not '") + n + "'";
                return false;
            }
            scale = static_cast<int>(number);
        } else if (option == "--headless") {
            headless = true;
        } else if (option == "--script") {
            const char* path = argument("a file");
            if (!path) return false;
            scriptPath = path;
        } else if (option == "--fast") {
            fast = true;
        } else if (option == "--epoch") {
            const char* n = argument("seconds since 1970");
            if (!n) return false;
            if (!ParseWhole(n, 0, 253402300799LL, number)) {
                error = std::string("--epoch takes whole seconds since 1970, not '") + n + "'";
                return false;
            }
            hasEpoch = true;
            epoch = number;
        } else if (option == "--export-registry") {
            const char* file = argument("a file, or - for standard output");
            if (!file) return false;
            exportRegistry = file;
        } else if (option == "--import-registry") {
            const char* file = argument("a file");
            if (!file) return false;
            importRegistry = file;
        } else if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--version") {
            version = true;
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    if (fast && scriptPath.empty()) {
        error = "--fast goes with --script";
        return false;
    }
    if (hasEpoch && !fast) {
        error = "--epoch goes with --script and --fast";
        return false;
    }
    return true;
}
