#pragma once
// The numbers of a running game: the level, the score and the hi-score shown beside it, the
// QuickHand bonus of the last reading, and the level's combination counters; with the rules that
// change them. A level's time, its bonus and its flow are the level rules'.
// The game screen's number sprites only show these values.

#include <cstdint>

#include "rules/Combination.h"
#include "rules/LevelRules.h"

class CGameState {
public:
    static constexpr int kQuickHandFull = CLevelRules::kQuickHandFull;

    int level = 0;
    int score = 0;
    int hiScore = 0;
    int quickHand = 0;
    int sameValue = 0;
    int sequence = 0;
    int sameSuit = 0;

    void ClearLevel();  // QuickHand and counters 0
    void SetUpLevel();  // a new game's first level starts at score 0; QuickHand full
    // Adds a combination's points at the level and counts it; returns the points.
    int Score(const Judgement& j);
    // Adds the QuickHand bonus of a combination; the hi-score follows the score.
    void AddQuickHand(int bonus);
    void AddScore(int points) { score += points; }
    void RaiseHiScore();  // the hi-score takes a higher score
};
