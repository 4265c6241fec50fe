#include "stores/Tournament.h"

#include "stores/Settings.h"
#include "platform/os/Clock.h"
#include "platform/resources/ModuleInstance.h"

CStr TournamentsKeyPath() {
    return LoadText(kProductKeyString) + CStr("\\Tournaments");
}

std::int32_t LocalNow() {
    return static_cast<std::int32_t>(CClock::LocalSeconds());
}
