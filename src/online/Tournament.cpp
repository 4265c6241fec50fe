/*
 * Builds the registry path that holds the tournaments, and gives local time as 32-bit seconds.
 */
#include "online/Tournament.h"

#include "app/Resources.h"
#include "online/Settings.h"
#include "platform/os/Clock.h"

CStr TournamentsKeyPath() {
    return LoadText(kProductKeyString) + CStr("\\Tournaments");
}

std::int32_t LocalNow() {
    return static_cast<std::int32_t>(CClock::LocalSeconds());
}
