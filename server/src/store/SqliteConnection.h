#pragma once
// One SQLite connection with its prepared statements kept for reuse, and the small statement
// helper the store's queries use. One thread at a time.
// DEPENDENCIES: SQLite 3.

#include <cstdint>
#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CSqliteConnection {
public:
    explicit CSqliteConnection(const std::string& path);  // throws CStoreError
    ~CSqliteConnection();
    CSqliteConnection(const CSqliteConnection&) = delete;
    CSqliteConnection& operator=(const CSqliteConnection&) = delete;

    void Exec(const char* sql);               // statements without parameters or rows
    sqlite3_stmt* Prepared(const char* sql);  // reset and unbound, owned by the connection
    [[noreturn]] void Fail(const char* what);
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the literal's address
};
