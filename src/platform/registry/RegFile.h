#pragma once
// The store's tree in the classic REGEDIT4 text form, for backups and for tests:
//   REGEDIT4
//
//   [Software\qorvel\Frothex]
//   "MUSIC_ONOFF"=dword:00000001
//   "TOURNAMENT_TITLE"="Spring Cup"
// A string that does not read as text is written as hex(1): with its UTF-16 bytes.

#include <cstddef>
#include <string>

class CRegistry;

class CRegFile {
public:
    // The largest file an import reads; a larger one is refused before it is read whole.
    static constexpr std::size_t kMaxImportBytes = 64u << 20;
    // The deepest key an import makes, in keys from the root; the game's own go 6 deep.
    static constexpr std::size_t kMaxKeyDepth = 64;

    // The key at path and everything below it, keys in creation order.
    static std::string Export(CRegistry& registry, const std::string& path);
    // Merges the text in one transaction. Only keys at or below productKey, at most
    // kMaxKeyDepth deep, and texts of valid UTF-8 are taken; on an error nothing changes and
    // error names the file and the line.
    static bool Import(CRegistry& registry, const std::string& text, const std::string& name,
                       const std::string& productKey, std::string& error);
    // Reads the file (at most kMaxImportBytes, in memory as large as the file) and imports it.
    static bool ImportFile(CRegistry& registry, const std::string& file,
                           const std::string& productKey, std::string& error);
};
