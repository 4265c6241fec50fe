#pragma once
// The flow of one level, as the game screen runs it and the server's replay checks it: the
// start banner, the level's time, the QuickHand countdown, the waits of a cleared level's bonus,
// the deal's seed in a tournament and the cadence of the log's check points. Times are
// milliseconds. The game never takes a tap during a banner or a wait. Pure; any thread.

#include <cstdint>

struct LevelBonus {
    int clear = 0;  // 10000 a level
    int time = 0;   // 10 a tenth of a second left
    int deck = 0;   // 1000 a card left in the deck
    int Total() const { return clear + time + deck; }
};

class CLevelRules {
public:
    static constexpr int kStartBannerMs = 1500;     // "Start Game!" or "Next Deal!"
    static constexpr int kGameOverBannerMs = 2500;  // "Game Over!"
    // A cleared level's bonus: a wait before the time bonus flies (when there is one), another
    // before the deck bonus (when there is one), and a closing wait.
    static constexpr int kTimeBonusWaitMs = 300;
    static constexpr int kDeckBonusWaitMs = 300;
    static constexpr int kClosingWaitMs = 700;
    // The QuickHand countdown after the banner and after every combination: from 1000 to 0 in
    // ten steps over five seconds.
    static constexpr int kQuickHandMs = 5000;
    static constexpr int kQuickHandFull = 1000;
    static constexpr int kQuickHandEmpty = 0;
    static constexpr int kQuickHandSteps = 10;
    static constexpr int kQuickHandStep = (kQuickHandFull - kQuickHandEmpty) / kQuickHandSteps;
    static constexpr int kQuickHandStepMs = kQuickHandMs / kQuickHandSteps;
    // The fastest the frame loop runs: two taps are at least one frame apart.
    static constexpr int kMaxFramesPerSecond = 90;
    static constexpr std::int32_t kSeedModulus = 16000;

    // 240 s at level 1, 40 s less each level, never below 40 s.
    static int LevelTime(int level);
    static LevelBonus BonusFor(int level, int timerTenths, int deckCount);
    // The waits between the tap that clears the field and the level's end.
    static int BonusWaitsMs(const LevelBonus& bonus);
    // The deal's seed in a tournament: the local clock's seconds mod 16000 plus the
    // tournament's seed, as a wrapping 32-bit sum.
    static std::uint32_t TournamentSeed(std::int32_t time, std::int32_t tournamentSeed);
    // The least time the countdown ran to show this QuickHand value.
    static int QuickHandShownAfterMs(int quickHand);
    static bool IsQuickHandValue(int quickHand);
};

// Counts deck taps and cards used in combinations across the levels of a game: a check point is
// due after every tenth.
class CCheckPointCounter {
public:
    static constexpr int kEventsPerCheckPoint = 10;

    bool Count();  // true when this event makes a check point due
    void Reset() { count_ = 0; }

private:
    int count_ = 0;
};
