#pragma once
// The store in a PostgreSQL database that several server processes may share. The schema is
// created and versioned here (table frothex_schema), under an advisory lock so that two processes
// starting at once do not both create it. Request threads share a pool of connections; a call that
// finds none free within kConnectionWait fails as the database's own failure would, so a stalled
// database turns into failed requests, not into work threads that wait without end. A connection
// that was lost is dropped, and the next call opens a new one, so a restarted database costs the
// requests in flight and no restart of the server.
// DEPENDENCIES: libpq.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/Store.h"

class CPgConnection;

class CPgStore : public CStore {
public:
    // Connections one process keeps at most unless told otherwise. Each store call is one short
    // statement or transaction, so a third of the server's work threads keeps the database's
    // cores busy while others wait on passwords or sockets, and three processes stay within
    // PostgreSQL's default max_connections of 100.
    static constexpr int kDefaultConnections = 32;
    // The longest a call waits for a connection to come free before it fails.
    static constexpr std::chrono::milliseconds kConnectionWait{5000};

    // uri: a libpq connection URI (postgresql://USER@HOST:PORT/DBNAME); throws CStoreError when
    // the database cannot be reached or holds a newer schema. maxConnections: at least 1.
    explicit CPgStore(const std::string& uri, int maxConnections = kDefaultConnections,
                      std::chrono::milliseconds connectionWait = kConnectionWait);
    ~CPgStore() override;
    CPgStore(const CPgStore&) = delete;
    CPgStore& operator=(const CPgStore&) = delete;

    static constexpr int kSchemaVersion = 5;
    // Whether a --db value names a PostgreSQL database rather than a SQLite file.
    static bool IsUri(const std::string& db);

    std::optional<AccountRecord> FindAccount(const std::string& name) override;
    std::optional<AccountRecord> FindAccountAndVersion(const std::string& name,
                                                       std::uint64_t& tablesVersion) override;
    StoreOutcome AddAccount(const std::string& name, const std::string& hash,
                            const std::string& alias) override;
    StoreOutcome SetAlias(const std::string& name, const std::string& alias) override;
    StoreOutcome SetLocked(const std::string& name, bool locked) override;
    std::int64_t AddTournament(const std::string& title, std::int64_t start, std::int64_t end,
                               std::int32_t seed, std::int64_t grace) override;
    std::optional<TournamentRecord> FindTournament(std::int64_t id) override;
    std::vector<TournamentRecord> Tournaments(std::optional<std::int64_t> openAt) override;
    std::optional<std::vector<ResultRecord>> Table(std::int64_t tournamentId) override;
    std::uint64_t TablesVersion() override;
    StoreOutcome KeepBest(const ResultClaim& claim) override;
    StoreOutcome RemoveResult(std::int64_t tournamentId, const std::string& alias) override;
    std::optional<std::vector<LoggedResult>> ResultLogs(std::int64_t tournamentId) override;
    bool IsLoginHeld(const std::string& name, const std::string& source,
                     std::int64_t nowMs) override;
    void NoteLoginFailure(const std::string& name, const std::string& source, std::int64_t nowMs,
                          const LoginSlowDown& rule) override;
    bool IsSourceTrusted(const std::string& name, const std::string& source,
                         std::int64_t nowMs) override;
    void ClearLoginFailures(const std::string& name, const std::string& source,
                            std::int64_t nowMs) override;

    StoreOutcome SetPasswordHash(const std::string& name, const std::string& hash) override;
    std::vector<AccountRecord> Accounts() override;
    StoreOutcome RemoveAccount(const std::string& name) override;
    StoreOutcome SetTitle(std::int64_t tournamentId, const std::string& title) override;
    StoreOutcome RemoveTournament(std::int64_t tournamentId) override;
    void NoteLogin(const std::string& name, std::int64_t when) override;

private:
    class CLease;  // a connection taken from the pool for one call
    void CreateSchema(CPgConnection& db);

    std::string uri_;
    const int maxConnections_;
    const std::chrono::milliseconds connectionWait_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    int open_ = 0;  // connections in use or idle
    std::vector<std::unique_ptr<CPgConnection>> idle_;
};
