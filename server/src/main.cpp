// frothex-server: the tournament server the game synchronises with, and its admin commands.
#include <iostream>
#include <string>
#include <vector>

#include "admin/ServerCommands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunServerCommand(args, std::cin, std::cout, std::cerr);
}
