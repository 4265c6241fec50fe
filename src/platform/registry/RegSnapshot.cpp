/*
 * Brackets a scope with the lock and a read-only Begin, then End before unlocking.
 */
#include "platform/registry/RegSnapshot.h"

#include "platform/registry/Registry.h"

CRegSnapshot::CRegSnapshot() : registry_(CRegistry::Instance()) {
    registry_.lock_.lock();
    registry_.Begin(false);
}

CRegSnapshot::~CRegSnapshot() {
    registry_.End(true);
    registry_.lock_.unlock();
}
