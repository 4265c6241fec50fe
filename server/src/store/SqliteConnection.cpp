/*
 * Opens one SQLite handle, sets it up, and prepares each statement once for reuse by later
 * queries. A failed open, script or prepare becomes a CStoreError carrying SQLite's own message.
 * The statements belong to the connection and are finalized before it closes, since SQLite refuses
 * to close a handle that still has some.
 */
#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include "store/Store.h"

namespace {
constexpr int kBusyTimeoutMs = 5000;
}

CSqliteConnection::CSqliteConnection(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which must be closed; its message is copied
        // before that.
        std::string message =
            "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw CStoreError(message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
}

CSqliteConnection::~CSqliteConnection() {
    for (auto& entry : statements_)
        sqlite3_finalize(entry.second);
    sqlite3_close(db_);
}

void CSqliteConnection::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = std::string(sql) + ": " + (error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        throw CStoreError(message);
    }
}

// The map compares addresses, so sql must keep its address and text for the connection's life, as
// a literal does.
sqlite3_stmt* CSqliteConnection::Prepared(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail(sql);
    statements_[sql] = stmt;
    return stmt;
}

void CSqliteConnection::Fail(const char* what) {
    throw CStoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}
