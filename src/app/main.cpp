// Frothex: the program entry.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Frothex %s\n", FROTHEX_VERSION);
            return 0;
        }
    }
    std::printf("usage: frothex [--help] [--version]\n");
    return 0;
}
