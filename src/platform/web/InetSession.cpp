// The browser's copy: requests go through the page's fetch (tools of InetRequest), which keeps
// its own connections; the session only carries the agent and the cancel flag.
#include "platform/inet/InetSession.h"

CInetSession::CInetSession(const std::string& agent, const std::atomic<bool>& cancel)
    : agent_(agent), cancel_(cancel), multi_(this) {}

bool CInetSession::LibraryLoaded() {
    return true;  // fetch is always there
}

CInetSession::~CInetSession() = default;

void CInetSession::Wake() {}

int CInetSession::Run(void* /*easy*/) {
    return 0;
}
