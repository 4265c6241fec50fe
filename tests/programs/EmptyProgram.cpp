// The program's entry with no screen registered: it runs one frame and ends.
#include "app/Entry.h"

int main(int argc, char** argv) {
    return ProgramMain(argc, argv, nullptr);
}
