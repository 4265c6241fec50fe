/*
 * Publishes the running frame through one atomic pointer.
 */
#include "engine/FrameHost.h"

#include <atomic>

namespace {

std::atomic<CFrameHost*> gCurrent{nullptr};

}  // namespace

CFrameHost* CFrameHost::Current() {
    return gCurrent;
}

CFrameHost::~CFrameHost() {
    StopBeingCurrent();
}

void CFrameHost::BecomeCurrent() {
    gCurrent = this;
}

void CFrameHost::StopBeingCurrent() {
    CFrameHost* self = this;
    // Clears the pointer only if it still names this host, so another's registration stays.
    gCurrent.compare_exchange_strong(self, nullptr);
}
