#include "platform/web/EventWait.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/threading.h>

// Sleeps until Module.frothexWake is called or ms pass. The wake-up comes as a microtask, never
// from inside another call into the program, which a resumed sleep must not interrupt. The
// program resumed may end there (exit unwinds by a throw), which the runtime's callback wrapper
// takes as the end it is, not as an error of the page.
EM_JS(void, frothex_wait_for_event, (std::uint32_t ms), {
    Asyncify.handleSleep(function(resume) {
        var done = false;
        var timer = 0;
        function finish() {
            if (done) return;
            done = true;
            clearTimeout(timer);
            Module.frothexWake = null;
            callUserCallback(resume);
        }
        Module.frothexWake = function() {
            Promise.resolve().then(finish);
        };
        timer = setTimeout(finish, ms);
    });
});

// In library.js: pulls in the runtime functions that SDL's audio and the wait above call
// without naming them.
extern "C" void frothex_link_audio_helpers();

namespace {

void WakeOnMainThread() {
    EM_ASM({
        if (Module.frothexWake) Module.frothexWake();
    });
}

int OnEvent(void* /*userdata*/, SDL_Event* /*event*/) {
    if (emscripten_is_main_runtime_thread())
        WakeOnMainThread();
    else
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, &WakeOnMainThread);
    return 0;
}

bool EventQueued() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

void CEventWait::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    frothex_link_audio_helpers();
    SDL_AddEventWatch(&OnEvent, nullptr);
}

bool CEventWait::Wait(std::uint32_t timeoutMs) {
    Install();
    if (EventQueued()) return true;
    frothex_wait_for_event(timeoutMs);
    return EventQueued();
}
