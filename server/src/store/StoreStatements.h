#pragma once
// The statements both stores run with the same text: SQLite takes them as they are; the
// PostgreSQL store turns their placeholders into its own (CPgText). A placeholder is ? for the
// next parameter or ?N for the Nth, never both in one statement. Where the two dialects differ
// (the schemas, the failure counts' sums, the accounts' sort order), each store keeps its own.

namespace StoreStatements {

inline constexpr char kFindAccount[] =
    "SELECT id, name, hash, COALESCE(alias, ''), locked FROM accounts WHERE name = ?";
inline constexpr char kAccountExists[] = "SELECT 1 FROM accounts WHERE name = ?";
inline constexpr char kAddAccount[] =
    "INSERT INTO accounts (name, hash, alias) VALUES (?, ?, NULLIF(?, ''))";
inline constexpr char kSetAlias[] = "UPDATE accounts SET alias = ? WHERE name = ?";
inline constexpr char kSetLocked[] = "UPDATE accounts SET locked = ? WHERE name = ?";
inline constexpr char kSetPasswordHash[] = "UPDATE accounts SET hash = ? WHERE name = ?";
inline constexpr char kNoteLogin[] = "UPDATE accounts SET last_login = ? WHERE name = ?";
inline constexpr char kRemoveAccount[] = "DELETE FROM accounts WHERE name = ?";
inline constexpr char kRemoveResultsOfAccount[] =
    "DELETE FROM results WHERE account = (SELECT id FROM accounts WHERE name = ?)";

inline constexpr char kAddTournament[] =
    "INSERT INTO tournaments (title, start_time, end_time, seed, grace_seconds) "
    "VALUES (?, ?, ?, ?, ?)";
#define FROTHEX_TOURNAMENT_COLUMNS                                               \
    "SELECT id, title, start_time, end_time, seed, "                             \
    "(SELECT COUNT(*) FROM results WHERE results.tournament = tournaments.id), " \
    "grace_seconds FROM tournaments "
inline constexpr char kFindTournament[] = FROTHEX_TOURNAMENT_COLUMNS "WHERE id = ?";
inline constexpr char kAllTournaments[] = FROTHEX_TOURNAMENT_COLUMNS "ORDER BY id";
// ?1: the time they are open at.
inline constexpr char kOpenTournaments[] = FROTHEX_TOURNAMENT_COLUMNS
    "WHERE start_time <= ?1 AND end_time + grace_seconds > ?1 ORDER BY id";
#undef FROTHEX_TOURNAMENT_COLUMNS
inline constexpr char kTournamentExists[] = "SELECT 1 FROM tournaments WHERE id = ?";
inline constexpr char kSetTitle[] = "UPDATE tournaments SET title = ? WHERE id = ?";
inline constexpr char kRemoveTournament[] = "DELETE FROM tournaments WHERE id = ?";
inline constexpr char kRemoveResultsOfTournament[] = "DELETE FROM results WHERE tournament = ?";

// One statement, so one snapshot: the tournament's row tells that it exists even without
// results (their columns are then NULL).
inline constexpr char kTable[] =
    "SELECT r.score IS NOT NULL, COALESCE(a.alias, ''), r.score, r.days "
    "FROM tournaments t LEFT JOIN results r ON r.tournament = t.id "
    "LEFT JOIN accounts a ON a.id = r.account WHERE t.id = ? "
    "ORDER BY r.score DESC, r.days, r.account";
inline constexpr char kResultLogs[] =
    "SELECT COALESCE(a.alias, ''), r.score, r.days, r.log FROM results r "
    "JOIN accounts a ON a.id = r.account WHERE r.tournament = ? "
    "ORDER BY r.score DESC, r.days, r.account";
inline constexpr char kTablesVersion[] = "SELECT generation FROM changes";
inline constexpr char kLogOwner[] = "SELECT tournament, account FROM taken_logs WHERE digest = ?";
// An equal score keeps the earlier row: who got there first stays ahead.
inline constexpr char kKeepBest[] =
    "INSERT INTO results (tournament, account, score, days, log, received) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (tournament, account) DO UPDATE "
    "SET score = excluded.score, days = excluded.days, log = excluded.log, "
    "received = excluded.received WHERE excluded.score > results.score";
inline constexpr char kRemoveResult[] =
    "DELETE FROM results WHERE tournament = ? AND account = "
    "(SELECT id FROM accounts WHERE alias = ?)";

inline constexpr char kClearSourceFailures[] =
    "DELETE FROM login_sources WHERE name = ? AND source = ?";
inline constexpr char kClearAccountFailures[] = "DELETE FROM login_accounts WHERE name = ?";
inline constexpr char kRemoveSourceFailures[] = "DELETE FROM login_sources WHERE name = ?";
// ?1: the rows kept at most. The oldest sources' rows go first; of the accounts' counts, only
// those of names that are no account.
inline constexpr char kTrimSourceFailures[] =
    "DELETE FROM login_sources WHERE (name, source) IN (SELECT name, source FROM login_sources "
    "ORDER BY last_failure LIMIT (SELECT CASE WHEN COUNT(*) > ?1 THEN COUNT(*) - ?1 ELSE 0 END "
    "FROM login_sources))";
inline constexpr char kTrimAccountFailures[] =
    "DELETE FROM login_accounts WHERE name IN (SELECT l.name FROM login_accounts l WHERE NOT "
    "EXISTS (SELECT 1 FROM accounts a WHERE a.name = l.name) ORDER BY l.last_failure LIMIT "
    "(SELECT CASE WHEN COUNT(*) > ?1 THEN COUNT(*) - ?1 ELSE 0 END FROM login_accounts))";
// ?: the oldest last failure kept.
inline constexpr char kForgetSourceFailures[] = "DELETE FROM login_sources WHERE last_failure < ?";
inline constexpr char kForgetAccountFailures[] =
    "DELETE FROM login_accounts WHERE last_failure < ?";

inline constexpr char kIsTrusted[] =
    "SELECT 1 FROM login_trusted WHERE name = ? AND source = ? AND trusted_until > ?";
// ?1 name, ?2 source, ?3 trusted until.
inline constexpr char kTrustSource[] =
    "INSERT INTO login_trusted VALUES (?1, ?2, ?3) ON CONFLICT (name, source) DO UPDATE "
    "SET trusted_until = excluded.trusted_until";
// ?1 name, ?2 the sources it keeps trusting.
inline constexpr char kKeepLatestTrusted[] =
    "DELETE FROM login_trusted WHERE name = ?1 AND source NOT IN (SELECT source FROM "
    "login_trusted WHERE name = ?1 ORDER BY trusted_until DESC LIMIT ?2)";
inline constexpr char kForgetTrusted[] = "DELETE FROM login_trusted WHERE trusted_until <= ?";
inline constexpr char kRemoveTrusted[] = "DELETE FROM login_trusted WHERE name = ?";

}  // namespace StoreStatements
