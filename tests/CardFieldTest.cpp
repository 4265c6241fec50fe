#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/Scene.h"
#include "game/CardField.h"
#include "game/Random.h"
#include "platform/gapi/GapiSurface.h"

namespace {

TEST(Random, ParkMillerVectors) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 48271u);
    EXPECT_EQ(NextRandom(), 182605794u);
    EXPECT_EQ(NextRandom(), 1291394886u);
    SeedRandom(1000000000);
    const std::uint32_t expected[] = {2010066381u, 308138497u, 681649565u, 161712781u, 2082078453u};
    for (std::uint32_t e : expected)
        EXPECT_EQ(NextRandom(), e);
    SeedRandom(1000000000);
    const int partners[] = {27, 25, 5, 7, 21};
    for (int p : partners)
        EXPECT_EQ(static_cast<int>(NextRandom() % 54), p);
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 0u);
}

class CardFieldTest : public testing::Test {
protected:
    void SetUp() override {
        sheet_.CreateSurface(1, 481, 648);
        field_.reset(CCardField::Build(&scene_, &sheet_));
        SeedRandom(1000000000);
        field_->Shuffle();
        field_->Deal();
    }
    void Empty(std::initializer_list<int> piles) {
        for (int p : piles)
            field_->MoveTop(p, CCardField::kDiscard, 1);
    }
    std::set<int> OpenPiles() const {
        std::set<int> open;
        for (int i = 0; i < 21; ++i)
            if (field_->IsOpen(i)) open.insert(i);
        return open;
    }
    CScene scene_{2};
    CGapiSurface sheet_;
    std::unique_ptr<CCardField> field_;
};

TEST_F(CardFieldTest, TheDealFillsEveryPileAsTheTableSays) {
    EXPECT_EQ(scene_.Sprites().Count(), 21);
    EXPECT_EQ(field_->CardCount(0), 35);
    EXPECT_EQ(field_->CardCount(1), 1);
    EXPECT_FALSE(field_->TopCard(1)->IsFaceDown());
    EXPECT_EQ(field_->TopCard(0), field_->Dealt(34));
    EXPECT_EQ(field_->TopCard(1), field_->Dealt(35));
    for (int k = 2; k <= 19; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(field_->CardCount(k), 1);
        EXPECT_EQ(field_->TopCard(k), field_->Dealt(34 + k));
        EXPECT_EQ(field_->TopCard(k)->IsFaceDown(), k <= 14);
        EXPECT_EQ(field_->PileAt(k)->Tag(), 400 + k);
    }
    EXPECT_EQ(field_->CardCount(20), 0);
    EXPECT_EQ(field_->PileAt(0)->Left(), 125);
    EXPECT_EQ(field_->PileAt(14)->Left(), 163);

    std::set<std::pair<int, int>> seen;
    int jokers = 0;
    for (int i = 0; i < 54; ++i) {
        const CCardSprite* c = field_->Dealt(i);
        if (c->Suit() == 4)
            ++jokers;
        else
            EXPECT_TRUE(seen.insert({c->Suit(), c->Rank()}).second);
    }
    EXPECT_EQ(jokers, 2);
    // The first exchange of the shuffle swapped positions 0 and 27 of the creation order.
    EXPECT_EQ(field_->CardInCreationOrder(0)->Rank(), 0);
}

TEST_F(CardFieldTest, OneSeedGivesOneDeal) {
    CScene other(2);
    std::unique_ptr<CCardField> again(CCardField::Build(&other, &sheet_));
    SeedRandom(1000000000);
    again->Shuffle();
    again->Deal();
    for (int i = 0; i < 54; ++i) {
        EXPECT_EQ(again->Dealt(i)->Suit(), field_->Dealt(i)->Suit());
        EXPECT_EQ(again->Dealt(i)->Rank(), field_->Dealt(i)->Rank());
    }
    SeedRandom(1000000001);
    again->Shuffle();
    int same = 0;
    for (int i = 0; i < 54; ++i)
        same += again->Dealt(i)->Suit() == field_->Dealt(i)->Suit() &&
                again->Dealt(i)->Rank() == field_->Dealt(i)->Rank();
    EXPECT_LT(same, 54);
}

TEST_F(CardFieldTest, WhatCoversWhat) {
    EXPECT_EQ(OpenPiles(), (std::set<int>{1, 15, 16, 17, 18, 19}));
    Empty({9});
    EXPECT_TRUE(field_->IsOpen(2));
    EXPECT_FALSE(field_->IsOpen(3)) << "pile 10 still covers pile 3";
    Empty({10});
    EXPECT_TRUE(field_->IsOpen(3));
    EXPECT_TRUE(field_->IsOpen(4));
    Empty({17, 18});
    EXPECT_TRUE(field_->IsOpen(13));
    EXPECT_FALSE(field_->IsOpen(14));
    EXPECT_FALSE(field_->IsOpen(0));
    EXPECT_FALSE(field_->IsOpen(20));
    field_->FlipOpenCardsUp();
    EXPECT_FALSE(field_->TopCard(13)->IsFaceDown());
    EXPECT_TRUE(field_->TopCard(14)->IsFaceDown());
}

TEST_F(CardFieldTest, DeckClicksFillTheLowestHoleFirst) {
    Empty({15, 9, 2});  // piles 2 and 9 are holes; 9's top was covering nothing
    ASSERT_TRUE(field_->IsEmpty(2));
    ASSERT_TRUE(field_->IsEmpty(9));
    CCardSprite* open = field_->TopCard(1);
    field_->DrawFromDeck();
    EXPECT_EQ(field_->TopCard(2), open) << "the open card fills the lowest hole";
    EXPECT_FALSE(field_->TopCard(2)->IsFaceDown());
    EXPECT_EQ(field_->CardCount(0), 34);

    CCardSprite* second = field_->TopCard(1);
    field_->DrawFromDeck();
    EXPECT_EQ(field_->TopCard(9), second);
    EXPECT_TRUE(field_->TopCard(2)->IsFaceDown()) << "pile 9 covers pile 2 again";
    EXPECT_FALSE(field_->TopCard(9)->IsFaceDown());
}

TEST_F(CardFieldTest, WithoutAHoleTheNewCardStacksOnTheWaste) {
    CCardSprite* below = field_->TopCard(1);
    field_->DrawFromDeck();
    EXPECT_EQ(field_->CardCount(1), 2);
    EXPECT_TRUE(below->IsFaceDown());
    field_->MoveTop(1, CCardField::kDiscard, 1);  // the new card used in a combination
    EXPECT_EQ(field_->TopCard(1), below);
    EXPECT_FALSE(below->IsFaceDown());
    EXPECT_TRUE(field_->IsOpen(1));
}

}  // namespace
