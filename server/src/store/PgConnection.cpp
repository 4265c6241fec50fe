#include "store/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include "store/Store.h"

namespace {

// The server's notices ("relation exists, skipping") are no news to anyone reading our log.
void DropNotice(void*, const char*) {}

}  // namespace

CPgConnection::CPgConnection(const std::string& uri) {
    // The URI's own settings come last and win; the time-out keeps a request from hanging on an
    // address that never answers.
    const char* const keys[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
    const char* const values[] = {"10", "UTF8", uri.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_) throw CStoreError("out of memory while connecting to PostgreSQL");
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw CStoreError("cannot connect to PostgreSQL: " + message);
    }
    PQsetNoticeProcessor(conn_, DropNotice, nullptr);
}

CPgConnection::~CPgConnection() {
    if (conn_) PQfinish(conn_);
}

bool CPgConnection::Usable() {
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    // Between requests the server sends nothing unless it is ending the session (a restart, an
    // administrator's kill): anything to read, or the socket closed, means this one is gone.
    pollfd fd = {PQsocket(conn_), POLLIN, 0};
    if (poll(&fd, 1, 0) == 0) return true;
    PQconsumeInput(conn_);
    return false;
}

void CPgConnection::Fail(const char* what) {
    throw CStoreError(std::string("PostgreSQL ") + what + ": " + PQerrorMessage(conn_));
}

void CPgConnection::Exec(const char* sql) {
    CPgResult result(PQexec(conn_, sql));
    if (!result.Ok()) Fail("statement failed");
}

CPgResult CPgConnection::Send(const char* sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& p : params) {
        // libpq passes texts as C strings; a NUL inside would cut one short unseen.
        if (p.find('\0') != std::string::npos)
            throw CStoreError("a text holding a NUL byte cannot be stored");
        values.push_back(p.c_str());
    }
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        const std::string name = "s" + std::to_string(prepared_.size());
        CPgResult made(
            PQprepare(conn_, name.c_str(), sql, static_cast<int>(values.size()), nullptr));
        if (!made.Ok()) Fail("statement failed");
        found = prepared_.emplace(sql, name).first;
    }
    PGresult* raw = PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()),
                                   values.data(), nullptr, nullptr, 0);
    if (!raw) Fail("statement failed");
    return CPgResult(raw);
}

CPgResult CPgConnection::Run(const char* sql, const std::vector<std::string>& params) {
    CPgResult result = Send(sql, params);
    if (!result.Ok()) Fail("statement failed");
    return result;
}

bool CPgConnection::RunUnlessUnique(const char* sql, const std::vector<std::string>& params) {
    CPgResult result = Send(sql, params);
    const std::string code = result.ErrorCode();
    if (code == "23505") return false;  // unique_violation
    if (!result.Ok()) Fail("statement failed");
    return true;
}
