/*
 * Runs each store call on a connection borrowed from a pool: a method takes a lease, opens a
 * transaction if several statements must land together, binds and steps prepared queries, and
 * commits once the outcome is known. The locals are declared in that order and destroyed in
 * reverse, so statements are reset first, then an uncommitted transaction rolls back, then the
 * connection goes back and the write mutex is freed. Early returns with a refusal rely on this.
 * Binds and column reads go by position, so they must match the SQL text. Triggers in the schema
 * raise one generation counter inside the transaction that makes a change, and TablesVersion reads
 * it.
 */
#include "store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/SqliteConnection.h"
#include "store/SqliteQuery.h"
#include "store/SqliteTransaction.h"
#include "store/StoreStatements.h"

// Lends one connection to one call. The pool grows to the largest number of leases alive at once
// and does not shrink while the store lives. A method holding a write lease must not take another
// one: writeMutex_ is not recursive, so the thread would wait for itself.
class CSqliteStore::CLease {
public:
    enum Use { kRead, kWrite };
    explicit CLease(CSqliteStore& store, Use use = kRead)
        : store_(store), writing_(store.writeMutex_, std::defer_lock) {
        // Taken before a connection is looked for, so a queue of ten writers ties up one
        // connection and not ten.
        if (use == kWrite) writing_.lock();
        {
            // The pool mutex covers only the pop; it is free again before Open, so a slow open
            // does not stop other threads from taking or returning connections.
            std::lock_guard<std::mutex> lock(store_.poolMutex_);
            if (!store_.idle_.empty()) {
                // Last in, first out: the connection used most recently, with its statements
                // already prepared, is lent first.
                db_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
            }
        }
        // If Open throws, the destructor does not run, but the finished member writing_ is still
        // destroyed and frees the write mutex.
        if (!db_) db_ = store_.Open();
    }
    ~CLease() {
        std::lock_guard<std::mutex> lock(store_.poolMutex_);
        // The members go after this body, so a writer's connection is back in the pool before
        // writing_ lets the next writer in, which can then reuse it.
        store_.idle_.push_back(std::move(db_));
    }
    CSqliteConnection& operator*() { return *db_; }

private:
    CSqliteStore& store_;
    // Stays unlocked for a read lease; readers do not wait for the store's writers here.
    std::unique_lock<std::mutex> writing_;
    std::unique_ptr<CSqliteConnection> db_;
};

namespace {

// Version 1: accounts, tournaments and one best result per account and tournament; the
// generation counts every change of a table row or an alias, whichever process made it.
const char* const kSchemaV1 = R"(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    hash TEXT NOT NULL,
    alias TEXT UNIQUE,
    locked INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE tournaments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    seed INTEGER NOT NULL
);
CREATE TABLE results (
    tournament INTEGER NOT NULL REFERENCES tournaments(id),
    account INTEGER NOT NULL REFERENCES accounts(id),
    score INTEGER NOT NULL,
    days REAL NOT NULL,
    log TEXT NOT NULL,
    received INTEGER NOT NULL,
    PRIMARY KEY (tournament, account)
) WITHOUT ROWID;
CREATE INDEX results_rank ON results (tournament, score DESC, days);
CREATE TABLE changes (id INTEGER PRIMARY KEY CHECK (id = 1), generation INTEGER NOT NULL);
INSERT INTO changes VALUES (1, 0);
CREATE TRIGGER results_insert AFTER INSERT ON results
    BEGIN UPDATE changes SET generation = generation + 1; END;
CREATE TRIGGER results_update AFTER UPDATE ON results
    BEGIN UPDATE changes SET generation = generation + 1; END;
CREATE TRIGGER results_delete AFTER DELETE ON results
    BEGIN UPDATE changes SET generation = generation + 1; END;
CREATE TRIGGER accounts_alias AFTER UPDATE OF alias ON accounts
    BEGIN UPDATE changes SET generation = generation + 1; END;
PRAGMA user_version = 1;
)";

// Version 2: failed logins per account name, so that they hold across processes.
const char* const kSchemaV2 = R"(
CREATE TABLE login_failures (
    name TEXT PRIMARY KEY,
    failures INTEGER NOT NULL,
    refused_until INTEGER NOT NULL
) WITHOUT ROWID;
PRAGMA user_version = 2;
)";

// Version 3: failed logins per account and source, with a count per account across sources;
// the digests of the logs taken, each for one account and tournament.
const char* const kSchemaV3 = R"(
DROP TABLE login_failures;
CREATE TABLE login_sources (
    name TEXT NOT NULL,
    source TEXT NOT NULL,
    failures INTEGER NOT NULL,
    refused_until INTEGER NOT NULL,
    last_failure INTEGER NOT NULL,
    PRIMARY KEY (name, source)
) WITHOUT ROWID;
CREATE INDEX login_sources_age ON login_sources (last_failure);
CREATE TABLE login_accounts (
    name TEXT PRIMARY KEY,
    failures INTEGER NOT NULL,
    held_until INTEGER NOT NULL,
    last_failure INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX login_accounts_age ON login_accounts (last_failure);
CREATE TABLE taken_logs (
    digest TEXT PRIMARY KEY,
    tournament INTEGER NOT NULL,
    account INTEGER NOT NULL
) WITHOUT ROWID;
PRAGMA user_version = 3;
)";

// Failed logins a day old are forgotten.
constexpr std::int64_t kForgetFailuresMs = 24 * 3600 * 1000;

// Version 4: each account's last checked login; a title's change and a tournament's removal
// count as changes of its table.
const char* const kSchemaV4 = R"(
ALTER TABLE accounts ADD COLUMN last_login INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER tournaments_title AFTER UPDATE OF title ON tournaments
    BEGIN UPDATE changes SET generation = generation + 1; END;
CREATE TRIGGER tournaments_delete AFTER DELETE ON tournaments
    BEGIN UPDATE changes SET generation = generation + 1; END;
PRAGMA user_version = 4;
)";

// Version 5: each tournament's grace time; the tournaments from before it have none.
const char* const kSchemaV5 = R"(
ALTER TABLE tournaments ADD COLUMN grace_seconds INTEGER NOT NULL DEFAULT 0;
PRAGMA user_version = 5;
)";

// Version 6: the sources each account trusts after a right password from them.
const char* const kSchemaV6 = R"(
CREATE TABLE login_trusted (
    name TEXT NOT NULL,
    source TEXT NOT NULL,
    trusted_until INTEGER NOT NULL,
    PRIMARY KEY (name, source)
) WITHOUT ROWID;
CREATE INDEX login_trusted_age ON login_trusted (trusted_until);
PRAGMA user_version = 6;
)";

// Expects id, name, hash, alias and locked as columns 0 to 4, in that order, from each query
// handed to it. lastLogin is left at 0; Accounts fills it from a sixth column of its own.
AccountRecord ReadAccount(const CSqliteQuery& q) {
    AccountRecord a;
    a.id = q.Int(0);
    a.name = q.Text(1);
    a.hash = q.Text(2);
    a.alias = q.Text(3);
    a.locked = q.Int(4) != 0;
    return a;
}

// Expects id, title, start, end, seed, the number of players and the grace time as columns 0 to 6;
// the grace comes last here although the record holds it earlier.
TournamentRecord ReadTournament(const CSqliteQuery& q) {
    TournamentRecord t;
    t.id = q.Int(0);
    t.title = q.Text(1);
    t.start = q.Int(2);
    t.end = q.Int(3);
    t.seed = static_cast<std::int32_t>(q.Int(4));
    t.players = static_cast<int>(q.Int(5));
    t.grace = q.Int(6);
    return t;
}

// Runs on the caller's connection, so within a write transaction the answer still holds when the
// next statement runs.
bool TournamentExists(CSqliteConnection& db, std::int64_t id) {
    CSqliteQuery q(db, StoreStatements::kTournamentExists);
    q.Bind(id);
    return q.Step();
}

}  // namespace

namespace sql = StoreStatements;

CSqliteStore::CSqliteStore(const std::string& path) : path_(path) {
    // SQLite's memory statistics take one process-wide mutex on every allocation, which request
    // threads would queue on; nothing here reads them.
    static std::once_flag once;
    // SQLite accepts this setting only before it is initialised, so it must come before the first
    // Open in the process; the flag lets later stores skip it.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    auto db = Open();
    CreateSchema(*db);
    // The connection that made the schema becomes the first one in the pool. No lock is needed, as
    // no other thread can have the store yet.
    idle_.push_back(std::move(db));
}

// Defined here because the header only forward-declares CSqliteConnection, and destroying the
// pool's unique_ptrs needs the complete type. No lease may outlive the store, since it returns its
// connection to idle_.
CSqliteStore::~CSqliteStore() = default;

// May run in several threads at once: it only reads path_, which does not change after
// construction.
std::unique_ptr<CSqliteConnection> CSqliteStore::Open() {
    return std::make_unique<CSqliteConnection>(path_);
}

// Brings a file from any older version to the current one in a single transaction. A new file
// reads as version 0 and gets every step; a file at version 3 gets steps 4, 5 and 6. A new step
// needs its own line at the end here, its own user_version in the script and a higher
// kSchemaVersion.
void CSqliteStore::CreateSchema(CSqliteConnection& db) {
    // The write lock is taken before the version is read, so of two processes starting on a new
    // file the second waits, then reads the finished version and creates nothing.
    CSqliteTransaction tx(db, true);
    std::int64_t version = 0;
    {
        // The inner scope resets this query before the schema statements run; a read still open
        // could stand in the way of dropping a table.
        CSqliteQuery q(db, "PRAGMA user_version");
        if (q.Step()) version = q.Int(0);
    }
    if (version > kSchemaVersion)
        throw CStoreError(path_ + " was written by a newer server (schema version " +
                          std::to_string(version) + ")");
    if (version < 1) db.Exec(kSchemaV1);
    if (version < 2) db.Exec(kSchemaV2);
    if (version < 3) db.Exec(kSchemaV3);
    if (version < 4) db.Exec(kSchemaV4);
    if (version < 5) db.Exec(kSchemaV5);
    if (version < 6) db.Exec(kSchemaV6);
    // user_version is part of the transaction, so if a step throws, the file keeps both its old
    // tables and its old version number.
    tx.Commit();
}

std::optional<AccountRecord> CSqliteStore::FindAccount(const std::string& name) {
    CLease db(*this);
    CSqliteQuery q(*db, sql::kFindAccount);
    q.Bind(name);
    if (!q.Step()) return std::nullopt;
    return ReadAccount(q);
}

// Looks for the name first, so that a refusal of the insert can be reported as a taken alias. The
// write lock is held from the check to the insert, so no other process can add the name in
// between.
StoreOutcome CSqliteStore::AddAccount(const std::string& name, const std::string& hash,
                                      const std::string& alias) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    {
        CSqliteQuery q(*db, sql::kAccountExists);
        q.Bind(name);
        if (q.Step()) return StoreOutcome::kNameTaken;
    }
    CSqliteQuery insert(*db, sql::kAddAccount);
    insert.Bind(name).Bind(hash).Bind(alias);
    if (!insert.RunUnlessConstraint()) return StoreOutcome::kAliasTaken;
    tx.Commit();
    return StoreOutcome::kDone;
}

StoreOutcome CSqliteStore::SetAlias(const std::string& name, const std::string& alias) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    CSqliteQuery update(*db, sql::kSetAlias);
    update.Bind(alias).Bind(name);
    if (!update.RunUnlessConstraint()) return StoreOutcome::kAliasTaken;
    // sqlite3_changes leaves out rows changed by triggers, so the generation update behind an
    // alias change does not hide that no account matched. It must be read before another write on
    // this connection.
    if (sqlite3_changes((*db).Handle()) == 0) return StoreOutcome::kNoAccount;
    tx.Commit();
    return StoreOutcome::kDone;
}

StoreOutcome CSqliteStore::SetLocked(const std::string& name, bool locked) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    CSqliteQuery update(*db, sql::kSetLocked);
    update.Bind(std::int64_t{locked ? 1 : 0}).Bind(name);
    update.Run();
    if (sqlite3_changes((*db).Handle()) == 0) return StoreOutcome::kNoAccount;
    tx.Commit();
    return StoreOutcome::kDone;
}

std::int64_t CSqliteStore::AddTournament(const std::string& title, std::int64_t start,
                                         std::int64_t end, std::int32_t seed, std::int64_t grace) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    CSqliteQuery insert(*db, sql::kAddTournament);
    insert.Bind(title).Bind(start).Bind(end).Bind(std::int64_t{seed}).Bind(grace);
    insert.Run();
    // The last row id belongs to the connection, so another thread's or process's insert cannot be
    // mistaken for this one while the lease lasts. AUTOINCREMENT keeps the id of a removed
    // tournament from being given out again.
    const std::int64_t id = sqlite3_last_insert_rowid((*db).Handle());
    tx.Commit();
    return id;
}

std::optional<TournamentRecord> CSqliteStore::FindTournament(std::int64_t id) {
    CLease db(*this);
    CSqliteQuery q(*db, sql::kFindTournament);
    q.Bind(id);
    if (!q.Step()) return std::nullopt;
    return ReadTournament(q);
}

std::vector<TournamentRecord> CSqliteStore::Tournaments(std::optional<std::int64_t> openAt) {
    CLease db(*this);
    // The two statements differ in parameters: the one for open tournaments takes the time, the
    // other takes none, so the bind below depends on the same test.
    CSqliteQuery q(*db, openAt ? sql::kOpenTournaments : sql::kAllTournaments);
    if (openAt) q.Bind(*openAt);
    std::vector<TournamentRecord> list;
    while (q.Step())
        list.push_back(ReadTournament(q));
    return list;
}

// Tells an unknown tournament from an empty one with a single query: no row at all gives nullopt,
// while a row marked 0 in its first column gives a list without entries.
std::optional<std::vector<ResultRecord>> CSqliteStore::Table(std::int64_t tournamentId) {
    CLease db(*this);
    CSqliteQuery q(*db, sql::kTable);
    q.Bind(tournamentId);
    std::optional<std::vector<ResultRecord>> rows;
    while (q.Step()) {
        // Any row proves that the tournament exists, so the list is made before the marker is
        // looked at.
        if (!rows) rows.emplace();
        // The marker row carries no result, so its other columns are not read.
        if (q.Int(0) == 0) continue;
        ResultRecord r;
        r.alias = q.Text(1);
        r.score = static_cast<std::uint32_t>(q.Int(2));
        r.days = q.Real(3);
        rows->push_back(std::move(r));
    }
    return rows;
}

std::uint64_t CSqliteStore::TablesVersion() {
    CLease db(*this);
    CSqliteQuery q(*db, sql::kTablesVersion);
    // The first schema step inserts the single counter row, so its absence means a damaged store
    // and throws; a made-up 0 could pass for a real generation.
    if (!q.Step()) (*db).Fail("no generation");
    return static_cast<std::uint64_t>(q.Int(0));
}

// Checks the tournament, then the log's digest, then offers the result, all under one write lock.
// Two claims with the same log cannot both find the digest free, and a failure in the upsert also
// takes back the digest.
StoreOutcome CSqliteStore::KeepBest(const ResultClaim& claim) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    if (!TournamentExists(*db, claim.tournamentId)) return StoreOutcome::kNoTournament;
    if (!claim.logDigest.empty()) {
        CSqliteQuery taken(*db, sql::kLogOwner);
        taken.Bind(claim.logDigest);
        // Sending a claim again is harmless: with a digest stored for tournament 3 and account 7,
        // the same pair gets kKeptBetter, while account 8 or tournament 4 gets kLogTaken. Neither
        // writes anything.
        if (taken.Step())
            return taken.Int(0) == claim.tournamentId && taken.Int(1) == claim.accountId
                       ? StoreOutcome::kKeptBetter
                       : StoreOutcome::kLogTaken;
        CSqliteQuery take(*db,
                          "INSERT INTO taken_logs (digest, tournament, account) VALUES (?, ?, ?)");
        take.Bind(claim.logDigest).Bind(claim.tournamentId).Bind(claim.accountId);
        take.Run();
    }
    CSqliteQuery upsert(*db, sql::kKeepBest);
    upsert.Bind(claim.tournamentId)
        .Bind(claim.accountId)
        .Bind(std::int64_t{claim.score})
        .Bind(claim.days)
        .Bind(claim.log)
        .Bind(claim.received);
    upsert.Run();
    // This counts the upsert alone, not the digest insert before it; 0 means the existing row
    // stayed.
    const bool changed = sqlite3_changes((*db).Handle()) > 0;
    // Commits even when the row stayed, because the digest must be remembered for a log that did
    // not win too.
    tx.Commit();
    return changed ? StoreOutcome::kDone : StoreOutcome::kKeptBetter;
}

StoreOutcome CSqliteStore::RemoveResult(std::int64_t tournamentId, const std::string& alias) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    if (!TournamentExists(*db, tournamentId)) return StoreOutcome::kNoTournament;
    CSqliteQuery remove(*db, sql::kRemoveResult);
    remove.Bind(tournamentId).Bind(alias);
    remove.Run();
    if (sqlite3_changes((*db).Handle()) == 0) return StoreOutcome::kNoResult;
    tx.Commit();
    return StoreOutcome::kDone;
}

std::optional<std::vector<LoggedResult>> CSqliteStore::ResultLogs(std::int64_t tournamentId) {
    CLease db(*this);
    // Needed because the query below gives no rows both for an unknown tournament and for one
    // without results.
    if (!TournamentExists(*db, tournamentId)) return std::nullopt;
    CSqliteQuery q(*db, sql::kResultLogs);
    q.Bind(tournamentId);
    std::vector<LoggedResult> rows;
    while (q.Step())
        rows.push_back({q.Text(0), static_cast<std::uint32_t>(q.Int(1)), q.Real(2), q.Text(3)});
    return rows;
}

// AND binds tighter than OR in this condition: trust lifts only the account's hold, and a trusted
// source still waits out its own failures. A missing row counts as time 0, so it holds nobody. The
// comparison is strict: a wait until 5000 no longer holds at 5000.
bool CSqliteStore::IsLoginHeld(const std::string& name, const std::string& source,
                               std::int64_t nowMs) {
    CLease db(*this);
    CSqliteQuery q(
        *db,
        "SELECT COALESCE((SELECT refused_until FROM login_sources WHERE name = ?1 AND "
        "source = ?2), 0) > ?3 OR COALESCE((SELECT held_until FROM login_accounts "
        "WHERE name = ?1), 0) > ?3 AND NOT EXISTS (SELECT 1 FROM login_trusted WHERE name = ?1 "
        "AND source = ?2 AND trusted_until > ?3)");
    q.Bind(name).Bind(source).Bind(nowMs);
    return q.Step() && q.Int(0) != 0;
}

// Counts one failure twice, for the source and for the account, and then cleans both tables. It is
// all one transaction, so processes failing the same name at once each add to the count.
void CSqliteStore::NoteLoginFailure(const std::string& name, const std::string& source,
                                    std::int64_t nowMs, const LoginSlowDown& rule) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    {
        // ?1 name, ?2 source, ?3 now, ?4 free failures, ?5 first wait, ?6 longest wait.
        CSqliteQuery counted(*db,
                             "INSERT INTO login_sources VALUES (?1, ?2, 1, CASE WHEN 1 >= ?4 THEN "
                             "?3 + MIN(?5, ?6) ELSE 0 END, ?3) ON CONFLICT (name, source) DO "
                             "UPDATE SET failures = failures + 1, refused_until = CASE WHEN "
                             "failures + 1 >= ?4 THEN MAX(refused_until, ?3 + MIN(?5 << "
                             "MIN(failures + 1 - ?4, 6), ?6)) ELSE 0 END, last_failure = ?3");
        // The right-hand sides in the update see the old row, so failures + 1 is the new count.
        // With the default rule the fifth failure waits 1000 ms, the sixth 2000, the tenth 32000,
        // and the eleventh 64000 cut to 60000. The shift stops at 6, so a long run of failures
        // cannot overflow it, and MAX keeps a new failure from shortening a wait already given.
        counted.Bind(name).Bind(source).Bind(nowMs).Bind(std::int64_t{rule.freeFailures});
        counted.Bind(rule.firstWait).Bind(rule.maxWait);
        counted.Run();
    }
    {
        // While the account is held its count rests; reaching the ceiling holds it and starts
        // the count afresh.
        CSqliteQuery account(*db,
                             "INSERT INTO login_accounts VALUES (?1, 1, 0, ?2) ON CONFLICT (name) "
                             "DO UPDATE SET failures = failures + 1, last_failure = ?2 "
                             "WHERE held_until <= ?2");
        account.Bind(name).Bind(nowMs);
        account.Run();
        CSqliteQuery hold(*db,
                          "UPDATE login_accounts SET failures = 0, held_until = ?2 + ?3 "
                          "WHERE name = ?1 AND failures >= ?4");
        // With the default rule, the 50th failure at time 1000000 sets held_until to 1060000 and
        // the count to 0. Failures before 1060000 leave the row alone and the count below the
        // ceiling, so they cannot prolong the hold.
        hold.Bind(name).Bind(nowMs).Bind(rule.accountHold).Bind(std::int64_t{rule.accountCeiling});
        hold.Run();
    }
    // Statements are cached by the address of their text, so these loops go through the shared
    // constants; text built in a reused buffer could fetch the wrong statement.
    for (const char* forget : {sql::kForgetSourceFailures, sql::kForgetAccountFailures}) {
        CSqliteQuery q(*db, forget);
        q.Bind(nowMs - kForgetFailuresMs);
        q.Run();
    }
    for (const char* trim : {sql::kTrimSourceFailures, sql::kTrimAccountFailures}) {
        CSqliteQuery q(*db, trim);
        // Runs after the new failure is counted and the old ones are forgotten, so the limit
        // applies to the rows that are left.
        q.Bind(std::int64_t{rule.keptFailures});
        q.Run();
    }
    tx.Commit();
}

bool CSqliteStore::IsSourceTrusted(const std::string& name, const std::string& source,
                                   std::int64_t nowMs) {
    CLease db(*this);
    CSqliteQuery q(*db, sql::kIsTrusted);
    q.Bind(name).Bind(source).Bind(nowMs);
    return q.Step();
}

// Clears the failures and grants the trust in one transaction, so no other call sees the one
// without the other.
void CSqliteStore::ClearLoginFailures(const std::string& name, const std::string& source,
                                      std::int64_t nowMs) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    {
        CSqliteQuery q(*db, sql::kClearSourceFailures);
        q.Bind(name).Bind(source);
        q.Run();
    }
    {
        CSqliteQuery q(*db, sql::kClearAccountFailures);
        q.Bind(name);
        q.Run();
    }
    CSqliteQuery trust(*db, sql::kTrustSource);
    // The trust ends a fixed time after this login, so a further right password from the same
    // source counts from its own nowMs.
    trust.Bind(name).Bind(source).Bind(nowMs + kTrustSourceMs);
    trust.Run();
    CSqliteQuery latest(*db, sql::kKeepLatestTrusted);
    // Comes after the new trust is written, so that the source just used is among those compared
    // for the account's limited places.
    latest.Bind(name).Bind(std::int64_t{kTrustedSources});
    latest.Run();
    CSqliteQuery forget(*db, sql::kForgetTrusted);
    forget.Bind(nowMs);
    forget.Run();
    tx.Commit();
}

// The hash and the trusted sources change in one transaction: no login can meet the new password
// while sources trusted under the old one still stand.
StoreOutcome CSqliteStore::SetPasswordHash(const std::string& name, const std::string& hash) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    CSqliteQuery update(*db, sql::kSetPasswordHash);
    update.Bind(hash).Bind(name);
    update.Run();
    if (sqlite3_changes((*db).Handle()) == 0) return StoreOutcome::kNoAccount;
    CSqliteQuery trusted(*db, sql::kRemoveTrusted);
    trusted.Bind(name);
    trusted.Run();
    tx.Commit();
    return StoreOutcome::kDone;
}

std::vector<AccountRecord> CSqliteStore::Accounts() {
    CLease db(*this);
    // The empty string fills the hash's place, so that ReadAccount's column numbers still fit and
    // no hash leaves the database; COALESCE turns a missing alias into an empty one.
    CSqliteQuery q(*db,
                   "SELECT id, name, '', COALESCE(alias, ''), locked, last_login FROM accounts "
                   "ORDER BY name");
    std::vector<AccountRecord> list;
    while (q.Step()) {
        list.push_back(ReadAccount(q));
        list.back().lastLogin = q.Int(5);
    }
    return list;
}

// Results are stored by account id but removed here by name, so they must go while the account row
// that links the two still exists.
StoreOutcome CSqliteStore::RemoveAccount(const std::string& name) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    {
        CSqliteQuery results(*db, sql::kRemoveResultsOfAccount);
        results.Bind(name);
        results.Run();
    }
    for (const char* failures :
         {sql::kRemoveSourceFailures, sql::kClearAccountFailures, sql::kRemoveTrusted}) {
        CSqliteQuery q(*db, failures);
        q.Bind(name);
        q.Run();
    }
    CSqliteQuery remove(*db, sql::kRemoveAccount);
    remove.Bind(name);
    remove.Run();
    // Login failures are also kept for names without an account. For such a name this return rolls
    // the deletions above back, so its failure counts stay.
    if (sqlite3_changes((*db).Handle()) == 0) return StoreOutcome::kNoAccount;
    tx.Commit();
    return StoreOutcome::kDone;
}

// A single statement is a transaction of its own in SQLite, and the trigger that raises the
// generation runs inside it, so no explicit one is opened.
StoreOutcome CSqliteStore::SetTitle(std::int64_t tournamentId, const std::string& title) {
    CLease db(*this, CLease::kWrite);
    CSqliteQuery update(*db, sql::kSetTitle);
    update.Bind(title).Bind(tournamentId);
    update.Run();
    return sqlite3_changes((*db).Handle()) == 0 ? StoreOutcome::kNoTournament : StoreOutcome::kDone;
}

// Results go first because they refer to the tournament. Triggers count each removed row: a
// tournament with 3 results raises the generation by 4, and one without results still raises it by
// 1.
StoreOutcome CSqliteStore::RemoveTournament(std::int64_t tournamentId) {
    CLease db(*this, CLease::kWrite);
    CSqliteTransaction tx(*db, true);
    {
        CSqliteQuery results(*db, sql::kRemoveResultsOfTournament);
        results.Bind(tournamentId);
        results.Run();
    }
    CSqliteQuery remove(*db, sql::kRemoveTournament);
    remove.Bind(tournamentId);
    remove.Run();
    if (sqlite3_changes((*db).Handle()) == 0) return StoreOutcome::kNoTournament;
    tx.Commit();
    return StoreOutcome::kDone;
}

// An unknown name matches no row and goes unreported.
void CSqliteStore::NoteLogin(const std::string& name, std::int64_t when) {
    CLease db(*this, CLease::kWrite);
    CSqliteQuery update(*db, sql::kNoteLogin);
    update.Bind(when).Bind(name);
    update.Run();
}

void CSqliteStore::Backup(const std::string& file) {
    // A new file only: a mistyped name must not overwrite another store.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // When the file already exists the open fails and the call ends here, leaving that file
    // untouched.
    if (fd < 0) throw CStoreError(file + ": " + std::strerror(errno));
    close(fd);
    sqlite3* copy = nullptr;
    // SQLite takes the empty file just created as a new database, so it is opened without the flag
    // to create one.
    if (sqlite3_open_v2(file.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails; the message belongs to it, so
        // it is copied before the close.
        const std::string error = sqlite3_errmsg(copy);
        sqlite3_close(copy);
        // Without this, the leftover file would make the next try under the same name fail at
        // O_EXCL.
        std::remove(file.c_str());
        throw CStoreError(file + ": " + error);
    }
    // A read lease is enough, so the store's writers do not queue behind a long copy.
    CLease db(*this);
    // One step copies every page under one read transaction: a snapshot, while writers go on
    // in the journal.
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", (*db).Handle(), "main");
    // A null backup means that it could not start, and the reason is then on the destination's
    // handle. A full copy ends in SQLITE_DONE, not SQLITE_OK.
    const int stepped = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
    // Finishing is needed after a failed step too: it releases the backup, which must be gone
    // before the destination is closed.
    const int finished = backup ? sqlite3_backup_finish(backup) : stepped;
    const std::string error = sqlite3_errmsg(copy);
    sqlite3_close(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        // A partial copy must not be left to pass for a whole one.
        std::remove(file.c_str());
        throw CStoreError(file + ": the copy failed: " + error);
    }
}
