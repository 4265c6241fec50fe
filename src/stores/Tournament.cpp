/*
 * Builds the path under which tournaments are stored and gives the local time as a 32-bit number.
 */
#include "stores/Tournament.h"

#include "platform/os/Clock.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceIds.h"
#include "stores/Settings.h"

CStr TournamentsKeyPath() {
    return LoadText(kStringProductKey) + CStr("\\Tournaments");
}

std::int32_t LocalNow() {
    return static_cast<std::int32_t>(CClock::LocalSeconds());
}
