#pragma once
// The directory that holds the program's lasting files (its settings database, the lock that
// keeps one copy running): --data-dir, or $XDG_DATA_HOME/frothex, or ~/.local/share/frothex.

#include <string>

class CDataDir {
public:
    static void SetPath(const std::string& path);
    static const std::string& Path();
    // Creates the directory and its parents; false when that is impossible.
    static bool Ensure();
    // $XDG_DATA_HOME/frothex or HOME/.local/share/frothex; empty when there is no home.
    static std::string DefaultPath();
};
