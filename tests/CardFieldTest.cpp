// The table model alone (deal, open cards, the deck, taking a combination, the selection and
// the game's numbers), and the card field that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/Scene.h"
#include "game/CardField.h"
#include "rules/GameState.h"
#include "rules/Random.h"
#include "rules/Selection.h"
#include "rules/Table.h"
#include "platform/gapi/GapiSurface.h"

namespace {

// Exercises the card game's rules without a screen, then checks that the sprites show the same
// state. A seeded generator drives the shuffle, and the deal spreads the shuffled cards over
// numbered piles. Fixed seeds make each deal repeatable, so tests can name exact piles and cards.
// Piles are addressed by number and cards by id, and the selection and the field both read the
// table through these. The field shows the table's state once Sync has been called on it.
TEST(Random, ParkMillerVectors) {
    // From seed 1 the first value is the multiplier itself. The second is 48271 * 48271 =
    // 2330089441, less the modulus 2147483647, which gives 182605794.
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 48271u);
    EXPECT_EQ(NextRandom(), 182605794u);
    EXPECT_EQ(NextRandom(), 1291394886u);
    SeedRandom(1000000000);
    const std::uint32_t expected[] = {2010066381u, 308138497u, 681649565u, 161712781u, 2082078453u};
    for (std::uint32_t e : expected)
        EXPECT_EQ(NextRandom(), e);
    // A separate generator with the same seed repeats the sequence above. Modulo 54 cards its
    // first value, 2010066381, gives 27.
    CRandom own(1000000000);
    const int partners[] = {27, 25, 5, 7, 21};
    for (int p : partners)
        EXPECT_EQ(static_cast<int>(own.Next() % 54), p);
    // Zero times the multiplier is zero, so a generator seeded with 0 never leaves it. Callers
    // that need a varied shuffle must use another seed.
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 0u);
}

class TableTest : public testing::Test {
protected:
    // Runs before each test on a fresh fixture, so what one test moves cannot reach the next. The
    // shuffle must come first, because the deal hands out the cards in shuffled order.
    void SetUp() override {
        CRandom random(1000000000);
        table_.Shuffle(random);
        table_.Deal();
    }
    // Takes one card from each pile, which empties a field pile because the deal puts a single
    // card there. It does not ask whether the pile is open, so covered piles can be cleared too.
    void Empty(std::initializer_list<int> piles) {
        for (int p : piles)
            table_.MoveTop(p, CTable::kDiscard, 1);
    }
    std::set<int> OpenPiles() const {
        std::set<int> open;
        for (int i = 0; i < CTable::kPileCount; ++i)
            if (table_.IsOpen(i)) open.insert(i);
        return open;
    }
    // The pile whose top card has the face, or -1.
    int PileOf(CardFace face) const {
        for (int i = 0; i < CTable::kPileCount; ++i)
            if (!table_.IsEmpty(i) && table_.TopFace(i).suit == face.suit &&
                table_.TopFace(i).rank == face.rank)
                return i;
        return -1;
    }
    CTable table_;
};

TEST_F(TableTest, TheDealFillsEveryPileAsTheTableSays) {
    // The deal uses all 54 cards: 35 in the deck, 1 on the waste pile and 18 on piles 2 to 19.
    EXPECT_EQ(table_.CardCount(CTable::kDeck), 35);
    EXPECT_EQ(table_.CardCount(CTable::kWaste), 1);
    EXPECT_FALSE(table_.IsFaceDown(table_.TopCard(CTable::kWaste)));
    EXPECT_EQ(table_.TopCard(CTable::kDeck), table_.Dealt(34));
    EXPECT_EQ(table_.TopCard(CTable::kWaste), table_.Dealt(35));
    for (int k = CTable::kFirstField; k <= CTable::kLastField; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table_.CardCount(k), 1);
        // The cards follow the deal order: index 34 tops the deck, 35 opens the waste pile, pile 2
        // gets 36 and pile 19 gets 53.
        EXPECT_EQ(table_.TopCard(k), table_.Dealt(34 + k));
        EXPECT_EQ(table_.IsFaceDown(table_.TopCard(k)), k < CTable::kFirstTopRow);
    }
    EXPECT_TRUE(table_.IsEmpty(CTable::kDiscard));

    // insert reports false for a face already seen. With the two jokers counted apart, the other
    // 52 cards must all differ, so no face is doubled or lost.
    std::set<std::pair<int, int>> seen;
    int jokers = 0;
    for (int i = 0; i < CTable::kCardCount; ++i) {
        const CardFace c = CTable::FaceOf(table_.Dealt(i));
        if (c.IsJoker())
            ++jokers;
        else
            EXPECT_TRUE(seen.insert({c.suit, c.rank}).second);
    }
    EXPECT_EQ(jokers, 2);
    // The first exchange of the shuffle brought card 27 to the front; no later one moved it.
    EXPECT_EQ(table_.Dealt(0), 27);
}

TEST_F(TableTest, OneSeedGivesOneDeal) {
    CTable again, other;
    CRandom same(1000000000), next(1000000001);
    again.Shuffle(same);
    other.Shuffle(next);
    int equal = 0;
    for (int i = 0; i < CTable::kCardCount; ++i) {
        EXPECT_EQ(again.Dealt(i), table_.Dealt(i));
        equal += other.Dealt(i) == table_.Dealt(i);
    }
    // Neighbouring seeds may leave some cards in the same place by chance, so one difference is
    // enough.
    EXPECT_LT(equal, CTable::kCardCount);
    // A tournament's seed: the seconds mod 16000 plus the tournament's, wrapping at 32 bits.
    EXPECT_EQ(CLevelRules::TournamentSeed(1100015999, 7), 16006u);
    // One second later the remainder falls from 15999 to 0 and the seed from 16006 to 7. The same
    // seeds therefore come round every 16000 seconds.
    EXPECT_EQ(CLevelRules::TournamentSeed(1100016000, 7), 7u);
    // 16009 leaves 9, and 9 + 2147483647 is 2147483656. That is beyond a signed 32-bit integer, so
    // the sum has to be unsigned.
    EXPECT_EQ(CLevelRules::TournamentSeed(16009, 2147483647), 2147483656u);
}

TEST_F(TableTest, WhatCoversWhat) {
    // After the deal only the waste pile and the five piles of the top row are open.
    EXPECT_EQ(OpenPiles(), (std::set<int>{1, 15, 16, 17, 18, 19}));
    Empty({9});
    EXPECT_TRUE(table_.IsOpen(2));
    EXPECT_FALSE(table_.IsOpen(3)) << "pile 10 still covers pile 3";
    Empty({10});
    EXPECT_TRUE(table_.IsOpen(3));
    EXPECT_TRUE(table_.IsOpen(4));
    // Pile 13 needs both 17 and 18 gone, while 14 stays covered with 19 still in place.
    Empty({17, 18});
    EXPECT_TRUE(table_.IsOpen(13));
    EXPECT_FALSE(table_.IsOpen(14));
    EXPECT_FALSE(table_.IsOpen(CTable::kDeck));
    EXPECT_FALSE(table_.IsOpen(CTable::kDiscard));
    // Being open and being face up are separate: an uncovered card is turned by this call, and
    // covered ones such as pile 14 stay face down.
    table_.FlipOpenCardsUp();
    EXPECT_FALSE(table_.IsFaceDown(table_.TopCard(13)));
    EXPECT_TRUE(table_.IsFaceDown(table_.TopCard(14)));
}

TEST_F(TableTest, DeckTapsFillTheLowestHoleFirst) {
    Empty({15, 9, 2});  // piles 2 and 9 are holes
    // Read before the draw, because the draw moves this card away from the waste pile.
    const int open = table_.TopCard(CTable::kWaste);
    table_.DrawFromDeck();
    EXPECT_EQ(table_.TopCard(2), open) << "the open card fills the lowest hole";
    EXPECT_FALSE(table_.IsFaceDown(open));
    EXPECT_EQ(table_.CardCount(CTable::kDeck), 34);

    const int second = table_.TopCard(CTable::kWaste);
    table_.DrawFromDeck();
    EXPECT_EQ(table_.TopCard(9), second);
    EXPECT_TRUE(table_.IsFaceDown(open)) << "pile 9 covers pile 2 again";
    EXPECT_FALSE(table_.IsFaceDown(second));
}

TEST_F(TableTest, ATakenCombinationUncoversAndRefills) {
    // Without a hole the new card stacks on the waste pile; taking it shows the one below.
    const int below = table_.TopCard(CTable::kWaste);
    table_.DrawFromDeck();
    EXPECT_EQ(table_.CardCount(CTable::kWaste), 2);
    EXPECT_TRUE(table_.IsFaceDown(below));
    const int fromTop[] = {CTable::kWaste, 15, 16};
    // The array holds pile numbers, not card ids, and the top card of each pile goes to the
    // discard pile.
    table_.TakeCombination(fromTop, 3);
    EXPECT_EQ(table_.TopCard(CTable::kWaste), below);
    EXPECT_FALSE(table_.IsFaceDown(below));
    EXPECT_EQ(table_.CardCount(CTable::kDiscard), 3);
    // Taking the waste pile's last card draws the next one from the deck.
    const int next = table_.TopCard(CTable::kDeck);
    const int waste[] = {CTable::kWaste};
    // A single pile is accepted, so this call does not judge the cards. Whether they form a
    // combination has to be settled before it.
    table_.TakeCombination(waste, 1);
    EXPECT_EQ(table_.TopCard(CTable::kWaste), next);
    EXPECT_FALSE(table_.IsFaceDown(next));
    // Piles 15 and 16 are gone: 9, 10, 11 and 12 are open and face up now.
    for (int p : {9, 10, 11, 12}) {
        EXPECT_TRUE(table_.IsOpen(p)) << p;
        EXPECT_FALSE(table_.IsFaceDown(table_.TopCard(p))) << p;
    }
    EXPECT_FALSE(table_.IsFieldClear());
    // Piles 15 and 16 are missing from the list because they were taken above.
    Empty({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19});
    EXPECT_TRUE(table_.IsFieldClear()) << "the deck and the waste pile may still hold cards";
}

// A deal whose top row piles 15, 16 and 17 pass the test.
template <typename Test>
CTable DealWhere(Test test) {
    // Seeds are tried in rising order, so the same test gives the same deal on every run. If none
    // fits, a failure is recorded and the caller carries on with a table that was never dealt.
    for (std::uint32_t seed = 1; seed < 1000000; ++seed) {
        // A new table for each seed, so the deal depends on the seed alone and not on earlier
        // shuffles.
        CTable t;
        CRandom random(seed);
        t.Shuffle(random);
        t.Deal();
        if (test(t.TopFace(15), t.TopFace(16), t.TopFace(17))) return t;
    }
    ADD_FAILURE() << "no such deal";
    return CTable();
}

TEST(Selection, FallingRankNewerFirstAmongEqualsJokersLast) {
    {
        // Strictly falling ranks without jokers fix the expected order as 15, 16, 17, however the
        // piles are tapped.
        const CTable t = DealWhere([](CardFace a, CardFace b, CardFace c) {
            return !a.IsJoker() && !b.IsJoker() && !c.IsJoker() && a.rank > b.rank &&
                   b.rank > c.rank;
        });
        CSelection s;
        EXPECT_TRUE(s.Toggle(17, t));
        EXPECT_TRUE(s.Toggle(15, t));
        // Toggle returns false both for a deselected pile and for a refused one, so the count
        // below tells which it was.
        EXPECT_FALSE(s.Toggle(17, t)) << "a second tap deselects";
        EXPECT_EQ(s.Count(), 1);
        EXPECT_EQ(s.Judge(t).kind, kNoCombination) << "judged only when full";
        EXPECT_TRUE(s.Toggle(17, t));
        EXPECT_TRUE(s.Toggle(16, t));
        ASSERT_TRUE(s.IsFull());
        // The piles were added as 15, 17, 16, so this order comes from the ranks and not from the
        // taps.
        EXPECT_EQ(std::vector<int>(s.Piles(), s.Piles() + 3), (std::vector<int>{15, 16, 17}));
        EXPECT_FALSE(s.Toggle(CTable::kWaste, t)) << "a full selection takes no fourth card";
        EXPECT_EQ(s.Judge(t).kind, JudgeCards(t.TopFace(15), t.TopFace(16), t.TopFace(17)).kind);
    }
    const CTable t = DealWhere([](CardFace a, CardFace b, CardFace c) {
        return a.IsJoker() && !b.IsJoker() && !c.IsJoker() && b.rank == c.rank;
    });
    CSelection s;
    for (int pile : {15, 16, 17})
        s.Toggle(pile, t);
    // Tapped as 15, 16, 17. Of the equal ranks the later tap, 17, goes before 16, and the joker
    // goes last although it was tapped first.
    EXPECT_EQ(std::vector<int>(s.Piles(), s.Piles() + 3), (std::vector<int>{17, 16, 15}));
    EXPECT_EQ(s.Judge(t).kind, kSameValue) << "a pair and a joker";
}

TEST(GameState, LevelsPointsAndBonus) {
    const int times[] = {240000, 200000, 160000, 120000, 80000, 40000, 40000};
    // The time is 240000 less 40000 for each level after the first, down to a floor of 40000 from
    // level 6 on. Level 100000 shows that the floor holds.
    for (int level = 1; level <= 7; ++level)
        EXPECT_EQ(CLevelRules::LevelTime(level), times[level - 1]) << level;
    EXPECT_EQ(CLevelRules::LevelTime(100000), 40000);

    CGameState state;
    state.level = 3;
    state.hiScore = 5000;
    state.SetUpLevel();
    EXPECT_EQ(state.quickHand, 1000);
    // 7, 8, 9 of spades at level 3: a sequence of one suit, 4500, in both counters.
    EXPECT_EQ(state.Score(JudgeCards({0, 7}, {0, 6}, {0, 5})), 4500);
    // The ranks 7, 6 and 5 stand for 9, 8 and 7, passed from high to low as the selection orders
    // them. One hand may raise several counters.
    EXPECT_EQ(state.sequence, 1);
    EXPECT_EQ(state.sameSuit, 1);
    state.AddQuickHand(700);
    // 4500 + 700 = 5200, which passes the earlier hi-score of 5000 and lifts it too.
    EXPECT_EQ(state.score, 5200);
    EXPECT_EQ(state.hiScore, 5200) << "the hi-score follows the score";
    // Two jokers and a card count as a same value and a same suit.
    EXPECT_EQ(state.Score(JudgeCards({1, 9}, {kJokerSuit, 0}, {kJokerSuit, 0})), 7500);
    EXPECT_EQ(state.sameValue, 1);
    EXPECT_EQ(state.sameSuit, 2);
    EXPECT_EQ(state.Score(JudgeCards({1, 9}, {2, 5}, {3, 0})), 0) << "no combination";
    // Clears the three combination counters and the quick-hand value, but leaves the score at 5200
    // + 7500 = 12700.
    state.ClearLevel();
    EXPECT_EQ(state.sameValue + state.sequence + state.sameSuit + state.quickHand, 0);
    EXPECT_EQ(state.score, 12700) << "the score runs on across levels";
    state.level = 1;
    // Setting up level 1 resets the score, so the level must be assigned before this call.
    state.SetUpLevel();
    EXPECT_EQ(state.score, 0) << "a new game starts at 0";

    // Level 2 cleared with 52.3 s left and 4 cards in the deck.
    const LevelBonus b = CLevelRules::BonusFor(2, 523, 4);
    EXPECT_EQ(b.clear, 20000);
    // The time is given in tenths of a second and brings 10 points for each: 523 gives 5230.
    EXPECT_EQ(b.time, 5230);
    EXPECT_EQ(b.deck, 4000);
    EXPECT_EQ(CLevelRules::BonusFor(1, 0, 0).Total(), 10000);
}

TEST(CardField, ShowsTheModelsPilesAndFaces) {
    CScene scene(2);
    CGapiSurface sheet;
    // A blank sheet with the size of the real one is enough, as the test reads positions and card
    // state, not pixels.
    sheet.CreateSurface(1, 481, 648);
    // Declared after the scene and the sheet, so it is destroyed before them.
    std::unique_ptr<CCardField> field(CCardField::Build(&scene, &sheet));
    EXPECT_EQ(scene.Sprites().Count(), CTable::kPileCount);
    CTable table;
    CRandom random(1000000000);
    table.Shuffle(random);
    table.Deal();
    table.MoveTop(15, CTable::kDiscard, 1);
    table.FlipOpenCardsUp();  // 9 and 10 turn up
    // Comes after the last change to the table, so that the sprites are compared with its final
    // state.
    field->Sync(table);
    for (int i = 0; i < CTable::kPileCount; ++i) {
        SCOPED_TRACE(i);
        const CPileSprite* pile = field->PileAt(i);
        EXPECT_EQ(pile->Tag(), 400 + i);
        ASSERT_EQ(pile->Count(), table.CardCount(i));
        for (int k = 0; k < pile->Count(); ++k) {
            const CCardSprite* card = pile->CardAt(k);
            const int id = table.CardAt(i, k);
            // Compares pointers: the sprite found in the pile must be the very one the field keeps
            // for that card id, not just one with the same face.
            EXPECT_EQ(card, field->Card(id));
            EXPECT_EQ(card->Suit(), CTable::FaceOf(id).suit);
            EXPECT_EQ(card->Rank(), CTable::FaceOf(id).rank);
            EXPECT_EQ(card->IsFaceDown(), table.IsFaceDown(id));
        }
    }
    EXPECT_FALSE(field->TopCard(9)->IsFaceDown());
    EXPECT_EQ(field->PileAt(CTable::kDeck)->Left(), 125);
    EXPECT_EQ(field->PileAt(14)->Left(), 163);
}

}  // namespace
