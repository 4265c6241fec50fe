#pragma once
// The compose table the window's input method reads when the video system starts. The
// system's table for a UTF-8 locale holds thousands of sequences, and reading it costs every
// start milliseconds before the first frame; yet the game's text fields take only the
// characters of its on-screen keys, plain ASCII, which a few dozen of those sequences give
// (dead keys before a space, Compose and two keys). So, unless the player chose a table of
// their own, the input method reads the game's: those sequences only, kept in the data
// directory. Before the video system starts, while the program has one thread.

#include <string>

class CComposeTable {
public:
    // The sequences of the game's table, in the format of the X compose files.
    static const char* Text();
    // Writes the table into dir when it is not there as it should be, and points the input
    // method at it (XCOMPOSEFILE), unless XCOMPOSEFILE or one of the player's own tables is
    // there; home is the player's home directory. False when the system's table stays.
    static bool Use(const std::string& dir, const std::string& home);
};
