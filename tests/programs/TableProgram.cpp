// The game table laid out with real sprites, to look at through a script's shot.
#include "TableDemo.h"
#include "app/Entry.h"

int main(int argc, char** argv) {
    return ProgramMain(argc, argv, [] { RegisterScene(new CTableDemoScene()); });
}
