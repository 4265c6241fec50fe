#pragma once
// The program's resources: pictures, fonts, sounds, the tune, the icon and the string table,
// found by type name ("GIF", "WAVE", "PTMOD", "ICON") and numeric id. The game's own module is
// embedded in the binary at build time; tests make modules of their own fixtures. Read-only,
// so any thread may use it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct EmbeddedResource {
    const char* type;
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};

// The table the build generates from resources/, ended by an entry with a null type.
extern const EmbeddedResource kEmbeddedResources[];

class CResourceModule {
public:
    struct Bytes {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        explicit operator bool() const { return data != nullptr; }
    };

    CResourceModule() = default;
    explicit CResourceModule(const EmbeddedResource* table);  // ends at a null type

    // The module built into this program.
    static const CResourceModule& Program();

    void Add(const std::string& type, int id, std::vector<unsigned char> bytes);  // owns a copy
    Bytes Find(const std::string& type, int id) const;
    // The string table's text of an id (the "strings" resource: id, a tab, the text a line),
    // as UTF-8; empty when the table lacks it.
    std::string String(int id) const;

private:
    std::map<std::pair<std::string, int>, Bytes> entries_;
    std::vector<std::vector<unsigned char>> owned_;
    std::map<int, std::string> strings_;
    void ReadStrings();
};
