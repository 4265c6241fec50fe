#include "rules/GameState.h"

int CGameState::LevelTime(int level) {
    if (level >= 6) return 40000;  // before the product, which a long game would overflow
    return 280000 - 40000 * level;
}

LevelBonus CGameState::BonusFor(int level, int timerTenths, int deckCount) {
    LevelBonus b;
    b.clear = 10000 * level;
    if (timerTenths > 0) b.time = timerTenths * 10;
    if (deckCount > 0) b.deck = deckCount * 1000;
    return b;
}

std::uint32_t CGameState::TournamentSeed(std::int32_t time, std::int32_t tournamentSeed) {
    return static_cast<std::uint32_t>(time % 16000) + static_cast<std::uint32_t>(tournamentSeed);
}

void CGameState::ClearLevel() {
    quickHand = sameValue = sequence = sameSuit = 0;
}

void CGameState::SetUpLevel() {
    if (level == 1) score = 0;
    quickHand = kQuickHandFull;
}

int CGameState::Score(const Judgement& j) {
    const int points = CombinationPoints(j, level);
    if (j.kind == kNoCombination) return 0;
    score += points;
    if (j.sameSuit && (j.kind == kSameValue || j.kind == kSequence)) ++sameSuit;
    if (j.kind == kSameValue) ++sameValue;
    if (j.kind == kSequence) ++sequence;
    if (j.kind == kSameSuit) ++sameSuit;
    return points;
}

void CGameState::AddQuickHand(int bonus) {
    quickHand = bonus;
    score += bonus;
    if (score >= hiScore) hiScore = score;
}

void CGameState::RaiseHiScore() {
    if (score > hiScore) hiScore = score;
}
