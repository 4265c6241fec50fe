#include "store/PgTransaction.h"

#include "store/PgConnection.h"
#include "store/Store.h"

CPgTransaction::CPgTransaction(CPgConnection& db) : db_(db) {
    db_.Exec("BEGIN");
}

CPgTransaction::~CPgTransaction() {
    if (!open_) return;
    try {
        db_.Exec("ROLLBACK");
    } catch (const CStoreError&) {
        // The connection is gone, and the transaction with it.
    }
}

void CPgTransaction::Commit() {
    open_ = false;
    db_.Exec("COMMIT");
}
