/*
 * Plays one seeded deal on the rules' table and records the screen taps that repeat it. Play loops
 * over the table: it searches for a combination, writes its taps and points, then has Take change
 * the table, or draws from the deck instead. The table carries over between calls, so a second
 * Play goes on from where the first stopped.
 */
#include "TablePlayer.h"

#include <memory>

#include "GreedyPlayer.h"
#include "engine/Scene.h"
#include "game/CardField.h"
#include "rules/GameState.h"
#include "rules/Random.h"
#include "rules/Selection.h"
#include "platform/gapi/GapiSurface.h"

CTablePlayer::CTablePlayer(std::uint32_t seed) {
    CRandom random(seed);
    table_.Shuffle(random);
    table_.Deal();
}

bool CTablePlayer::FindCombination(std::vector<int>& taps, Judgement& j) const {
    return FindGreedyCombination(table_, taps, j);
}

void CTablePlayer::Take(const std::vector<int>& taps) {
    CSelection s;
    for (int pile : taps)
        s.Toggle(pile, table_);
    table_.TakeCombination(s.Piles(), s.Count());
}

PlayedLevel CTablePlayer::Play(int level, int maxCombinations, int maxDeckTaps) {
    PlayedLevel p;
    CGameState state;
    state.level = level;
    int deckTaps = 0;
    // The game is over once the deck is empty and no move is seen, whatever jokers could do.
    while (p.combinations < maxCombinations && !table_.IsFieldClear() &&
           (!table_.IsEmpty(CTable::kDeck) || table_.AnyMovePossible())) {
        std::vector<int> taps;
        Judgement j;
        if (FindCombination(taps, j)) {
            for (int pile : taps)
                p.script += Tap(pile) + "wait 30\n";
            p.points += state.Score(j) + CGameState::kQuickHandFull;
            // The selection must be filled before Take, while the tapped cards still lie on their
            // piles. It gives the piles in its own order, which may differ from the tap order.
            CSelection s;
            for (int pile : taps)
                s.Toggle(pile, table_);
            p.moves.emplace_back(s.Piles(), s.Piles() + s.Count());
            Take(taps);
            ++p.combinations;
            // The limit counts draws in a row: with maxDeckTaps 3, a combination after three draws
            // allows three more.
            deckTaps = 0;
        } else if (!table_.IsEmpty(CTable::kDeck) && deckTaps < maxDeckTaps) {
            p.script += Tap(CTable::kDeck) + "wait 30\n";
            table_.DrawFromDeck();
            p.moves.push_back({CTable::kDeck});
            ++deckTaps;
        } else {
            // Nothing would change on another pass, so the loop would never end.
            break;
        }
    }
    p.cleared = table_.IsFieldClear();
    p.deckLeft = table_.CardCount(CTable::kDeck);
    return p;
}

std::string CTablePlayer::Tap(int pile) {
    static std::vector<std::string> taps;
    if (taps.empty()) {
        CScene scene(7);
        CGapiSurface sheet;
        sheet.CreateSurface(1, 481, 648);
        std::unique_ptr<CCardField> f(CCardField::Build(&scene, &sheet));
        // Index equals pile number, so pile must be below kPileCount. A base rect at left 100, top
        // 50 gives "tap 118 77".
        for (int i = 0; i < CTable::kPileCount; ++i) {
            const Rect& r = f->PileAt(i)->BaseRect();
            taps.push_back("tap " + std::to_string(r.left + 18) + " " + std::to_string(r.top + 27) +
                           "\n");
        }
    }
    return taps[static_cast<std::size_t>(pile)];
}
