#pragma once
// One key of the settings store, addressed by its path below the user's root, with whole-value
// reads and writes of strings and 32-bit numbers, the enumeration of its sub-keys and the
// deletion of its tree. It holds nothing open: every call opens the key, does its work and
// closes it again, so stores are cheap and short-lived. Strings are stored as UTF-16 without a
// terminating zero. Every call returns whether all it did succeeded; an output argument
// changes only on success.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Str.h"

class CRegStore {
public:
    static constexpr int kCurrentUser = 1;  // the only root this program uses

    CRegStore(int root, const CStr& path) : root_(root), path_(path) {}
    virtual ~CRegStore() = default;

    // The product key, whose path is the text of a string resource (10).
    static bool OpenProductKey(int stringId, CRegStore& store);
    // The product key of the program's string table.
    static CRegStore ProductKey();

    bool ReadString(const CStr& name, CStr& out) const;  // at most 1023 characters
    bool ReadStringOfLength(const CStr& name, CStr& out, int length) const;
    bool WriteString(const CStr& name, const CStr& text) const;
    bool ReadNumber(const CStr& name, std::int32_t& out) const;
    bool WriteNumber(const CStr& name, std::int32_t value) const;
    // The stored number, or the fallback, which is then written back for next time.
    std::int32_t ReadNumberOrWrite(const CStr& name, std::int32_t fallback) const;
    bool EnumSubKey(int index, CStr& name) const;
    // The names of all sub-keys in the order they were made, at the cost of one enumeration.
    bool ListSubKeys(std::vector<CStr>& names) const;
    // The values of one sub-key, read all at once: each as its own read would give it.
    class CValues {
    public:
        bool ReadString(const char* name, CStr& out) const;
        bool ReadStringOfLength(const char* name, CStr& out, int length) const;
        bool ReadNumber(const char* name, std::int32_t& out) const;
        CStr name;  // the sub-key's

    private:
        friend class CRegStore;
        const std::vector<unsigned char>* Find(const char* name) const;
        std::vector<std::pair<std::string, std::vector<unsigned char>>> values_;
    };
    // Every sub-key with its values in one read, in the order they were made.
    bool ListSubKeyValues(std::vector<CValues>& subKeys) const;
    // Deletes the key and everything below it, all or nothing; false when any part of it
    // stays or the key does not exist.
    bool DeleteTree() const;

    // False when the store cannot keep what is written this run (it is read only or missing).
    static bool CanWrite();
    // False once what is written stops being kept during the run (a browser's storage that
    // takes no more); true again when it is kept again.
    static bool KeepsWrites();
    // Where a damaged settings file was kept when the store started afresh; empty when it was
    // sound.
    static CStr DamagedFileKeptAs();

    int Root() const { return root_; }
    const CStr& Path() const { return path_; }

private:
    bool ReadText(const CStr& name, CStr& out, int maxCharacters) const;

    int root_;
    CStr path_;
};
