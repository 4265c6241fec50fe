// The browser's copy: the store's folder is an IndexedDB file system (mounted by the page), and
// each committed write hands it to the page's thread to be written through. One write-through
// runs at a time; commits meanwhile are taken by one more that starts when it ends.
#include "platform/registry/StoreFlush.h"

#include <emscripten.h>
#include <emscripten/threading.h>

EM_JS(void, frothex_flush_store, (), {
    if (!Module.storeReady) return;
    var flush = Module.frothexFlush || (Module.frothexFlush = {running: false, again: false});
    function run() {
        flush.running = true;
        flush.again = false;
        FS.syncfs(false, function(error) {
            flush.running = false;
            Module.storeFlushes = (Module.storeFlushes || 0) + 1;
            if (error) Module.storeFlushError = String(error);
            if (flush.again) run();
        });
    }
    if (flush.running) {
        flush.again = true;
    } else {
        run();
    }
});

namespace {

void FlushOnMainThread() {
    frothex_flush_store();
}

}  // namespace

void CStoreFlush::AfterCommit() {
    if (emscripten_is_main_runtime_thread())
        FlushOnMainThread();
    else
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, &FlushOnMainThread);
}

bool CStoreFlush::Kept() {
    // The page mounted the store's folder and loaded it from IndexedDB before the program began.
    return MAIN_THREAD_EM_ASM_INT({ return Module.storeReady ? 1 : 0; }) != 0;
}
