/*
 * Stateless desktop answers: nothing follows a commit, which counts as kept and never failing.
 */
#include "platform/registry/StoreFlush.h"

void CStoreFlush::AfterCommit() {}

bool CStoreFlush::Kept() {
    return true;
}

bool CStoreFlush::Failing() {
    return false;
}
