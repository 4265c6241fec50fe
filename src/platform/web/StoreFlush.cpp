// The browser's copy: the store's folder is an IndexedDB file system (mounted by the page), and
// each committed write hands it to the page's thread to be written through. One write-through
// runs at a time; commits meanwhile are taken by one more that starts when it ends. The page
// runs a last one (Module.frothexFlush.run) when the program has ended.
#include "platform/registry/StoreFlush.h"

#include <emscripten.h>
#include <emscripten/threading.h>

// The formatter takes the JavaScript below for C++ and would break it (!== becomes ! ==).
// clang-format off
EM_JS(void, frothex_flush_store, (), {
    if (!Module.storeReady) return;
    var flush = Module.frothexFlush;
    if (!flush) {
        // tries: write-throughs in a row that may fail before the store counts as not kept.
        flush = Module.frothexFlush =
            {running: false, again: false, stamp: 0, failures: 0, tries: 5};
        // Files written within one millisecond keep one time, and a write-through takes only
        // the files whose time differs from their stored copy's: each one marks every file of
        // the store with a time of its own, later than any before, so that it takes them all
        // as they are at that moment.
        flush.mark = function() {
            var dir = Module.storeDir;
            var paths = FS.readdir(dir)
                            .filter(function(name) { return name !== '.' && name !== '..'; })
                            .map(function(name) { return dir + '/' + name; })
                            .filter(function(path) { return FS.isFile(FS.stat(path).mode); });
            var newest = paths.reduce(function(time, path) {
                return Math.max(time, FS.stat(path).mtime.getTime());
            }, flush.stamp);
            flush.stamp = Math.max(Date.now(), newest + 1);
            paths.forEach(function(path) { FS.utime(path, flush.stamp, flush.stamp); });
        };
        flush.run = function() {
            flush.running = true;
            flush.again = false;
            flush.mark();
            FS.syncfs(false, function(error) {
                flush.running = false;
                Module.storeFlushes = (Module.storeFlushes || 0) + 1;
                // A file the store removed while it was copied fails the whole write-through:
                // it goes again at once, a few times, so that the last commit is not left out.
                flush.failures = error ? flush.failures + 1 : 0;
                if (error) Module.storeFlushError = String(error);
                if (error && flush.failures < flush.tries) flush.again = true;
                if (flush.again) flush.run();
            });
        };
    }
    if (flush.running) {
        flush.again = true;
    } else {
        flush.run();
    }
});
// clang-format on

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

bool CStoreFlush::Failing() {
    return MAIN_THREAD_EM_ASM_INT({
               var flush = Module.frothexFlush;
               return flush && flush.failures >= flush.tries ? 1 : 0;
           }) != 0;
}
