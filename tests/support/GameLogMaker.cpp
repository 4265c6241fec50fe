#include "GameLogMaker.h"

#include <cstdio>
#include <vector>

#include "GreedyPlayer.h"
#include "rules/GameLogCodec.h"
#include "rules/GameState.h"
#include "rules/LevelRules.h"
#include "rules/Random.h"
#include "rules/Selection.h"
#include "rules/Table.h"

namespace {

constexpr std::int32_t kLevelLength = 242;  // the first level's 240 s, its banner, a second

struct Move {
    std::vector<int> piles;  // one 0 for a deck tap, else the three in judging order
    int points = 0;
};

// Greedy play of a deal: the first three open cards that combine, else the deck.
std::vector<Move> Play(std::uint32_t seed) {
    CTable table;
    CRandom random(seed);
    table.Shuffle(random);
    table.Deal();
    CGameState state;
    state.level = 1;
    std::vector<Move> moves;
    while (!table.IsFieldClear() && (!table.IsEmpty(CTable::kDeck) || table.AnyMovePossible())) {
        std::vector<int> taps;
        Judgement j;
        if (FindGreedyCombination(table, taps, j)) {
            CSelection s;
            for (int pile : taps)
                s.Toggle(pile, table);
            moves.push_back({{s.Piles(), s.Piles() + 3}, state.Score(j)});
            table.TakeCombination(s.Piles(), 3);
            continue;
        }
        if (table.IsEmpty(CTable::kDeck)) break;
        table.DrawFromDeck();
        moves.push_back({{CTable::kDeck}, 0});
    }
    if (table.IsFieldClear()) moves.pop_back();  // a cleared field would pay a bonus
    return moves;
}

void Append(std::string& log, int code, std::int64_t value) {
    AppendLogEvent(log, {code, static_cast<std::int32_t>(value)});
}

}  // namespace

std::string MadeGameDays(std::int32_t levelStart) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", (levelStart + kLevelLength) / 86400.0);
    return text;
}

std::string MakeGameLog(std::int32_t tournamentSeed, std::uint32_t score, std::int32_t levelStart) {
    for (std::uint32_t rest = 0; rest < 2000; ++rest) {
        const std::uint32_t seed = rest + static_cast<std::uint32_t>(tournamentSeed);
        const std::vector<Move> moves = Play(seed);
        // The fewest combinations whose points the QuickHand bonuses can top up to the score.
        std::int64_t points = 0;
        int combinations = 0;
        std::size_t upTo = 0;
        bool reached = score == 0;
        for (std::size_t m = 0; m < moves.size() && !reached; ++m) {
            if (moves[m].piles.size() != 3) continue;
            points += moves[m].points;
            ++combinations;
            const std::int64_t left = static_cast<std::int64_t>(score) - points;
            if (left >= 0 && left <= 1000 * combinations && left % 100 == 0) {
                reached = true;
                upTo = m + 1;
            }
        }
        if (!reached) continue;
        std::int64_t bonus = static_cast<std::int64_t>(score) - points;
        std::string log;
        Append(log, kLogLevelStart, levelStart);
        Append(log, kLogSeed, seed);
        CCheckPointCounter counter;
        // The moves are a second apart after the banner; a combination's QuickHand, no sooner
        // than its countdown shows it.
        std::int64_t ms = CLevelRules::kStartBannerMs;
        for (std::size_t m = 0; m < upTo; ++m) {
            const std::int64_t q = moves[m].piles.size() == 3 ? (bonus > 1000 ? 1000 : bonus) : 0;
            ms += moves[m].piles.size() == 3
                      ? CLevelRules::QuickHandShownAfterMs(static_cast<int>(q))
                      : 0;
            ms += 1000;
            for (int pile : moves[m].piles) {
                Append(log, pile, 0);
                if (counter.Count()) Append(log, kLogCheckPoint, ms / 1000);
            }
            if (moves[m].piles.size() == 3) {
                Append(log, kLogQuickHand, q);
                bonus -= q;
            }
        }
        Append(log, kLogLevelEnd, levelStart + kLevelLength);
        return log;
    }
    return "";
}
