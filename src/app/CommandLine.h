#pragma once
// The program's options, read and checked before any window opens.

#include <cstdint>
#include <string>

struct CommandLine {
    std::string dataDir;  // empty: the default
    std::string server;   // HOST[:PORT] or https://HOST[:PORT] for this run; empty: the setting
    bool fullScreen = false;
    bool window = false;  // --window, the default said out loud
    int scale = 0;        // 0: the largest that fits
    bool headless = false;
    std::string scriptPath;
    bool fast = false;
    bool hasEpoch = false;
    std::int64_t epoch = 0;      // seconds since 1970 of the local clock
    int hungRequestMs = 0;       // with --fast: 0 keeps the synchronisation's own
    std::string exportRegistry;  // a file, or "-" for standard output
    std::string importRegistry;
    bool help = false;
    bool version = false;

    // False with error set when an option is unknown, lacks its argument or is malformed.
    bool Parse(int argc, const char* const* argv, std::string& error);
    static const char* Usage();
    static const char* Options();  // what each option does, for --help (and so the manual)
};
