#pragma once
// The settings store: a tree of keys with named values (strings and 32-bit numbers), kept in
// one SQLite database in the data directory. Keys are addressed by their path below the root
// ("Software\qorvel\Frothex\Tournaments\0"); names compare without regard to case; sub-keys
// enumerate in the order they were created. Every write is a transaction of its own, on disk
// before the call returns, so a crash never loses a finished write nor damages the file.
// A file that is not a database, or a damaged one, is kept aside under a new name and the
// store starts empty. One connection for the process; calls are serialised.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

enum class RegType : std::int32_t { kString = 1, kNumber = 4 };

class CRegistry {
public:
    // The store in the data directory, opened on first use.
    static CRegistry& Instance();

    // Opens (or creates) the database file; false when it cannot be had at all.
    bool Open(const std::string& file);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // What happened to a damaged file on opening, for the player; empty when nothing did.
    const std::string& OpenNotice() const { return notice_; }

    bool KeyExists(const std::string& path);
    bool CreateKey(const std::string& path);  // with all its parents
    bool QueryValue(const std::string& path, const std::string& name, RegType& type,
                    std::vector<unsigned char>& data);
    bool SetValue(const std::string& path, const std::string& name, RegType type,
                  const std::vector<unsigned char>& data);  // creates the key
    bool EnumSubKey(const std::string& path, int index, std::string& name);
    // Deletes a key with its values; refused while it has sub-keys.
    bool DeleteKey(const std::string& path);

    struct Value {
        std::string name;
        RegType type;
        std::vector<unsigned char> data;
    };
    bool ListValues(const std::string& path, std::vector<Value>& values);  // in write order

    // Runs the writes up to EndBatch as one transaction (an import: all or nothing).
    bool BeginBatch();
    bool EndBatch(bool commit);

private:
    std::int64_t FindKey(const std::string& path);  // 0 when missing
    std::int64_t MakeKey(const std::string& path);
    bool Begin();
    bool End(bool ok);
    bool KeepDamagedFileAside(const std::string& file);

    sqlite3* db_ = nullptr;
    std::string file_;
    std::string notice_;
    bool batch_ = false;
    std::recursive_mutex lock_;
};
