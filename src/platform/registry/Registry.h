#pragma once
// The settings store: a tree of keys with named values (strings and 32-bit numbers), kept in
// one SQLite database in the data directory. Keys are addressed by their path below the root
// ("Software\qorvel\Frothex\Tournaments\0"); names compare without regard to case; sub-keys
// enumerate in the order they were created. Every write is a transaction of its own, on disk
// before the call returns, unless a CRegTransaction groups several into one.
// Every committed write is checkpointed into the main file, so that file alone is a full copy.
// Only a file that SQLite finds is not a database, or corrupt, or whose journal SQLite would
// drop in part, is kept aside with its journal under a new name (the store then starts empty); a
// file that is busy waits, and one that cannot be written is still read. One connection for the
// process; calls are serialised. Written behind (the running game), a write is taken at once and
// goes into the file on a thread of its own, in order; reads see it from the start, and Close waits
// for it. Stands on SQLite 3.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class CRegPending;
class CRegWriter;
struct RegWrite;
enum class RegWriteKind : int;

enum class RegType : std::int32_t { kString = 1, kNumber = 4 };

class CRegistry {
public:
    // How long a call waits for another program's lock on the file before it gives up.
    static constexpr int kBusyWaitMs = 30000;

    // The store in the data directory, opened on the first call (once: a store that cannot
    // be had stays closed for the run, and what went wrong is told on standard error).
    static CRegistry& Instance();
    // Whether the store is open or the data directory holds one yet, without opening or
    // making it: a first start has none, and so nothing to read before its first frame.
    static bool Exists();

    CRegistry();
    ~CRegistry();  // closes
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Opens (or creates) the database file; true when it can at least be read.
    bool Open(const std::string& file);
    // A second connection, for writing, on a file that another store of this program opened
    // (and checked) already: nothing is kept aside, nothing told; false when it cannot be had
    // for writing now.
    bool OpenAlongside(const std::string& file);
    // Writes the journal back into the main file and closes it; also at the program's exit.
    // Written behind, the writes still waiting go in first: when the file stays busy for the
    // busy wait, they are given up and told on standard error.
    void Close();
    // From now on, a write (or a transaction's writes together) is taken at once and put into
    // the file behind the caller's back: a caller is never held up by another program's lock.
    // A write that the store could not take at all (read only, not open) fails as before.
    void WriteBehind(bool on);
    // Waits until every write taken is in the file, or the file stayed busy for about waitMs;
    // true when everything is in. At once when nothing is written behind.
    bool FinishWrites(int waitMs);
    bool IsOpen() const { return db_ != nullptr; }
    // False when writes cannot succeed: the file is read only, unreachable, or not open.
    bool IsWritable() const { return db_ != nullptr && writable_; }
    // What went wrong on opening, for the player; empty when nothing did.
    const std::string& OpenNotice() const { return notice_; }
    // Where a damaged file was kept aside on opening; empty when the file was sound.
    const std::string& DamagedFileKeptAs() const { return keptAs_; }
    void SetBusyWait(int milliseconds);  // kBusyWaitMs unless set
    // A store that another program held when it was opened is opened again, once the lock has
    // gone; true when the store is open. Before a result is saved.
    bool ReopenIfHeld();

    bool KeyExists(const std::string& path);
    bool CreateKey(const std::string& path);  // with all its parents
    bool QueryValue(const std::string& path, const std::string& name, RegType& type,
                    std::vector<unsigned char>& data);
    bool SetValue(const std::string& path, const std::string& name, RegType type,
                  const std::vector<unsigned char>& data);  // creates the key
    bool EnumSubKey(const std::string& path, int index, std::string& name);
    // The names of all sub-keys in creation order, in one query; false when the key is missing.
    bool ListSubKeys(const std::string& path, std::vector<std::string>& names);
    // Deletes a key with its values; refused while it has sub-keys.
    bool DeleteKey(const std::string& path);
    // Deletes a key and everything below it, all or nothing; false when the key is missing.
    bool DeleteTree(const std::string& path);

    struct Value {
        std::string name;
        RegType type;
        std::vector<unsigned char> data;
    };
    bool ListValues(const std::string& path, std::vector<Value>& values);  // in write order
    struct SubKey {
        std::string name;
        std::vector<Value> values;
    };
    // Every sub-key of the key with its values, sub-keys in creation order (their values in
    // no order), in one query; false when the key is missing.
    bool ListSubKeyValues(const std::string& path, std::vector<SubKey>& subKeys);
    // Calls visit for the key at path and every key below it, each before its sub-keys and
    // sub-keys in creation order; false when the key is missing.
    bool VisitTree(const std::string& path,
                   const std::function<void(const std::string& path,
                                            const std::vector<Value>& values)>& visit);

private:
    friend class CRegTransaction;
    friend class CRegSnapshot;
    enum class OpenResult { kOk, kDamaged, kBusy, kUnwritable, kForeign };
    class CQuery;

    OpenResult TryOpen(const std::string& file, bool writable, bool immutable);
    bool KeepDamagedFileAside(const std::string& file);
    static CRegistry& Storage();                    // the one store, as it is
    std::int64_t FindKey(const std::string& path);  // 0 when missing
    bool Behind() const { return pending_ != nullptr; }
    // Written behind: the write is added to the open transaction's writes.
    bool Defer(RegWriteKind kind, const std::string& path, const std::string& name = std::string(),
               RegType type = RegType::kNumber, const std::vector<unsigned char>& data = {});
    void PruneWritten();  // between calls
    // Written behind, the writes the file may not have yet; null otherwise. Taken before the
    // file is read, so that a batch the writer puts in meanwhile is still laid over.
    const CRegPending* Unwritten();
    bool EndBehind();  // End of the outermost transaction, written behind
    void HandOver();   // the open batch is whole: into the file now, or to the writer
    bool PutNow(const std::vector<RegWrite>& writes);
    void StopWriter();  // every write in, or given up and told
    void ReadSubKeyValues(std::int64_t key, std::vector<SubKey>& subKeys);
    std::int64_t MakeKey(const std::string& path);
    void ListValuesOf(std::int64_t key, std::vector<Value>& values);
    // The writes between Begin and End form one transaction; nested pairs join the outer one,
    // and one failure inside makes End of the outermost roll everything back. An outermost
    // pair for reading only takes no lock that keeps writers out: it sees one state.
    bool Begin(bool write = true);
    bool End(bool ok);

    sqlite3* db_ = nullptr;
    bool writable_ = false;
    bool tried_ = false;  // Instance has opened (or failed to open) the data directory's store
    int busyWaitMs_ = kBusyWaitMs;
    int depth_ = 0;        // nesting of Begin
    bool failed_ = false;  // a write of the open transaction failed
    bool writes_ = false;  // the open transaction may write
    std::string notice_;
    std::string keptAs_;
    std::string file_;   // of the last Open
    bool held_ = false;  // the last Open found the file held by another program
    std::map<const char*, sqlite3_stmt*> statements_;  // by the text's address: literals only
    std::unordered_map<std::string, std::int64_t> keyCache_;  // path to id, in a transaction
    std::recursive_mutex lock_;
    std::unique_ptr<CRegPending> pending_;  // written behind
    std::unique_ptr<CRegWriter> writer_;    // made with the first write behind
};
