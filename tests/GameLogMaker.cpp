/*
 * Builds the text of a game log for one level whose points add up exactly to a wanted score.
 * MakeGameLog tries seeds upwards from the tournament's, has Play work out a game for each, and
 * keeps the first whose opening combinations plus QuickHand bonuses can reach the score. It then
 * writes those moves with Append, with check points in between. The result is empty if none of
 * 2000 seeds fits.
 */
#include "GameLogMaker.h"

#include <cstdio>
#include <vector>

#include "rules/GameLogCode.h"
#include "rules/GameState.h"
#include "rules/Random.h"
#include "rules/Selection.h"
#include "rules/Table.h"

namespace {

constexpr std::int32_t kLevelStart = 60;    // seconds after the tournament's start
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
        std::vector<int> open;
        for (int i = CTable::kWaste; i <= CTable::kLastField; ++i)
            if (table.IsOpen(i)) open.push_back(i);
        bool found = false;
        for (std::size_t a = 0; a < open.size() && !found; ++a)
            for (std::size_t b = a + 1; b < open.size() && !found; ++b)
                for (std::size_t c = b + 1; c < open.size() && !found; ++c) {
                    CSelection s;
                    for (int pile : {open[a], open[b], open[c]})
                        s.Toggle(pile, table);
                    const Judgement j = s.Judge(table);
                    if (j.kind == kNoCombination) continue;
                    // The piles are copied in the selection's judging order, and the points taken,
                    // before the cards leave the table.
                    moves.push_back({{s.Piles(), s.Piles() + 3}, state.Score(j)});
                    table.TakeCombination(s.Piles(), 3);
                    found = true;
                }
        if (found) continue;
        // AnyMovePossible may keep the loop going although the search found nothing. With no card
        // left to draw, play has to stop here or it would never end.
        if (table.IsEmpty(CTable::kDeck)) break;
        table.DrawFromDeck();
        moves.push_back({{CTable::kDeck}, 0});
    }
    if (table.IsFieldClear()) moves.pop_back();  // a cleared field would pay a bonus
    return moves;
}

// Codes below 80 hex stand alone and their value is ignored: pile 17 gives "11/". Others run
// straight into the value, cut to 32 bits: B1 with 900 gives "B1384/".
void Append(std::string& log, int code, std::int64_t value) {
    char text[24];
    if (code < 0x80)
        std::snprintf(text, sizeof text, "%X/", static_cast<unsigned>(code));
    else
        std::snprintf(text, sizeof text, "%X%X/", static_cast<unsigned>(code),
                      static_cast<unsigned>(value));
    log += text;
}

}  // namespace

std::string MakeGameLog(std::int32_t tournamentSeed, std::uint32_t score) {
    for (std::uint32_t rest = 0; rest < 2000; ++rest) {
        // Unsigned addition, so a negative tournament seed or one near the top simply wraps.
        const std::uint32_t seed = rest + static_cast<std::uint32_t>(tournamentSeed);
        const std::vector<Move> moves = Play(seed);
        // The fewest combinations whose points the QuickHand bonuses can top up to the score.
        std::int64_t points = 0;
        int combinations = 0;
        std::size_t upTo = 0;
        // A score of 0 needs no moves, and its log holds just the start, the seed and the end.
        bool reached = score == 0;
        for (std::size_t m = 0; m < moves.size() && !reached; ++m) {
            if (moves[m].piles.size() != 3) continue;
            points += moves[m].points;
            ++combinations;
            const std::int64_t left = static_cast<std::int64_t>(score) - points;
            // Each combination can carry a bonus of up to 1000, in hundreds. For a score of 3900
            // and combinations of 1500 and 1000, 2400 is too much to add after the first, but 1400
            // fits after the second.
            if (left >= 0 && left <= 1000 * combinations && left % 100 == 0) {
                reached = true;
                upTo = m + 1;
            }
        }
        if (!reached) continue;
        std::int64_t bonus = static_cast<std::int64_t>(score) - points;
        std::string log;
        Append(log, kLogLevelStart, kLevelStart);
        Append(log, kLogSeed, seed);
        int counted = 0;
        for (std::size_t m = 0; m < upTo; ++m) {
            for (int pile : moves[m].piles) {
                Append(log, pile, 0);
                // Deck taps and single cards of a combination both count, so a check point can
                // fall between the three cards of one combination.
                if (++counted == kLogEventsPerCheckPoint) {
                    Append(log, kLogCheckPoint, 1);
                    counted = 0;
                }
            }
            if (moves[m].piles.size() == 3) {
                // Bonuses are paid out from the front: 1400 over two combinations becomes 1000 and
                // 400. Once nothing is left, a combination still gets its entry, with 0.
                const std::int64_t q = bonus > 1000 ? 1000 : bonus;
                Append(log, kLogQuickHand, q);
                bonus -= q;
            }
        }
        Append(log, kLogLevelEnd, kLevelStart + kLevelLength);
        return log;
    }
    return "";
}
