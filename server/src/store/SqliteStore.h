#pragma once
// The store in one SQLite file: WAL journal, synchronous=FULL, a busy time-out, and a small pool of
// connections so that request threads read side by side. The request threads' writes queue on a
// mutex of their own before they take the file's lock: SQLite's busy wait polls and favours no
// one, so under load one writer could miss the lock for the whole time-out while others came
// and went; the time-out now bounds only the waits for other processes (the admin commands).
// The schema is created and versioned here (PRAGMA user_version); a file of a newer version is
// refused.
// DEPENDENCIES: SQLite 3.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/Store.h"

struct sqlite3;
class CSqliteConnection;

class CSqliteStore : public CStore {
public:
    // Opens or creates the file; throws CStoreError when it cannot.
    explicit CSqliteStore(const std::string& path);
    ~CSqliteStore() override;
    CSqliteStore(const CSqliteStore&) = delete;
    CSqliteStore& operator=(const CSqliteStore&) = delete;

    static constexpr int kSchemaVersion = 6;

    std::optional<AccountRecord> FindAccount(const std::string& name) override;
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
    // A consistent copy of the whole store into a new SQLite file, while others read and write
    // (SQLite's online backup); throws CStoreError, also when the file exists.
    void Backup(const std::string& file);

private:
    class CLease;  // a connection taken from the pool for one call, with writeMutex_ to write
    std::unique_ptr<CSqliteConnection> Open();
    void CreateSchema(CSqliteConnection& db);

    std::string path_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<CSqliteConnection>> idle_;
    std::mutex writeMutex_;
};
