// Compiled with the table rules' include paths, this must not build: the rules cannot see the
// game's other layers.
#include "platform/os/Clock.h"

int main() {
    return 0;
}
