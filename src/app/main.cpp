// Frothex: the game's entry.
#include "app/Entry.h"

int main(int argc, char** argv) {
    return ProgramMain(argc, argv, nullptr);
}
