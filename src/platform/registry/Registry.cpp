/*
 * Keeps a tree of keys and typed values in an SQLite file, where each key row holds its parent's
 * id and 0 stands for the root. Open settles whether the file can be written, only read or not
 * used, and moves a damaged one aside. A write either runs between Begin and End on the file or,
 * when written behind, becomes a pending write that HandOver stores at once or leaves to the
 * writer's thread. Most reads lay the pending writes over the file's rows. Begin and End nest by
 * depth_, and the recursive mutex lets public methods call one another.
 */
#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "platform/os/DataDir.h"
#include "platform/registry/RegPending.h"
#include "platform/registry/RegWriter.h"
#include "platform/registry/StoreFlush.h"
#include "platform/registry/WalCheck.h"

namespace {

std::string StoreFile() {
    return CDataDir::Path() + "/registry.sqlite3";
}

// AUTOINCREMENT gives a new row a higher number than any before it, so ordering by id or seq is
// creation order. NOCASE inside the UNIQUE pairs makes "Music" and "MUSIC" one name under the same
// parent. No foreign key ties the tables together, so a delete has to clear the values and the
// sub-keys itself.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS vals("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, name));"
    "CREATE INDEX IF NOT EXISTS keys_in_order ON keys(parent, id);";

const char* const kFindKey = "SELECT id FROM keys WHERE parent = ? AND name = ?";
// A key that is there already is no error; its id is looked up afterwards with kFindKey.
const char* const kAddKey = "INSERT INTO keys(parent, name) VALUES(?, ?) ON CONFLICT DO NOTHING";
const char* const kSubKeys = "SELECT id, name FROM keys WHERE parent = ? ORDER BY id";
const char* const kSubKeyAt = "SELECT name FROM keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?";
const char* const kAnySubKey = "SELECT 1 FROM keys WHERE parent = ? LIMIT 1";
const char* const kQueryValue = "SELECT type, data FROM vals WHERE key = ? AND name = ?";
// The update leaves seq and name alone, so a value set again keeps its place in the list and its
// first spelling.
const char* const kSetValue =
    "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?) "
    "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data";
const char* const kListValues = "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq";
// The LEFT JOIN keeps a sub-key without values as one row whose value columns are NULL. Ordering
// by id keeps the rows of one sub-key together.
const char* const kSubKeyValues =
    "SELECT keys.id, keys.name, vals.name, vals.type, vals.data FROM keys"
    " LEFT JOIN vals ON vals.key = keys.id WHERE keys.parent = ? ORDER BY keys.id";
const char* const kDeleteValues = "DELETE FROM vals WHERE key = ?";
const char* const kDeleteKey = "DELETE FROM keys WHERE id = ?";
// Starts from the bound id and adds children until none are left. It must run before kTreeKeys,
// because it finds the keys through the rows that statement deletes.
const char* const kTreeValues =
    "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL"
    " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
    " DELETE FROM vals WHERE key IN tree";
const char* const kTreeKeys =
    "WITH RECURSIVE tree(id) AS (SELECT ? UNION ALL"
    " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
    " DELETE FROM keys WHERE id IN tree";

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // The added backslash closes the last part. Empty parts are dropped, so "\A\\B\" gives A and
    // B, and an empty path gives no parts.
    for (char c : path + "\\") {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    return parts;
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// For a URI: the path with the characters a URI gives a meaning to escaped.
std::string UriPath(const std::string& file) {
    std::string out;
    char escaped[4];
    for (unsigned char c : file) {
        // "50%?" becomes "50%25%3F". The unsigned char keeps bytes from 0x80 up positive, so each
        // gives two hex digits and the text with its end fits the four chars.
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// One use of a prepared statement. The registry keeps each statement once prepared; a
// statement already in use (a nested call) is prepared afresh for this use.
class CRegistry::CQuery {
public:
    // A statement in use leaves a null in its slot, so a nested use of the same SQL prepares its
    // own and does not reset the outer one's rows.
    CQuery(CRegistry& registry, const char* sql) : registry_(registry), sql_(sql) {
        auto found = registry_.statements_.find(sql);
        if (found != registry_.statements_.end() && found->second) {
            stmt_ = found->second;
            found->second = nullptr;
        } else if (sqlite3_prepare_v2(registry_.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            stmt_ = nullptr;
        }
    }
    ~CQuery() {
        if (!stmt_) return;
        // The reset ends the statement's hold on the file; without it a read stopped after its
        // first row would stay open.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        sqlite3_stmt*& slot = registry_.statements_[sql_];
        // A nested use ended first and put its statement back, so this second one is freed.
        if (slot) {
            sqlite3_finalize(stmt_);
        } else {
            slot = stmt_;
        }
    }
    CQuery(const CQuery&) = delete;
    CQuery& operator=(const CQuery&) = delete;

    // With no statement the Bind calls do nothing and Step and Run return false, so a chain needs
    // no check in between.
    CQuery& Bind(int i, std::int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    CQuery& Bind(int i, const std::string& v) {
        if (stmt_)
            sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    CQuery& Bind(int i, const std::vector<unsigned char>& v) {
        // An empty vector may have a null data pointer, which SQLite would store as NULL and the
        // NOT NULL column would refuse; the empty literal binds a blob of no bytes.
        if (stmt_)
            sqlite3_bind_blob(stmt_, i, v.empty() ? "" : static_cast<const void*>(v.data()),
                              static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // False both at the end of the rows and on an error; the two are not told apart.
    bool Step() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    sqlite3_stmt* Statement() const { return stmt_; }
    bool Run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // The length is asked after the text, since fetching the text may convert the value and
        // change its byte count.
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::vector<unsigned char> Blob(int column) {
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
        // A blob of no bytes comes back as a null pointer with length 0, which gives an empty
        // vector.
        return std::vector<unsigned char>(b, b + sqlite3_column_bytes(stmt_, column));
    }

private:
    CRegistry& registry_;
    const char* sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Opening

CRegistry::CRegistry() = default;

CRegistry::~CRegistry() {
    Close();
}

CRegistry& CRegistry::Storage() {
    static CRegistry registry;
    return registry;
}

bool CRegistry::Exists() {
    CRegistry& registry = Storage();
    std::lock_guard<std::recursive_mutex> guard(registry.lock_);
    std::error_code ignored;
    // Asks without opening, since going through Instance would create the file.
    return registry.IsOpen() || std::filesystem::exists(StoreFile(), ignored);
}

CRegistry& CRegistry::Instance() {
    CRegistry& registry = Storage();
    std::lock_guard<std::recursive_mutex> guard(registry.lock_);
    if (!registry.tried_ && !registry.IsOpen()) {
        // The store is opened here at most once. A failure leaves the registry closed, and callers
        // still get it; a file that was merely held is tried again by ReopenIfHeld.
        registry.tried_ = true;
        if (CDataDir::Ensure()) {
            registry.Open(StoreFile());
        } else {
            registry.notice_ = "the data directory " + CDataDir::Path() +
                               " cannot be made; the game runs with default settings and "
                               "results will not be saved.";
        }
        if (!registry.OpenNotice().empty())
            std::fprintf(stderr, "frothex: %s\n", registry.OpenNotice().c_str());
    }
    return registry;
}

void CRegistry::SetBusyWait(int milliseconds) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    busyWaitMs_ = milliseconds;
    if (db_) sqlite3_busy_timeout(db_, busyWaitMs_);
}

bool CRegistry::KeepDamagedFileAside(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string aside = file + ".damaged";
    // Takes the first free name, ".damaged", then ".damaged-2", ".damaged-3", so an earlier kept
    // file is not overwritten.
    for (int n = 2; fs::exists(aside, error); ++n)
        aside = file + ".damaged-" + std::to_string(n);
    // A journal beside a missing file is kept aside alone.
    if (fs::exists(file, error)) fs::rename(file, aside, error);
    if (error) {
        notice_ = "the settings file " + file + " is damaged and cannot be moved aside (" +
                  error.message() +
                  "); the game runs with default settings and results will not be saved.";
        return false;
    }
    // The journal files move with the database: left behind, they would be taken for those of the
    // new file of the same name.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::is_regular_file(file + suffix, ignored))
            fs::rename(file + suffix, aside + suffix, ignored);
    }
    keptAs_ = aside;
    notice_ = "the settings file " + file + " was damaged; it is kept as " + aside +
              " and the game starts with default settings.";
    return true;
}

// One attempt at a connection; on anything but kOk the connection is closed again and the
// notice holds SQLite's reason.
CRegistry::OpenResult CRegistry::TryOpen(const std::string& file, bool writable, bool immutable) {
    // Only the immutable form is a URI and needs escaping; otherwise the name goes to SQLite as it
    // stands.
    const std::string name = immutable ? "file:" + UriPath(file) + "?immutable=1" : file;
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                               : SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    OpenResult result = OpenResult::kOk;
    auto judge = [&](int code) {
        // An extended code carries its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xFF is 5, SQLITE_BUSY.
        switch (code & 0xFF) {
            case SQLITE_OK:
            case SQLITE_ROW:
            case SQLITE_DONE:
                return OpenResult::kOk;
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return OpenResult::kDamaged;
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return OpenResult::kBusy;
            default:
                return OpenResult::kUnwritable;
        }
    };
    std::string reason;
    if (rc != SQLITE_OK) {
        result = OpenResult::kUnwritable;
        reason = sqlite3_errstr(rc);
    } else {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyWaitMs_);
        // SQLite opens a write-protected file for reading without an error, so a writable open has
        // to ask what it got.
        if (writable && sqlite3_db_readonly(db_, "main") == 1) {
            result = OpenResult::kUnwritable;
            reason = "the file is read only";
        }
    }
    if (result == OpenResult::kOk) {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check);
        // quick_check gives the single row "ok" or rows that describe the damage. The first row is
        // enough, and judge takes SQLITE_ROW as success.
        if (rc == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok")
            rc = SQLITE_CORRUPT;
        sqlite3_finalize(check);
        result = judge(rc);
        if (result == OpenResult::kOk && writable) {
            // WAL lets other programs read while one writes, and FULL syncs the journal at each
            // commit, so a finished commit outlasts a power cut. Each step runs only if the one
            // before it succeeded.
            rc = Exec(db_, "PRAGMA journal_mode=WAL");
            if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=FULL");
            if (rc == SQLITE_OK) rc = Exec(db_, kSchema);
            result = judge(rc);
        }
        if (result != OpenResult::kOk) reason = sqlite3_errmsg(db_);
    }
    if (result == OpenResult::kOk) {
        // A database of some other program: its tables do not have our columns.
        sqlite3_stmt* probe = nullptr;
        // Preparing is enough to check the column names; no statement is run.
        for (const char* sql : {"SELECT id, parent, name FROM keys LIMIT 0",
                                "SELECT seq, key, name, type, data FROM vals LIMIT 0"}) {
            rc = sqlite3_prepare_v2(db_, sql, -1, &probe, nullptr);
            sqlite3_finalize(probe);
            // A read-only store that was never written has no tables; it reads as empty.
            const bool emptyStore =
                !writable &&
                std::string(sqlite3_errmsg(db_)).find("no such table") != std::string::npos;
            if (rc != SQLITE_OK && !emptyStore) {
                // A missing table or column gives the plain SQLITE_ERROR, which judge calls
                // unwritable; here it means another program's database. Damage and a lock keep
                // their own results.
                result = judge(rc) == OpenResult::kOk || judge(rc) == OpenResult::kUnwritable
                             ? OpenResult::kForeign
                             : judge(rc);
                reason = sqlite3_errmsg(db_);
                break;
            }
        }
    }
    if (result != OpenResult::kOk) {
        notice_ = reason;
        Close();
    }
    return result;
}

bool CRegistry::ReopenIfHeld() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A store closed for another reason than a lock is not tried again, as held_ is set only after
    // a busy result.
    if (db_ || !held_) return db_ != nullptr;
    // The caller is not kept waiting: the file is free now, or it stays closed until next time.
    const int wait = busyWaitMs_;
    if (Behind()) busyWaitMs_ = 0;
    const bool opened = Open(file_);
    busyWaitMs_ = wait;
    // TryOpen gave the new connection the shortened wait, so the usual one is set on it again.
    if (db_) sqlite3_busy_timeout(db_, busyWaitMs_);
    if (!opened) return false;
    std::fprintf(stderr, "frothex: the settings file %s is free again; results are saved\n",
                 file_.c_str());
    return true;
}

// Skips the journal check and the moving aside that Open does, because the store's own connection
// has this file in use. A failure leaves SQLite's reason in notice_, which the writer prints.
bool CRegistry::OpenAlongside(const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Close();
    file_ = file;
    writable_ = true;
    return TryOpen(file, true, false) == OpenResult::kOk;
}

bool CRegistry::Open(const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Closed before file_ changes, because closing finishes the pending writes of the old file and
    // names it if they are lost.
    Close();
    file_ = file;
    held_ = false;
    notice_.clear();
    keptAs_.clear();
    writable_ = true;
    // SQLite would drop a broken journal without a word; it is damage like a broken file.
    const std::string journalDamage = CWalCheck::Damage(file);
    OpenResult result = journalDamage.empty() ? TryOpen(file, true, false) : OpenResult::kDamaged;
    if (result == OpenResult::kDamaged) {
        if (!KeepDamagedFileAside(file)) return false;
        const std::string aside = notice_;
        // The name is free now, so this creates an empty store. If that fails too, the new result
        // goes through the cases below.
        result = TryOpen(file, true, false);
        if (result == OpenResult::kOk) notice_ = aside;
    }
    if (result == OpenResult::kOk) {
        // As with a file that cannot be written: the game plays on and saves nothing.
        if (!CStoreFlush::Kept()) {
            // Begin and Defer test this flag, so writes fail while the connection stays open for
            // reads.
            writable_ = false;
            notice_ =
                "the browser keeps nothing for this page (private mode, or no room): the "
                "game reads its defaults, but results will not be saved.";
        }
        return true;
    }
    if (result == OpenResult::kUnwritable) {
        // Saved first, because the read-only attempts below may replace notice_ with their own
        // reasons.
        const std::string why = notice_;
        writable_ = false;
        // A store in WAL form cannot be read without writing beside it; an immutable one can.
        if (TryOpen(file, false, false) == OpenResult::kOk ||
            TryOpen(file, false, true) == OpenResult::kOk) {
            notice_ = "the settings file " + file + " cannot be written (" + why +
                      "); the game reads it, but results will not be saved.";
            return true;
        }
        notice_ = "the settings file " + file + " cannot be opened (" + why +
                  "); the game runs with default settings and results will not be saved.";
        return false;
    }
    const std::string why = notice_;
    // Only a busy file is worth another try, and this flag is what lets ReopenIfHeld make it.
    held_ = result == OpenResult::kBusy;
    notice_ =
        "the settings file " + file +
        (result == OpenResult::kBusy      ? " is held by another program (" + why + ")"
         : result == OpenResult::kForeign ? " is not a settings file of this game (" + why + ")"
                                          : " cannot be opened (" + why + ")") +
        "; it is left as it is, the game runs with default settings and results will "
        "not be saved.";
    return false;
}

void CRegistry::WriteBehind(bool on) {
#ifdef __EMSCRIPTEN__
    // A page's store lives in its memory, where no other program holds it.
    if (on) return;
#endif
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Only the list is made here; the writer's thread starts in HandOver, at the first batch the
    // file does not take at once.
    if (on && !pending_) pending_ = std::make_unique<CRegPending>();
    if (on || !pending_) return;
    // The writer holds a reference to the pending list, so it must be gone before the list is.
    StopWriter();
    pending_.reset();
}

bool CRegistry::FinishWrites(int waitMs) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!writer_) return !pending_ || pending_->Idle();
    // The store's lock is held during this wait, so no other thread can add writes meanwhile; the
    // writer gets on because it has its own connection.
    return writer_->Finish(waitMs);
}

void CRegistry::StopWriter() {
    if (!writer_) return;
    if (!writer_->Finish(busyWaitMs_)) {
        const std::size_t lost = pending_->Abandon();
        std::fprintf(stderr,
                     "frothex: the settings file %s stayed busy; %zu change%s to it could not "
                     "be saved\n",
                     file_.c_str(), lost, lost == 1 ? "" : "s");
    }
    writer_.reset();  // its connection closes before this one
    pending_->Prune();
}

void CRegistry::Close() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The order matters: the writer still needs the pending list, and sqlite3_close refuses a
    // connection whose statements are not finalized. notice_, file_ and held_ survive, so the
    // reason for a failed open can still be read.
    StopWriter();
    for (auto& entry : statements_)
        sqlite3_finalize(entry.second);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    depth_ = 0;
    failed_ = false;
    keyCache_.clear();
}

// ---------------------------------------------------------------------------------------------
// Keys and values

std::int64_t CRegistry::FindKey(const std::string& path) {
    const auto parts = SplitPath(path);
    // 0 is the root's id and also the answer for a missing key, so methods that test for 0 treat
    // an empty path as not there.
    if (parts.empty()) return 0;
    std::string joined;
    // Ids are remembered only inside a transaction, where other programs cannot change them under
    // us. The joined form drops extra backslashes, so "\A\\B" and "A\B" share one entry.
    if (depth_ > 0) {
        for (const std::string& part : parts)
            joined += (joined.empty() ? "" : "\\") + part;
        const auto known = keyCache_.find(joined);
        if (known != keyCache_.end()) return known->second;
    }
    std::int64_t key = 0;
    for (const std::string& part : parts) {
        CQuery find(*this, kFindKey);
        // A miss is not remembered, because the same transaction may make the key later.
        if (!find.Bind(1, key).Bind(2, part).Step()) return 0;
        key = find.Int(0);
    }
    if (depth_ > 0) keyCache_[joined] = key;
    return key;
}

std::int64_t CRegistry::MakeKey(const std::string& path) {
    const auto parts = SplitPath(path);
    std::int64_t key = 0;
    std::size_t from = 0;
    std::string prefix;
    // Inside a transaction the ids cannot change under us: a key whose parent was made or
    // found before costs one step, so a deep or wide import stays linear.
    if (depth_ > 0 && parts.size() > 1) {
        std::string parent;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            parent += (i ? "\\" : "") + parts[i];
        const auto known = keyCache_.find(parent);
        if (known != keyCache_.end()) {
            key = known->second;
            // For A\B\C with A\B known, from is 2 and only C is added and looked up.
            from = parts.size() - 1;
            prefix = parent;
        }
    }
    for (std::size_t i = from; i < parts.size(); ++i) {
        {
            CQuery add(*this, kAddKey);
            if (!add.Bind(1, key).Bind(2, parts[i]).Run()) return 0;
        }
        // Looked up after the insert in either case, since an insert that met an existing row
        // gives no id.
        CQuery find(*this, kFindKey);
        if (!find.Bind(1, key).Bind(2, parts[i]).Step()) return 0;
        key = find.Int(0);
        prefix += (i ? "\\" : "") + parts[i];
        // For A\B\C the entries are A\B and A\B\C, so a sibling A\B\D starts from its parent.
        if (depth_ > 0 && i + 2 >= parts.size()) keyCache_[prefix] = key;  // parent and key
    }
    // An empty path gives 0, which callers take as failure, so the root itself can hold no values.
    return key;
}

void CRegistry::PruneWritten() {
    if (depth_ == 0) pending_->Prune();
}

const CRegPending* CRegistry::Unwritten() {
    if (!Behind()) return nullptr;
    // Pruned before the caller reads the file: a batch that goes in between is then just laid over
    // once more, while pruning after the read could drop one the read did not see.
    PruneWritten();
    return pending_.get();
}

bool CRegistry::Defer(RegWriteKind kind, const std::string& path, const std::string& name,
                      RegType type, const std::vector<unsigned char>& data) {
    auto parts = SplitPath(path);
    // Refuses what Begin would refuse, and the root path as MakeKey does. Inside a transaction one
    // refusal fails the whole of it, so its other writes are dropped at the end.
    if (!db_ || !writable_ || parts.empty() || (depth_ > 0 && failed_)) {
        if (depth_ > 0) failed_ = true;
        return false;
    }
    pending_->Add({kind, std::move(parts), name, type, data});
    // Outside a transaction each write is a batch of its own; inside one it waits for the
    // outermost End.
    if (depth_ == 0) HandOver();
    return true;
}

void CRegistry::HandOver() {
    // A file that is free takes the writes at once, as a store that is not written behind
    // would: a kill a moment later loses nothing. Only a busy one leaves them to the writer.
    CRegPending::Batch writes;
    // FirstInLine says no while an older batch waits, so a newer write cannot overtake it. After a
    // successful put the open batch is dropped, as the file holds it.
    if (pending_->FirstInLine(writes) && PutNow(writes)) {
        pending_->DropBatch();
        return;
    }
    // Nothing was written, as at the end of a snapshot, so the writer is not woken.
    if (!pending_->CloseBatch()) return;
    if (!writer_) writer_ = std::make_unique<CRegWriter>(file_, *pending_);
    writer_->Wake();
}

// With pending_ taken away, the calls made by Put go to the file; otherwise they would be deferred
// again. The wait of 0 makes a locked file fail at once. It runs at depth 0, so Put's transaction
// is the outermost one and commits for real.
bool CRegistry::PutNow(const std::vector<RegWrite>& writes) {
    std::unique_ptr<CRegPending> pending = std::move(pending_);  // written straight, for now
    sqlite3_busy_timeout(db_, 0);
    const bool put = CRegWriter::Put(*this, writes);
    sqlite3_busy_timeout(db_, busyWaitMs_);
    pending_ = std::move(pending);
    return put;
}

bool CRegistry::KeyExists(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const CRegPending* pending = Unwritten();
    bool exists = db_ && FindKey(path) != 0;
    if (pending) pending->OverKey(SplitPath(path), exists);
    return exists;
}

bool CRegistry::CreateKey(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Behind()) return Defer(RegWriteKind::kCreateKey, path);
    // Begin raises depth_ even when it fails, so End has to follow in either case.
    if (!Begin()) return End(false);
    return End(MakeKey(path) != 0);
}

bool CRegistry::QueryValue(const std::string& path, const std::string& name, RegType& type,
                           std::vector<unsigned char>& data) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_) return false;
    const CRegPending* pending = Unwritten();
    const std::int64_t key = FindKey(path);
    bool found = false;
    // Read into locals, so the caller's type and data stay untouched when the value is not found.
    RegType foundType = RegType::kNumber;
    std::vector<unsigned char> foundData;
    if (key != 0) {
        CQuery query(*this, kQueryValue);
        found = query.Bind(1, key).Bind(2, name).Step();
        if (found) {
            foundType = static_cast<RegType>(query.Int(0));
            foundData = query.Blob(1);
        }
    }
    if (pending) {
        // The file's answer is the starting point: a pending delete can hide a stored value and a
        // pending set can replace it.
        bool exists = key != 0;
        pending->OverValue(SplitPath(path), name, exists, found, foundType, foundData);
    }
    if (!found) return false;
    type = foundType;
    data = std::move(foundData);
    return true;
}

bool CRegistry::SetValue(const std::string& path, const std::string& name, RegType type,
                         const std::vector<unsigned char>& data) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (Behind()) return Defer(RegWriteKind::kSet, path, name, type, data);
    if (!Begin()) return End(false);
    // Makes missing parents too. If a later step fails, the rollback takes those new keys away
    // again.
    const std::int64_t key = MakeKey(path);
    bool done = key != 0;
    if (done) {
        CQuery set(*this, kSetValue);
        done = set.Bind(1, key)
                   .Bind(2, name)
                   .Bind(3, static_cast<std::int64_t>(type))
                   .Bind(4, data)
                   .Run();
    }
    return End(done);
}

bool CRegistry::EnumSubKey(const std::string& path, int index, std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_ || index < 0) return false;
    if (Behind()) {
        // Pending writes can add and remove names, so an offset in the table would be wrong. The
        // whole list is built for each call, which makes ListSubKeys the cheaper way through many
        // keys.
        std::vector<std::string> names;
        if (!ListSubKeys(path, names) || static_cast<std::size_t>(index) >= names.size())
            return false;
        name = names[static_cast<std::size_t>(index)];
        return true;
    }
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    CQuery sub(*this, kSubKeyAt);
    if (!sub.Bind(1, key).Bind(2, index).Step()) return false;
    name = sub.Text(0);
    return true;
}

bool CRegistry::ListSubKeys(const std::string& path, std::vector<std::string>& names) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    names.clear();
    if (!db_) return false;
    const CRegPending* pending = Unwritten();
    const std::int64_t key = FindKey(path);
    if (key != 0) {
        CQuery sub(*this, kSubKeys);
        sub.Bind(1, key);
        while (sub.Step())
            names.push_back(sub.Text(1));
    }
    // The result says whether the key exists: a key without sub-keys gives true and an empty list.
    bool exists = key != 0;
    if (pending) pending->OverSubKeys(SplitPath(path), exists, names);
    return exists;
}

bool CRegistry::DeleteKey(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_) return false;
    if (Behind()) {
        std::vector<std::string> subs;
        // The list includes pending writes, so a sub-key not yet in the file also blocks the
        // delete.
        if (!ListSubKeys(path, subs) || !subs.empty()) return false;
        return Defer(RegWriteKind::kDeleteKey, path);
    }
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    // Refused before Begin, so the refusal does not fail a transaction around this call.
    if (CQuery(*this, kAnySubKey).Bind(1, key).Step()) return false;
    if (!Begin()) return End(false);
    // The cache may hold the id about to go, and a later MakeKey would then hang new keys under a
    // row that is gone.
    keyCache_.clear();
    return End(CQuery(*this, kDeleteValues).Bind(1, key).Run() &&
               CQuery(*this, kDeleteKey).Bind(1, key).Run());
}

bool CRegistry::DeleteTree(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_) return false;
    if (Behind()) {
        // Checked with the pending writes laid over, so a tree that exists only in memory can be
        // deleted too.
        if (!KeyExists(path)) return false;
        return Defer(RegWriteKind::kDeleteTree, path);
    }
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    if (!Begin()) return End(false);
    // Ids of keys anywhere below may be cached, so the whole cache goes.
    keyCache_.clear();
    return End(CQuery(*this, kTreeValues).Bind(1, key).Run() &&
               CQuery(*this, kTreeKeys).Bind(1, key).Run());
}

void CRegistry::ListValuesOf(std::int64_t key, std::vector<Value>& values) {
    values.clear();
    CQuery list(*this, kListValues);
    list.Bind(1, key);
    while (list.Step())
        values.push_back({list.Text(0), static_cast<RegType>(list.Int(1)), list.Blob(2)});
}

bool CRegistry::ListValues(const std::string& path, std::vector<Value>& values) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    values.clear();
    if (!db_) return false;
    const CRegPending* pending = Unwritten();
    const std::int64_t key = FindKey(path);
    if (key != 0) ListValuesOf(key, values);
    bool exists = key != 0;
    if (pending) pending->OverValues(SplitPath(path), exists, values);
    return exists;
}

bool CRegistry::ListSubKeyValues(const std::string& path, std::vector<SubKey>& subKeys) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    subKeys.clear();
    if (!db_) return false;
    const CRegPending* pending = Unwritten();
    const std::int64_t key = FindKey(path);
    if (key != 0) ReadSubKeyValues(key, subKeys);
    bool exists = key != 0;
    if (pending) pending->OverSubKeyValues(SplitPath(path), exists, subKeys);
    return exists;
}

void CRegistry::ReadSubKeyValues(std::int64_t key, std::vector<SubKey>& subKeys) {
    CQuery query(*this, kSubKeyValues);
    query.Bind(1, key);
    std::int64_t last = 0;
    while (query.Step()) {
        // Rows arrive grouped by id, so a new id starts a new sub-key: rows (4, x), (4, y), (7,
        // NULL) give one sub-key with two values and one with none.
        if (subKeys.empty() || query.Int(0) != last) {
            last = query.Int(0);
            subKeys.push_back({query.Text(1), {}});
        }
        if (sqlite3_column_type(query.Statement(), 2) != SQLITE_NULL)
            subKeys.back().values.push_back(
                {query.Text(2), static_cast<RegType>(query.Int(3)), query.Blob(4)});
    }
}

bool CRegistry::VisitTree(
    const std::string& path,
    const std::function<void(const std::string& path, const std::vector<Value>& values)>& visit) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_) return false;
    if (writer_) writer_->Finish(busyWaitMs_);  // the whole tree is read from the file
    Begin(false);  // one state of the store from the first key to the last
    // Ends the read on each way out, the early return and an exception from visit included.
    struct Done {
        CRegistry& registry;
        ~Done() { registry.End(true); }
    } done{*this};
    const std::int64_t root = FindKey(path);
    if (root == 0) return false;
    // Depth first without recursion: a tree may be thousands of levels deep.
    struct Pending {
        std::int64_t id;
        std::string path;
    };
    std::vector<Pending> stack{{root, path}};
    std::vector<Value> values;
    std::vector<Pending> children;
    while (!stack.empty()) {
        // Moved out before the pop, since pushing the children reuses and may reallocate the
        // stack.
        const Pending key = std::move(stack.back());
        stack.pop_back();
        ListValuesOf(key.id, values);
        visit(key.path, values);
        children.clear();
        {
            // The block gives the statement back before the next round, so one prepared statement
            // serves the whole walk.
            CQuery sub(*this, kSubKeys);
            sub.Bind(1, key.id);
            while (sub.Step())
                children.push_back({sub.Int(0), key.path + "\\" + sub.Text(1)});
        }
        // Pushed last to first, so the first child is popped first: children 1, 2, 3 are visited
        // in that order, each with its whole sub-tree before the next.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back(std::move(*child));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Transactions

bool CRegistry::Begin(bool write) {
    // SQLite has only one real transaction; inner ones just count. A write inside a snapshot sets
    // writes_, so the outermost End knows there is something to bring into the main file.
    if (depth_ > 0) {
        ++depth_;
        if (write) writes_ = true;
        return !failed_;
    }
    // Must come before depth_ goes up, because PruneWritten does nothing inside a transaction.
    if (Behind()) PruneWritten();
    ++depth_;
    // For direct writes BEGIN IMMEDIATE takes the write lock at the start, so a busy file shows
    // here and not halfway through the changes.
    writes_ = write;
    // Written behind, the writes wait in memory: the file is only read, in one state.
    failed_ = !db_ || (write && !writable_) ||
              Exec(db_, write && !Behind() ? "BEGIN IMMEDIATE" : "BEGIN") != SQLITE_OK;
    return !failed_;
}

bool CRegistry::End(bool ok) {
    // The mark stays until the outermost End, so one failed inner step undoes the whole
    // transaction.
    if (!ok) failed_ = true;
    if (--depth_ > 0) return ok && !failed_;
    // Once the transaction is over, other programs may change the ids.
    keyCache_.clear();
    if (Behind()) return EndBehind();
    bool done = false;
    if (db_) {
        done = !failed_ && Exec(db_, "COMMIT") == SQLITE_OK;
        // Still open after a failed write or a failed COMMIT. SQLite rolls back by itself on some
        // errors, so it is asked first.
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        // Into the main file at once: a copy of that file alone holds every committed write.
        // Passive, so a reader of another program is never waited for; what it keeps from
        // the main file goes in with the next commit or at Close.
        if (done && writes_)
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    if (done && writes_) CStoreFlush::AfterCommit();
    failed_ = false;
    return done;
}

// True means the writes were taken: they are in the file or, when that is busy, wait in memory for
// the writer.
bool CRegistry::EndBehind() {
    const bool done = db_ && !failed_;
    // This has to end before HandOver, whose direct put begins a transaction on the same
    // connection, and SQLite does not nest them.
    if (db_ && !sqlite3_get_autocommit(db_)) Exec(db_, "COMMIT");  // a read: nothing to keep
    if (!done) {
        pending_->DropBatch();
    } else {
        HandOver();
    }
    failed_ = false;
    return done;
}
