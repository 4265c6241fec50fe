// The browser's copy: the store's folder is an IndexedDB file system (mounted by the page), and
// each committed write hands it to the page's thread to be written through. One write-through
// runs at a time; commits meanwhile are taken by one more that starts when it ends.
#include "platform/registry/StoreFlush.h"

#include <emscripten.h>
#include <emscripten/threading.h>

EM_JS(void, frothex_flush_store, (), {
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
