// Frothex: the game's entry.
#include <cstdlib>

#include "app/Entry.h"
#include "screens/Screens.h"

int main(int argc, char** argv) {
    // Through exit, not a return: in a page, a main that has waited for events returns to no
    // caller, and only exit tells the page that the game has ended.
    std::exit(ProgramMain(argc, argv, RegisterGameScreens));
}
