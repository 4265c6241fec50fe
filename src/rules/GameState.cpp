/*
 * The level must be set before SetUpLevel and Score, which both read it. Score leaves hiScore
 * alone; it catches up in AddQuickHand or RaiseHiScore.
 */
#include "rules/GameState.h"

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
    // A suited sequence raises two counters, sequence here and sameSuit; a plain suit raises only
    // sameSuit.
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
