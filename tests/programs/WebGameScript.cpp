// Prints a script for the browser's test to play in the page and in the desktop build, a shot
// at each step, into SHOTDIR.
//   frothex_web_script EPOCH SHOTDIR: a whole game: the menu, a dealt level of real
//     combinations and deck taps, the time running out, the name entry, and the hall of fame.
//   frothex_web_script EPOCH SHOTDIR --tournament SEED --after MS: a tournament's deal, for a
//     script that has run MS of program time and left the chooser with the tournament current:
//     Play, the seeded level, the time running out. The points it makes go to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TablePlayer.h"
#include "rules/LevelRules.h"

namespace {

std::string WholeGame(long long epoch, const std::string& dir) {
    auto shot = [&](const char* name) { return "shot " + dir + "/" + name + "\n"; };
    // The intro ends after 6.9 s; Play is tapped at 7.2 s and the level is dealt in that second.
    CTablePlayer player(static_cast<std::uint32_t>(epoch + 7));
    const PlayedLevel level = player.Play(1, 4, 3);
    if (level.combinations < 1) {
        std::fprintf(stderr, "frothex_web_script: the deal of %lld offers no combination\n", epoch);
        return {};
    }
    return "wait 7200\n" + shot("menu.png") + "tap 160 60\nwait 1590\n" + shot("dealt.png") +
           level.script + "wait 100\n" + shot("played.png") + "wait 245000\n" + shot("entry.png") +
           "tap 160 183\nwait 500\n" + shot("table.png");
}

std::string TournamentDeal(long long epoch, const std::string& dir, int seed, long long afterMs) {
    // Play is tapped 200 ms into a second, so the level is dealt in that second.
    const long long pause = 1200 - afterMs % 1000;
    const long long dealt = epoch + (afterMs + pause) / 1000;
    CTablePlayer player(CLevelRules::TournamentSeed(static_cast<std::int32_t>(dealt),
                                                    static_cast<std::int32_t>(seed)));
    const PlayedLevel level = player.Play(1, 4, 3);
    if (level.combinations < 1) {
        std::fprintf(stderr, "frothex_web_script: the seeded deal offers no combination\n");
        return {};
    }
    std::fprintf(stderr, "%d\n", level.points);
    return "wait " + std::to_string(pause) + "\ntap 294 221\nwait 1590\n" + level.script +
           "wait 100\nshot " + dir + "/played.png\nwait 245000\nshot " + dir + "/over.png\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bool tournament = argc == 7 && std::strcmp(argv[3], "--tournament") == 0 &&
                            std::strcmp(argv[5], "--after") == 0;
    if (argc != 3 && !tournament) {
        std::fprintf(stderr,
                     "usage: frothex_web_script EPOCH SHOTDIR [--tournament SEED --after MS]\n");
        return 2;
    }
    const long long epoch = std::atoll(argv[1]);
    const std::string script =
        tournament ? TournamentDeal(epoch, argv[2], std::atoi(argv[4]), std::atoll(argv[6]))
                   : WholeGame(epoch, argv[2]);
    if (script.empty()) return 1;
    std::fputs(script.c_str(), stdout);
    return 0;
}
