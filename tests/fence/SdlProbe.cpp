// Compiled with the table rules' include paths, this must not build: the rules cannot see SDL.
#include <SDL2/SDL.h>

int main() {
    return 0;
}
