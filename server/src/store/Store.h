#pragma once
// The tournament server's lasting state: accounts, tournaments and each player's best result.
// One interface so that another database can stand beside SQLite; every call is one transaction
// of its own, so a request's writes land whole or not at all. Calls may come from any thread.
// Failures of the database itself throw CStoreError.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct AccountRecord {
    std::int64_t id = 0;
    std::string name;
    std::string hash;   // Argon2id string of the password, never the password itself
    std::string alias;  // empty: no game alias yet
    bool locked = false;
    std::int64_t lastLogin = 0;  // seconds since 1970 of the last checked password; 0: never
};

struct TournamentRecord {
    std::int64_t id = 0;
    std::string title;
    std::int64_t start = 0;  // seconds since 1970, UTC
    std::int64_t end = 0;
    // Seconds after the end in which a result whose game ended in time is still taken; the
    // standings are final once it is over.
    std::int64_t grace = 0;
    std::int32_t seed = 0;
    int players = 0;  // accounts with a result
};

// A row of a table as the game and the admin see it; the game log stays in the store.
struct ResultRecord {
    std::string alias;
    std::uint32_t score = 0;
    double days = 0;  // score time in days since the tournament's start
};

// A row with its game log, for a review of the play behind it.
struct LoggedResult {
    std::string alias;
    std::uint32_t score = 0;
    double days = 0;
    std::string log;
};

// A result as the game sends it, already checked.
struct ResultClaim {
    std::int64_t tournamentId = 0;
    std::int64_t accountId = 0;
    std::uint32_t score = 0;
    double days = 0;
    std::string log;
    std::int64_t received = 0;  // server time, seconds since 1970
    std::string logDigest;      // the same log always gives the same; empty: not remembered
};

class CStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How failed logins slow the next tries down; times in milliseconds. Failures count per account
// and source address, so a guesser's failures hold back only the guesser's own source; all
// sources' failures of an account together reach a ceiling that holds the account back for a
// while, never longer, and start counting afresh after it.
struct LoginSlowDown {
    int freeFailures = 5;  // failures in a row from one source before its first wait
    std::int64_t firstWait = 1000;
    std::int64_t maxWait = 60000;  // the wait doubles with each further failure up to this
    int accountCeiling = 50;       // failures of an account from all sources
    std::int64_t accountHold = 60000;
    // Failure rows kept at most, so that a crowd of made-up names or addresses cannot grow them
    // without end: past it the oldest go first; an account's own count is never dropped.
    int keptFailures = 100000;
};

// A source with a right password for an account is trusted by it for a while: the account's
// ceiling does not hold that source back, so guessers at other addresses cannot lock its player
// out. An account trusts its latest few such sources only.
constexpr std::int64_t kTrustSourceMs = 30LL * 24 * 3600 * 1000;
constexpr int kTrustedSources = 8;

enum class StoreOutcome {
    kDone,
    kNameTaken,   // an account of that name exists
    kAliasTaken,  // another account has that alias
    kNoAccount,
    kNoTournament,
    kNoResult,
    kKeptBetter,  // a result at least as good was already there
    kLogTaken,    // the log was taken before for another account or tournament
};

class CStore {
public:
    virtual ~CStore() = default;

    virtual std::optional<AccountRecord> FindAccount(const std::string& name) = 0;
    // FindAccount and TablesVersion in one go, for a request that may need both; one round trip
    // where the database is a server of its own.
    virtual std::optional<AccountRecord> FindAccountAndVersion(const std::string& name,
                                                               std::uint64_t& tablesVersion) {
        tablesVersion = TablesVersion();
        return FindAccount(name);
    }
    virtual StoreOutcome AddAccount(const std::string& name, const std::string& hash,
                                    const std::string& alias) = 0;
    virtual StoreOutcome SetAlias(const std::string& name, const std::string& alias) = 0;
    virtual StoreOutcome SetLocked(const std::string& name, bool locked) = 0;

    // Returns the new tournament's id.
    virtual std::int64_t AddTournament(const std::string& title, std::int64_t start,
                                       std::int64_t end, std::int32_t seed, std::int64_t grace) = 0;
    virtual std::optional<TournamentRecord> FindTournament(std::int64_t id) = 0;
    // Tournaments open at the given time (started, and not past their grace time), by id; all
    // of them with openAt unset.
    virtual std::vector<TournamentRecord> Tournaments(std::optional<std::int64_t> openAt) = 0;

    // The rows in rank order: higher score first, then the earlier time; nullopt for an unknown
    // tournament.
    virtual std::optional<std::vector<ResultRecord>> Table(std::int64_t tournamentId) = 0;
    // A number that changes with every change of any table's rows or of an alias, also when
    // another process made it; read it before the rows it stands for.
    virtual std::uint64_t TablesVersion() = 0;
    // Keeps the account's best result: kDone when the claim became its row, kKeptBetter when the
    // row already held at least that score or the claim's log was taken before for this account
    // and tournament, kLogTaken when it was taken for another. Every log taken is remembered by
    // its digest, kept or not.
    virtual StoreOutcome KeepBest(const ResultClaim& claim) = 0;
    virtual StoreOutcome RemoveResult(std::int64_t tournamentId, const std::string& alias) = 0;
    // The rows of a tournament with their logs, in rank order; nullopt for an unknown one.
    virtual std::optional<std::vector<LoggedResult>> ResultLogs(std::int64_t tournamentId) = 0;

    // Failed logins live in the store, so that every server process on it sees the same count.
    // Names need not be accounts: an unknown name counts like a known one. Times are
    // milliseconds since 1970. Whether a try of the name from the source is held back at nowMs:
    // by its source's failures, or by the account's ceiling unless the account trusts the source.
    virtual bool IsLoginHeld(const std::string& name, const std::string& source,
                             std::int64_t nowMs) = 0;
    // A checked try failed: its wait runs from nowMs, when its answer goes out.
    virtual void NoteLoginFailure(const std::string& name, const std::string& source,
                                  std::int64_t nowMs, const LoginSlowDown& rule) = 0;
    // Whether the account trusts the source at nowMs: a right password came from it lately.
    virtual bool IsSourceTrusted(const std::string& name, const std::string& source,
                                 std::int64_t nowMs) = 0;
    // A right password from the source at nowMs: its failures and the account's count go, and the
    // account trusts the source.
    virtual void ClearLoginFailures(const std::string& name, const std::string& source,
                                    std::int64_t nowMs) = 0;

    // The operator's calls.
    // The account's trusted sources go with its old password.
    virtual StoreOutcome SetPasswordHash(const std::string& name, const std::string& hash) = 0;
    // Every account by name; their hashes stay out.
    virtual std::vector<AccountRecord> Accounts() = 0;
    // The account with its results, its failed logins and its trusted sources.
    virtual StoreOutcome RemoveAccount(const std::string& name) = 0;
    virtual StoreOutcome SetTitle(std::int64_t tournamentId, const std::string& title) = 0;
    // The tournament with its results.
    virtual StoreOutcome RemoveTournament(std::int64_t tournamentId) = 0;
    // A login whose password was checked, at seconds since 1970.
    virtual void NoteLogin(const std::string& name, std::int64_t when) = 0;
};
