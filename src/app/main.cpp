// Frothex: the game's entry.
#include "app/Entry.h"
#include "screens/Screens.h"

int main(int argc, char** argv) {
    return ProgramMain(argc, argv, RegisterGameScreens);
}
