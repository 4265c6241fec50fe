#pragma once
// One PostgreSQL connection through libpq, for one thread at a time. Statements take their
// parameters as text ($1, $2, ...), never spliced into the SQL, and are prepared once per
// connection: sql must be a string literal, whose address names its prepared statement. A failed
// statement throws CStoreError; a lost connection leaves Usable() false, and its owner drops it.
// DEPENDENCIES: libpq.

#include <map>
#include <string>
#include <vector>

#include "store/PgResult.h"

struct pg_conn;

class CPgConnection {
public:
    explicit CPgConnection(const std::string& uri);  // throws CStoreError
    ~CPgConnection();
    CPgConnection(const CPgConnection&) = delete;
    CPgConnection& operator=(const CPgConnection&) = delete;

    // False once the server went away, also when it said so while the connection lay idle.
    bool Usable();
    void Exec(const char* sql);  // statements without parameters or rows
    CPgResult Run(const char* sql, const std::vector<std::string>& params = {});
    // As Run, but a unique constraint's refusal comes back as false instead of throwing.
    bool RunUnlessUnique(const char* sql, const std::vector<std::string>& params);

private:
    CPgResult Send(const char* sql, const std::vector<std::string>& params);
    [[noreturn]] void Fail(const char* what);

    pg_conn* conn_ = nullptr;
    std::map<const char*, std::string> prepared_;  // literal's address -> statement name
};
