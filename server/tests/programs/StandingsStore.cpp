// Writes the store the browser tests of the standings serve: a running cup of thirteen players
// with shared ranks and a name longer than any screen has room for, an empty running cup, a
// running table of 10,000 players, and a cup still to come.
// Usage: frothex_standings_store FILE
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "store/SqliteStore.h"

namespace {

struct Player {
    std::string alias;
    unsigned score;
    double days;
};

const std::vector<Player> kCup = {
    {"Ann", 5000, 1.0},
    {"Tom & \"Jerry\"", 4000, 0.5},
    {"O'Neil", 4000, 2.25},
    {"Bea", 3000, 3.0},
    {"Bartholomew Fitzgerald-Montague", 2800, 3.5},
    {"Cy", 2500, 4.0},
    {"Di", 2400, 5.0},
    {"Ed", 2300, 6.0},
    {"Flo", 2200, 7.0},
    {"Gus", 2100, 8.0},
    {"Hal", 2000, 9.0},
    {"Ivy", 2000, 9.5},
    {"Jo", 0, 10.0},
};

void AddPlayer(CSqliteStore& store, std::int64_t tour, const std::string& login, const Player& p) {
    if (store.AddAccount(login, "no hash", p.alias) != StoreOutcome::kDone)
        throw std::runtime_error("cannot add " + login);
    ResultClaim claim{tour, store.FindAccount(login)->id, p.score, p.days, "A11E/", 0, ""};
    if (store.KeepBest(claim) != StoreOutcome::kDone)
        throw std::runtime_error("cannot keep the result of " + login);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: frothex_standings_store FILE\n";
        return 2;
    }
    try {
        CSqliteStore store(argv[1]);
        const std::int64_t now = std::time(nullptr);
        const std::int64_t day = 86400;
        const std::int64_t cup =
            store.AddTournament("Fish & \"Chips\" 'n' Ale", now - 20 * day, now + 30 * day, 11, 0);
        store.AddTournament("Empty Cup", now - day, now + 30 * day, 12, 0);
        const std::int64_t big =
            store.AddTournament("Big Cup", now - 20 * day, now + 30 * day, 13, 0);
        store.AddTournament("Summer Cup", now + 100 * day, now + 102 * day, 14, 0);
        for (std::size_t i = 0; i < kCup.size(); ++i)
            AddPlayer(store, cup, "cup" + std::to_string(i), kCup[i]);
        // Ten thousand players, every score held by two.
        for (int i = 0; i < 10000; ++i) {
            const Player p{"Player " + std::to_string(i + 1),
                           static_cast<unsigned>(200000 - (i / 2) * 17), 0.001 * i};
            AddPlayer(store, big, "big" + std::to_string(i), p);
        }
    } catch (const std::exception& e) {
        std::cerr << "frothex_standings_store: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
