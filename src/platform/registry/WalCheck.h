#pragma once
// Reads a settings file's write-ahead journal (the "-wal" file beside it) the way SQLite does
// when it opens the file, and tells whether SQLite would silently drop part of it: a journal
// whose header is broken, or a frame of the journal's own run whose checksum fails. Either
// way committed settings and results would vanish without a word, so the store keeps both
// files aside instead. An unfinished last transaction (a kill inside a save) is no damage:
// SQLite rolls it back and every transaction committed before it stays.

#include <string>

class CWalCheck {
public:
    // Why the file and its journal would lose committed writes on opening; empty when they
    // would not (no journal, an empty one, or a sound one).
    static std::string Damage(const std::string& file);
};
