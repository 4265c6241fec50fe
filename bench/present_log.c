/* Preloaded into the game by bench/cpu.sh: writes the wall clock of every frame the game
 * presents, one line each in nanoseconds, to the file FROTHEX_PRESENT_LOG names. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    static FILE* out;
    if (!real) {
        *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
        const char* path = getenv("FROTHEX_PRESENT_LOG");
        if (path) out = fopen(path, "w");
    }
    if (out) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fflush(out);
    }
    real(renderer);
}
