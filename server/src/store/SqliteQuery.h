#pragma once
// Binds, steps and reads one of a connection's prepared statements; resets it when it goes.
// DEPENDENCIES: SQLite 3.

#include <cstdint>
#include <string>

#include "store/SqliteConnection.h"

class CSqliteQuery {
public:
    CSqliteQuery(CSqliteConnection& db, const char* sql);
    ~CSqliteQuery();
    CSqliteQuery& Bind(std::int64_t value);
    CSqliteQuery& Bind(double value);
    CSqliteQuery& Bind(const std::string& value);
    bool Step();  // true while a row is there; throws on failure
    void Run();   // steps to the end
    // Steps once; false when a UNIQUE or other constraint refused the write.
    bool RunUnlessConstraint();
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

private:
    CSqliteConnection& db_;
    sqlite3_stmt* stmt_;
    int next_ = 1;
};
