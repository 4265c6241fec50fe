#pragma once
// The store in a PostgreSQL database that several server processes may share. The schema is
// created and versioned here (table frothex_schema), under an advisory lock so that two processes
// starting at once do not both create it. Request threads share a small pool of connections; a
// connection that was lost is dropped, and the next call opens a new one, so a restarted
// database costs the requests in flight and no restart of the server.
// DEPENDENCIES: libpq.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/Store.h"

class CPgConnection;

class CPgStore : public CStore {
public:
    // uri: a libpq connection URI (postgresql://USER@HOST:PORT/DBNAME); throws CStoreError when
    // the database cannot be reached or holds a newer schema.
    explicit CPgStore(const std::string& uri);
    ~CPgStore() override;
    CPgStore(const CPgStore&) = delete;
    CPgStore& operator=(const CPgStore&) = delete;

    static constexpr int kSchemaVersion = 3;
    // Connections one process keeps at most; requests beyond them wait for one to come free, so
    // that a few processes stay within the database's max_connections.
    static constexpr int kMaxConnections = 16;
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
                               std::int32_t seed) override;
    std::optional<TournamentRecord> FindTournament(std::int64_t id) override;
    std::vector<TournamentRecord> Tournaments(std::optional<std::int64_t> endAfter) override;
    std::optional<std::vector<ResultRecord>> Table(std::int64_t tournamentId) override;
    std::uint64_t TablesVersion() override;
    StoreOutcome KeepBest(const ResultClaim& claim) override;
    StoreOutcome RemoveResult(std::int64_t tournamentId, const std::string& alias) override;
    std::optional<std::vector<LoggedResult>> ResultLogs(std::int64_t tournamentId) override;
    bool IsLoginHeld(const std::string& name, const std::string& source,
                     std::int64_t nowMs) override;
    void NoteLoginFailure(const std::string& name, const std::string& source, std::int64_t nowMs,
                          const LoginSlowDown& rule) override;
    void ClearLoginFailures(const std::string& name, const std::string& source) override;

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
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    int open_ = 0;  // connections in use or idle
    std::vector<std::unique_ptr<CPgConnection>> idle_;
};
