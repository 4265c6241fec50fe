// Prints the script of a whole game for an epoch, for the browser's test to play in the page
// and in the desktop build: the menu, a dealt level of real combinations and deck taps, the
// time running out, the name entry, and the hall of fame; a shot at each step, into SHOTDIR.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TablePlayer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frothex_web_script EPOCH SHOTDIR\n");
        return 2;
    }
    const long long epoch = std::atoll(argv[1]);
    const std::string dir = argv[2];
    auto shot = [&](const char* name) { return "shot " + dir + "/" + name + "\n"; };
    // The intro ends after 6.9 s; Play is tapped at 7.2 s and the level is dealt in that second.
    CTablePlayer player(static_cast<std::uint32_t>(epoch + 7));
    const PlayedLevel level = player.Play(1, 4, 3);
    if (level.combinations < 1) {
        std::fprintf(stderr, "frothex_web_script: the deal of %lld offers no combination\n", epoch);
        return 1;
    }
    std::string script = "wait 7200\n" + shot("menu.png") + "tap 160 60\nwait 1590\n" +
                         shot("dealt.png") + level.script + "wait 100\n" + shot("played.png") +
                         "wait 245000\n" + shot("entry.png") + "tap 160 183\nwait 500\n" +
                         shot("table.png");
    std::fputs(script.c_str(), stdout);
    return 0;
}
