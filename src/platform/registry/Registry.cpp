#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/os/DataDir.h"

namespace {

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS vals("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, name));";

// One prepared statement, finalised when it goes out of scope.
class CStatement {
public:
    CStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~CStatement() { sqlite3_finalize(stmt_); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    CStatement& Bind(int i, std::int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    CStatement& Bind(int i, const std::string& v) {
        if (stmt_)
            sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    CStatement& Bind(int i, const std::vector<unsigned char>& v) {
        if (stmt_)
            sqlite3_bind_blob(stmt_, i, v.empty() ? "" : static_cast<const void*>(v.data()),
                              static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Step() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    bool Run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) {
        const auto* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    }
    std::vector<unsigned char> Blob(int column) {
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
        return std::vector<unsigned char>(b, b + sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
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

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening and keys

CRegistry& CRegistry::Instance() {
    static CRegistry registry;
    if (!registry.IsOpen() && CDataDir::Ensure()) {
        registry.Open(CDataDir::Path() + "/registry.sqlite3");
        if (!registry.OpenNotice().empty())
            std::fprintf(stderr, "frothex: %s\n", registry.OpenNotice().c_str());
    }
    return registry;
}

bool CRegistry::KeepDamagedFileAside(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string aside = file + ".damaged";
    for (int n = 2; fs::exists(aside, error); ++n)
        aside = file + ".damaged-" + std::to_string(n);
    fs::rename(file, aside, error);
    if (error) {
        notice_ = "the settings file " + file + " is damaged and cannot be moved aside (" +
                  error.message() + "); the game runs with default settings and keeps nothing.";
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(file + suffix, ignored)) fs::rename(file + suffix, aside + suffix, ignored);
    }
    notice_ = "the settings file " + file + " was damaged; it is kept as " + aside +
              " and the game starts with default settings.";
    return true;
}

bool CRegistry::Open(const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    Close();
    notice_.clear();
    file_ = file;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            Close();
            return false;
        }
        sqlite3_busy_timeout(db_, 5000);
        bool healthy = false;
        {
            CStatement check(db_, "PRAGMA quick_check");
            healthy = check.Step() && check.Text(0) == "ok";
        }
        healthy = healthy && Exec(db_, "PRAGMA journal_mode=WAL") &&
                  Exec(db_, "PRAGMA synchronous=FULL") && Exec(db_, kSchema) &&
                  CStatement(db_, "SELECT id, parent, name FROM keys LIMIT 0").Ok() &&
                  CStatement(db_, "SELECT seq, key, name, type, data FROM vals LIMIT 0").Ok();
        if (healthy) return true;
        Close();
        if (attempt > 0 || !KeepDamagedFileAside(file)) return false;
    }
    return false;
}

void CRegistry::Close() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::int64_t CRegistry::FindKey(const std::string& path) {
    std::int64_t key = 0;
    const auto parts = SplitPath(path);
    if (parts.empty()) return 0;
    for (const std::string& part : parts) {
        CStatement find(db_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
        if (!find.Bind(1, key).Bind(2, part).Step()) return 0;
        key = find.Int(0);
    }
    return key;
}

std::int64_t CRegistry::MakeKey(const std::string& path) {
    std::int64_t key = 0;
    for (const std::string& part : SplitPath(path)) {
        CStatement add(db_, "INSERT INTO keys(parent, name) VALUES(?, ?) ON CONFLICT DO NOTHING");
        if (!add.Bind(1, key).Bind(2, part).Run()) return 0;
        CStatement find(db_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
        if (!find.Bind(1, key).Bind(2, part).Step()) return 0;
        key = find.Int(0);
    }
    return key;
}

bool CRegistry::KeyExists(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return db_ && FindKey(path) != 0;
}

bool CRegistry::CreateKey(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_ || !Begin()) return false;
    return End(MakeKey(path) != 0);
}

bool CRegistry::QueryValue(const std::string& path, const std::string& name, RegType& type,
                           std::vector<unsigned char>& data) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_) return false;
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    CStatement query(db_, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
    if (!query.Bind(1, key).Bind(2, name).Step()) return false;
    type = static_cast<RegType>(query.Int(0));
    data = query.Blob(1);
    return true;
}

bool CRegistry::SetValue(const std::string& path, const std::string& name, RegType type,
                         const std::vector<unsigned char>& data) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_ || !Begin()) return false;
    const std::int64_t key = MakeKey(path);
    bool done = key != 0;
    if (done) {
        CStatement set(
            db_,
            "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?) "
            "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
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
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    CStatement sub(db_, "SELECT name FROM keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?");
    if (!sub.Bind(1, key).Bind(2, index).Step()) return false;
    name = sub.Text(0);
    return true;
}

bool CRegistry::DeleteKey(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_) return false;
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    {
        CStatement children(db_, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
        if (children.Bind(1, key).Step()) return false;
    }
    if (!Begin()) return false;
    return End(CStatement(db_, "DELETE FROM vals WHERE key = ?").Bind(1, key).Run() &&
               CStatement(db_, "DELETE FROM keys WHERE id = ?").Bind(1, key).Run());
}

bool CRegistry::Begin() {
    return batch_ || Exec(db_, "BEGIN IMMEDIATE");
}

bool CRegistry::End(bool ok) {
    if (batch_) return ok;
    return Exec(db_, ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool CRegistry::BeginBatch() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!db_ || batch_ || !Exec(db_, "BEGIN IMMEDIATE")) return false;
    batch_ = true;
    return true;
}

bool CRegistry::EndBatch(bool commit) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!batch_) return false;
    batch_ = false;
    return Exec(db_, commit ? "COMMIT" : "ROLLBACK") && commit;
}

bool CRegistry::ListValues(const std::string& path, std::vector<Value>& values) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    values.clear();
    if (!db_) return false;
    const std::int64_t key = FindKey(path);
    if (key == 0) return false;
    CStatement list(db_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq");
    list.Bind(1, key);
    while (list.Step())
        values.push_back({list.Text(0), static_cast<RegType>(list.Int(1)), list.Blob(2)});
    return true;
}
