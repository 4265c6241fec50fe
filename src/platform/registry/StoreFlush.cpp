#include "platform/registry/StoreFlush.h"

void CStoreFlush::AfterCommit() {}
