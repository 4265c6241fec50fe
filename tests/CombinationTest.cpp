/*
 * Checks how three cards are judged and paid, how a possible move is found among open cards, and
 * what text a game log builds up. The Judge tests walk tables of cases whose short card names C
 * turns into faces. The GameLog tests feed a log its events in playing order and compare the whole
 * text, so a change to one entry's code, number or place fails them.
 */
#include <gtest/gtest.h>

#include "rules/Combination.h"
#include "game/GameLog.h"

namespace {

// Cards by name: S7 is the seven of spades, HA the ace of hearts, JK a joker.
CardFace C(const char* name) {
    const std::string n = name;
    // A joker has a suit number of its own, 4, after the four real suits, and rank 0, which it
    // shares with the twos.
    if (n == "JK") return {4, 0};
    const int suit = std::string("SCHD").find(n[0]);
    const std::string r = n.substr(1);
    const std::string ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    // The rank is the place in the list: "2" gives 0, "10" gives 8 and "A" gives 12, so S7 becomes
    // {0, 5}.
    for (int i = 0; i < 13; ++i)
        if (ranks[i] == r) return {suit, i};
    ADD_FAILURE() << name;
    return {0, 0};
}

TEST(Judge, EveryRuleOfTheTable) {
    struct Case {
        const char* name;
        const char *a, *b, *c;  // in selection order: falling rank, jokers last
        CombinationKind kind;
        int level;
        int points;
    };
    // A run of one suit pays 1500 at level 1 and 4500 at level 3. Where a joker allows two
    // readings the dearer one is expected: H7, H5 and JK make a run for 1500, not three of a suit
    // for 500.
    const Case cases[] = {
        {"run of one suit at level 3", "S9", "S8", "S7", kSequence, 3, 4500},
        {"queen king ace", "DA", "HK", "CQ", kSequence, 1, 1000},
        {"king ace two wraps", "HA", "DK", "C2", kSequence, 1, 1000},
        {"ace two three wraps", "HA", "D3", "C2", kSequence, 1, 1000},
        {"jack queen ace is no run", "CA", "DQ", "HJ", kNoCombination, 1, 0},
        {"king two joker is no run", "HK", "D2", "JK", kNoCombination, 1, 0},
        {"ace three joker", "HA", "D3", "JK", kSequence, 1, 1000},
        {"five five joker", "H5", "D5", "JK", kSameValue, 1, 2000},
        {"five seven joker of two suits", "H7", "D5", "JK", kSequence, 1, 1000},
        {"five seven joker of one suit", "H7", "H5", "JK", kSequence, 1, 1500},
        {"five eight joker of one suit", "H8", "H5", "JK", kSameSuit, 1, 500},
        {"five eight joker of two suits", "H8", "D5", "JK", kNoCombination, 1, 0},
        {"two jokers and any card", "C9", "JK", "JK", kSameValue, 2, 5000},
        {"three of a suit", "CK", "C7", "C2", kSameSuit, 1, 500},
        {"three of a value", "CK", "DK", "HK", kSameValue, 1, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judgement j = JudgeCards(C(c.a), C(c.b), C(c.c));
        EXPECT_EQ(j.kind, c.kind);
        EXPECT_EQ(CombinationPoints(j, c.level), c.points);
    }
}

TEST(Judge, AnyMoveLeft) {
    struct Case {
        const char* name;
        std::vector<const char*> open;
        bool possible;
    };
    // AnyMovePossible treats jokers in its own way. A pair with a joker gives false here, while
    // JudgeCards takes H5, D5 and JK as kSameValue. JK, S3 and D4 have the ranks 0, 1 and 2 and so
    // form a run.
    const Case cases[] = {
        {"nothing open", {}, false},
        {"two jokers and a card", {"JK", "JK", "S4"}, true},
        {"two of a suit and a joker", {"S4", "SK", "JK"}, true},
        {"a run", {"S4", "D5", "H6"}, true},
        {"three of a value", {"S9", "D9", "H9"}, true},
        {"king ace two", {"SK", "DA", "H2"}, true},
        {"a pair with a joker is not seen", {"S9", "D9", "JK"}, false},
        {"scattered", {"S4", "D9", "HK", "CJ"}, false},
        {"a joker counts as a two in a run", {"JK", "S3", "D4", "H9"}, true},
    };
    for (const auto& c : cases) {
        std::vector<CardFace> faces;
        for (const char* n : c.open)
            faces.push_back(C(n));
        EXPECT_EQ(AnyMovePossible(faces), c.possible) << c.name;
    }
}

// Codes and values are hexadecimal, and a slash ends each entry. The level starts 30 s after the
// log's 1000, hence A1 with 1E, and ends 95 s after it, hence A5 with 5F. Pile 17 reads 11.
TEST(GameLog, TheWorkedExample) {
    CGameLog log(1000);
    log.AddLevelStart(1030);
    log.AddSeed(1234);
    for (int pile : {0, 5, 17, 12})
        log.AddCardEvent(pile);
    log.AddQuickHand(900);
    log.AddLevelEnd(1095);
    EXPECT_TRUE(log.LogText() == u"A11E/A64D2/0/5/11/C/B1384/A55F/") << log.LogText().ToUtf8();
}

TEST(GameLog, TextAndTimes) {
    CGameLog log(1000000000);
    log.AddLevelStart(1000000100);
    log.AddSeed(12345);
    log.AddCardEvent(0);
    log.AddCardEvent(17);
    log.AddCardEvent(19);
    log.AddCardEvent(1);
    log.AddQuickHand(900);
    // Pause, resume and check point count from the level's start at 1000000100, but the level's
    // start and end count from the log's own start. So the pause is 30, written 1E, and the end is
    // 200, written C8.
    log.AddPause(1000000130);
    log.AddResume(1000000140);
    log.AddCheckPoint(1000000150);
    // The result is the number of entries so far, the end included: start, seed, four cards,
    // bonus, pause, resume, check point, end.
    EXPECT_EQ(log.AddLevelEnd(1000000200), 11);
    log.AddSeed(-1);
    EXPECT_TRUE(log.LogText() == u"A164/A63039/0/11/13/1/B1384/A31E/A428/A232/A5C8/A6FFFFFFFF/")
        << log.LogText().ToUtf8();
}

// The store may hold any start; the times since it wrap as 32-bit numbers, never overflow.
TEST(GameLog, TimesWrapAroundTheEdgesOfTheNumbers) {
    // The level start lies 3147483643 s after this, more than a signed 32-bit number holds, and is
    // written unsigned as BB9AC9FB.
    CGameLog log(INT32_MIN + 5);
    log.AddLevelStart(1000000000);
    log.AddPause(1000000030);
    EXPECT_EQ(log.AddLevelEnd(INT32_MAX), 3);
    EXPECT_TRUE(log.LogText() == u"A1BB9AC9FB/A31E/A5FFFFFFFA/") << log.LogText().ToUtf8();
}

}  // namespace
