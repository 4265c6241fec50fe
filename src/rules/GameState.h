#pragma once
// The numbers of a running game: the level, the score and the hi-score shown beside it, the
// QuickHand bonus of the last reading, and the level's combination counters; with the rules that
// change them: a level's time, the points of a combination and the bonus for a cleared level.
// The game screen's number sprites only show these values.

#include <cstdint>

#include "rules/Combination.h"

struct LevelBonus {
    int clear = 0;  // 10000 a level
    int time = 0;   // 10 a tenth of a second left
    int deck = 0;   // 1000 a card left in the deck
    int Total() const { return clear + time + deck; }
};

class CGameState {
public:
    static constexpr int kQuickHandFull = 1000;

    int level = 0;
    int score = 0;
    int hiScore = 0;
    int quickHand = 0;
    int sameValue = 0;
    int sequence = 0;
    int sameSuit = 0;

    // Milliseconds: 240 s at level 1, 40 s less each level, never below 40 s.
    static int LevelTime(int level);
    static LevelBonus BonusFor(int level, int timerTenths, int deckCount);
    // The deal's seed in a tournament: the local clock's seconds mod 16000 plus the
    // tournament's seed, as a wrapping 32-bit sum.
    static std::uint32_t TournamentSeed(std::int32_t time, std::int32_t tournamentSeed);

    void ClearLevel();  // QuickHand and counters 0
    void SetUpLevel();  // a new game's first level starts at score 0; QuickHand full
    // Adds a combination's points at the level and counts it; returns the points.
    int Score(const Judgement& j);
    // Adds the QuickHand bonus of a combination; the hi-score follows the score.
    void AddQuickHand(int bonus);
    void AddScore(int points) { score += points; }
    void RaiseHiScore();  // the hi-score takes a higher score
};
