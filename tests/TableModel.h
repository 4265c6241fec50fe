#pragma once
// The table as the game holds it, dealt with the game's own rules from the same seed and played
// along with a script: which piles to tap for the next combination, and what it scores.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "game/CardField.h"
#include "game/Combination.h"
#include "game/Random.h"
#include "platform/gapi/GapiSurface.h"

// The table as the game holds it, played along with the script.
class CModel {
public:
    explicit CModel(std::uint32_t seed) {
        sheet_.CreateSurface(1, 481, 648);
        field_.reset(CCardField::Build(&scene_, &sheet_));
        SeedRandom(seed);
        field_->Shuffle();
        field_->Deal();
    }

    CardFace Face(int pile) const {
        const CCardSprite* c = field_->TopCard(pile);
        return {c->Suit(), c->Rank()};
    }

    // The first three open cards that make a combination, in the order the game judges them.
    bool FindCombination(std::vector<int>& piles, Judgement& j) const {
        std::vector<int> open;
        for (int i = 1; i <= 19; ++i)
            if (field_->IsOpen(i)) open.push_back(i);
        for (std::size_t a = 0; a < open.size(); ++a)
            for (std::size_t b = a + 1; b < open.size(); ++b)
                for (std::size_t c = b + 1; c < open.size(); ++c) {
                    std::vector<int> sel = {open[a], open[b], open[c]};
                    std::stable_sort(sel.begin(), sel.end(), [&](int x, int y) {
                        const CardFace fx = Face(x), fy = Face(y);
                        if ((fx.suit == 4) != (fy.suit == 4)) return fy.suit == 4;
                        return fx.rank > fy.rank;
                    });
                    j = JudgeCards(Face(sel[0]), Face(sel[1]), Face(sel[2]));
                    if (j.kind != kNoCombination) {
                        piles = sel;
                        return true;
                    }
                }
        return false;
    }

    void Take(const std::vector<int>& piles) {
        for (int p : piles)
            field_->MoveTop(p, CCardField::kDiscard, 1);
        field_->FlipOpenCardsUp();
        if (field_->IsEmpty(CCardField::kWaste) && !field_->IsEmpty(CCardField::kDeck)) {
            field_->MoveTop(CCardField::kDeck, CCardField::kWaste, 1);
            field_->TurnTopUp(CCardField::kWaste);
        }
    }
    void Deck() { field_->DrawFromDeck(); }
    bool DeckEmpty() const { return field_->IsEmpty(CCardField::kDeck); }
    int DeckCount() const { return field_->CardCount(CCardField::kDeck); }
    bool FieldClear() const {
        for (int i = 2; i <= 19; ++i)
            if (!field_->IsEmpty(i)) return false;
        return true;
    }
    static std::string Tap(int pile) {
        static std::vector<std::string> taps;
        if (taps.empty()) {
            CScene scene(7);
            CGapiSurface sheet;
            sheet.CreateSurface(1, 481, 648);
            std::unique_ptr<CCardField> f(CCardField::Build(&scene, &sheet));
            for (int i = 0; i < CCardField::kPileCount; ++i) {
                const Rect& r = f->PileAt(i)->BaseRect();
                taps.push_back("tap " + std::to_string(r.left + 18) + " " +
                               std::to_string(r.top + 27) + "\n");
            }
        }
        return taps[static_cast<std::size_t>(pile)];
    }

private:
    CScene scene_{2};
    CGapiSurface sheet_;
    std::unique_ptr<CCardField> field_;
};

struct Played {
    std::string script;
    int points = 0;
    int combinations = 0;
    bool cleared = false;
    int deckLeft = 0;
};

// Plays greedily: a combination when there is one, else the deck (at most maxDeckTaps times in
// a row), up to maxCombinations.
inline Played PlayLevel(CModel& model, int maxCombinations, int maxDeckTaps) {
    Played p;
    int deckTaps = 0;
    while (p.combinations < maxCombinations && !model.FieldClear()) {
        std::vector<int> piles;
        Judgement j;
        if (model.FindCombination(piles, j)) {
            for (int pile : piles)
                p.script += CModel::Tap(pile) + "wait 30\n";
            p.points += CombinationPoints(j, 1) + 1000;  // each made at once: the full QuickHand
            model.Take(piles);
            ++p.combinations;
            deckTaps = 0;
        } else if (!model.DeckEmpty() && deckTaps < maxDeckTaps) {
            p.script += CModel::Tap(CCardField::kDeck) + "wait 30\n";
            model.Deck();
            ++deckTaps;
        } else {
            break;
        }
    }
    p.cleared = model.FieldClear();
    p.deckLeft = model.DeckCount();
    return p;
}
