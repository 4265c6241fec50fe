/*
 * Plain arithmetic on the arguments and the header's constants; only the check point counter keeps
 * state between calls.
 */
#include "rules/LevelRules.h"

int CLevelRules::LevelTime(int level) {
    if (level >= 6) return 40000;  // before the product, which a long game would overflow
    // Level 1 gives 240000 and level 5 gives 80000.
    return 280000 - 40000 * level;
}

LevelBonus CLevelRules::BonusFor(int level, int timerTenths, int deckCount) {
    LevelBonus b;
    b.clear = 10000 * level;
    // A timer at or below zero leaves the bonus 0, which also drops its wait in BonusWaitsMs.
    if (timerTenths > 0) b.time = timerTenths * 10;
    if (deckCount > 0) b.deck = deckCount * 1000;
    return b;
}

int CLevelRules::BonusWaitsMs(const LevelBonus& bonus) {
    return (bonus.time > 0 ? kTimeBonusWaitMs : 0) + (bonus.deck > 0 ? kDeckBonusWaitMs : 0) +
           kClosingWaitMs;
}

std::uint32_t CLevelRules::TournamentSeed(std::int32_t time, std::int32_t tournamentSeed) {
    // Both parts are cast before the sum, because unsigned addition wraps where signed overflow
    // would be undefined.
    return static_cast<std::uint32_t>(time % kSeedModulus) +
           static_cast<std::uint32_t>(tournamentSeed);
}

int CLevelRules::QuickHandShownAfterMs(int quickHand) {
    // A value of 700 is three steps down: 300 / 100 * 500 = 1500 ms.
    return (kQuickHandFull - quickHand) / kQuickHandStep * kQuickHandStepMs;
}

bool CLevelRules::IsQuickHandValue(int quickHand) {
    return quickHand >= kQuickHandEmpty && quickHand <= kQuickHandFull &&
           (quickHand - kQuickHandEmpty) % kQuickHandStep == 0;
}

bool CCheckPointCounter::Count() {
    if (++count_ < kEventsPerCheckPoint) return false;
    count_ = 0;
    return true;
}
