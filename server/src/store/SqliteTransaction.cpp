#include "store/SqliteTransaction.h"

CSqliteTransaction::CSqliteTransaction(CSqliteConnection& db, bool write) : db_(db) {
    db_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

CSqliteTransaction::~CSqliteTransaction() {
    if (!open_) return;
    try {
        db_.Exec("ROLLBACK");
    } catch (const std::exception&) {
        // SQLite rolls back by itself after the errors that end a transaction.
    }
}

void CSqliteTransaction::Commit() {
    db_.Exec("COMMIT");
    open_ = false;
}
