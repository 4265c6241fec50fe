// frothex-server: the tournament server the game synchronises with, and its admin commands.
#include <iostream>
#include <string>
#include <vector>

#include "ServerCommands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunServerCommand(args, std::cin, std::cout, std::cerr);
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer builds: cpp-httplib is Debian's uninstrumented library, whose own locking
// the sanitizer cannot see; memory functions it calls would be reported as races of ours.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif
