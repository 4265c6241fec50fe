/*
 * Lends out a cached statement for one use: values are bound in call order from index 1, then the
 * statement is stepped and the current row read by column from 0. Two live queries on one
 * connection must not use the same literal, as they would share one statement.
 */
#include "store/SqliteQuery.h"

#include <sqlite3.h>

CSqliteQuery::CSqliteQuery(CSqliteConnection& db, const char* sql)
    : db_(db), stmt_(db.Prepared(sql)) {}

CSqliteQuery::~CSqliteQuery() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

CSqliteQuery& CSqliteQuery::Bind(std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, next_++, value) != SQLITE_OK) db_.Fail("bind");
    return *this;
}

CSqliteQuery& CSqliteQuery::Bind(double value) {
    if (sqlite3_bind_double(stmt_, next_++, value) != SQLITE_OK) db_.Fail("bind");
    return *this;
}

CSqliteQuery& CSqliteQuery::Bind(const std::string& value) {
    if (sqlite3_bind_text(stmt_, next_++, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.Fail("bind");
    return *this;
}

bool CSqliteQuery::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.Fail(sqlite3_sql(stmt_));
}

void CSqliteQuery::Run() {
    while (Step()) {
    }
}

bool CSqliteQuery::RunUnlessConstraint() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    // Extended codes keep the basic one in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff = 19, SQLITE_CONSTRAINT.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    db_.Fail(sqlite3_sql(stmt_));
}

std::int64_t CSqliteQuery::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double CSqliteQuery::Real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string CSqliteQuery::Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // Asked after the text, whose fetch may convert the value and change its size.
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}
