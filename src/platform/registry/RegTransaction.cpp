/*
 * Pairs one Begin with exactly one End under the store's lock: Commit ends it with success and
 * sets ended_, otherwise the destructor ends it with failure, then unlocks.
 */
#include "platform/registry/RegTransaction.h"

#include "platform/registry/Registry.h"

CRegTransaction::CRegTransaction() : CRegTransaction(CRegistry::Instance()) {}

CRegTransaction::CRegTransaction(CRegistry& registry) : registry_(registry) {
    registry_.lock_.lock();
    registry_.Begin();  // a failure to begin is remembered and fails the Commit
}

CRegTransaction::~CRegTransaction() {
    if (!ended_) registry_.End(false);
    registry_.lock_.unlock();
}

bool CRegTransaction::Commit() {
    if (ended_) return false;
    ended_ = true;
    return registry_.End(true);
}
