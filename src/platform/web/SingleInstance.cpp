// The browser's copy: a page has no lock file or socket to meet another tab by, and the store
// guards itself (its writes are transactions), so every tab runs.
#include "platform/os/SingleInstance.h"

bool CSingleInstance::Acquire(const std::string& /*directory*/, std::function<void()> onRaise) {
    onRaise_ = std::move(onRaise);
    return true;
}

void CSingleInstance::Listen() {}

void CSingleInstance::Release() {
    onRaise_ = nullptr;
}
