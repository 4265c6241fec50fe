/*
 * Turns the program's arguments into settings and holds the help texts. Parse reads from left to
 * right and stops at the first mistake, returning false with a message in error; settings read up
 * to then stay changed. Rules about which options go together are checked after the loop, so the
 * order on the command line does not matter.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "online/ServerAddress.h"

namespace {

// The whole text must be a number: "12x" stops before its end and fails, and an empty text is
// refused first because strtoll would read it as 0. Leading spaces and a plus sign pass, as
// strtoll takes them. The value is written even when the range check fails, so use it only after
// true.
bool ParseWhole(const char* text, long long low, long long high, long long& value) {
    if (!text || !*text) return false;
    // strtoll sets errno on overflow but does not clear it, so an older error would otherwise make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

const char* CommandLine::Usage() {
    return "usage: frothex [--data-dir DIR] [--server HOST[:PORT]] [--fullscreen | --window]\n"
           "               [--scale N] [--headless]\n"
           "               [--script FILE [--fast] [--epoch SECONDS] [--hung-request MS]]\n"
           "               [--export-registry FILE|-] [--import-registry FILE]\n"
           "               [--help] [--version]\n";
}

const char* CommandLine::Options() {
    // The ranges and defaults are repeated here as text; change them together with the checks in
    // Parse.
    return "\n"
           "Options:\n"
           "  --data-dir DIR        keep settings, tournaments and results in DIR (default\n"
           "                        $XDG_DATA_HOME/frothex); one copy runs per directory\n"
           "  --server HOST[:PORT]  the tournament server for this run (also https://HOST)\n"
           "  --fullscreen          open on the whole screen for this run\n"
           "  --window              open in a window for this run\n"
           "  --scale N             the window is N times 320 by 240 pixels for this run (1 to\n"
           "                        16, lowered to fit the desktop)\n"
           "  --headless            no window and no sound device\n"
           "  --script FILE         play a script of player's input, one command a line\n"
           "  --fast                with --script: program time passes only while it waits\n"
           "  --epoch SECONDS       with --fast: the local clock starts at these seconds\n"
           "                        since 1970\n"
           "  --hung-request MS     with --fast: a server request hung this many milliseconds\n"
           "                        of real time lets program time run on (1 to 10000,\n"
           "                        default 10000)\n"
           "  --export-registry FILE|-\n"
           "                        write the settings and tournaments as REGEDIT4 text, and\n"
           "                        exit\n"
           "  --import-registry FILE\n"
           "                        merge such a text into the settings, and exit\n"
           "  -h, --help            show this text, and exit\n"
           "  --version             show the version, and exit\n"
           "\n"
           "Without --scale, --fullscreen or --window the window opens as it was left last time.\n"
           "F11 switches full screen; any key pauses a level and minimises the window.\n";
}

// An option given twice keeps its last value.
bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // --option=value is --option value.
        std::string inlineValue;
        bool hasInline = false;
        // Split at the first equals sign, so "--data-dir=a=b" names the directory "a=b". Short
        // options are not split: "-h=1" ends up as an unknown option.
        const std::size_t equals = option.find('=');
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option.erase(equals);
            hasInline = true;
        }
        // Starts false only for an inline value and turns true when the option asks for it.
        // "--headless=1" never asks, so the check at the end of the turn refuses it.
        bool taken = !hasInline;
        // Gives the inline value or else moves i on to the next argument, so call it once per
        // option. Null means error is already filled in. An inline result points into inlineValue
        // and is good only within this turn of the loop.
        auto argument = [&](const char* what) -> const char* {
            taken = true;
            const char* value = hasInline      ? inlineValue.c_str()
                                : i + 1 < argc ? argv[++i]
                                               : nullptr;
            if (!value) {
                error = option + " needs " + what;
                return nullptr;
            }
            // A forgotten value must not swallow the next option.
            if (std::string(value).rfind("--", 0) == 0) {
                // "--script --fast" ends here instead of opening a file named "--fast". A single
                // dash gets through: "-" stands for standard output in --export-registry, and "-5"
                // is left for the number check to refuse.
                error = option + " needs " + what + ", not the option '" + value + "'";
                return nullptr;
            }
            return value;
        };
        long long number = 0;
        if (option == "--data-dir") {
            const char* dir = argument("a directory");
            if (!dir) return false;
            // "--data-dir=" gives an empty text, not null, so argument() lets it pass.
            if (!*dir) {
                error = "--data-dir needs a directory, not an empty name";
                return false;
            }
            dataDir = dir;
        } else if (option == "--server") {
            const char* address = argument("HOST[:PORT]");
            if (!address) return false;
            CServerAddress parsed;
            // Parsed only to check the form; the setting keeps the text as typed.
            if (!CServerAddress::Parse(CStr::FromUtf8(address), parsed)) {
                error = std::string("--server takes HOST[:PORT] or https://HOST[:PORT], not '") +
                        address + "'";
                return false;
            }
            server = address;
        } else if (option == "--fullscreen") {
            fullScreen = true;
        } else if (option == "--window") {
            window = true;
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
            // 0 is a valid start, so a separate flag tells "--epoch 0" from no --epoch.
            hasEpoch = true;
            epoch = number;
        } else if (option == "--hung-request") {
            const char* n = argument("milliseconds");
            if (!n) return false;
            if (!ParseWhole(n, 1, 10000, number)) {
                error = std::string("--hung-request takes milliseconds from 1 to 10000, not '") +
                        n + "'";
                return false;
            }
            hungRequestMs = static_cast<int>(number);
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
            // Arguments without any dash land here too, as the program takes no plain ones.
            error = "unknown option '" + option + "'";
            return false;
        }
        if (!taken) {
            error = option + " takes no value";
            return false;
        }
    }
    if (fullScreen && window) {
        error = "--fullscreen and --window exclude each other: choose one";
        return false;
    }
    // An empty name, as from "--script=", counts as no script here.
    if (fast && scriptPath.empty()) {
        error = "--fast goes with --script";
        return false;
    }
    // --fast has just been shown to come with a script, so this test covers both options the
    // message names.
    if (hasEpoch && !fast) {
        error = "--epoch goes with --script and --fast";
        return false;
    }
    // 0 can mean "not given" because the smallest value accepted is 1.
    if (hungRequestMs != 0 && !fast) {
        error = "--hung-request goes with --script and --fast";
        return false;
    }
    return true;
}
