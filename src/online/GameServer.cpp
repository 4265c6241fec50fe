/*
 * Picks the server address, trying the run's override first, and cuts out its host for messages.
 * The override is shared between threads and guarded by its lock.
 */
#include "online/GameServer.h"

#include <mutex>

#include "online/ServerAddress.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceIds.h"
#include "stores/RegStore.h"

namespace {

std::mutex gOverrideLock;
CStr gOverride;

}  // namespace

void SetGameServerOverride(const CStr& address) {
    std::lock_guard<std::mutex> hold(gOverrideLock);
    gOverride = address;
}

CStr GameServerAddress() {
    {
        std::lock_guard<std::mutex> hold(gOverrideLock);
        // Copied under the lock, which is released before the registry is read.
        if (!gOverride.IsEmpty()) return gOverride;
    }
    CStr setting;
    if (CRegStore::ProductKey().ReadString(CStr("GAME_SERVER"), setting) && !setting.IsEmpty())
        return setting;
    return LoadText(kStringGameServer);
}

CStr GameServerHostName() {
    const CStr address = GameServerAddress();
    CServerAddress parsed;
    return CServerAddress::Parse(address, parsed) ? parsed.host : address;
}
