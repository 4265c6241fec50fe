#include "rules/Replay.h"

#include <algorithm>
#include <vector>

#include "rules/GameLogCodec.h"
#include "rules/GameState.h"
#include "rules/LevelRules.h"
#include "rules/Random.h"
#include "rules/Selection.h"
#include "rules/Table.h"

namespace {

using R = CLevelRules;

// A frame's length at the slowest rate: each wait may overrun by one, and the timer shows the
// value of the frame before the tap.
constexpr std::int64_t kSlowFrameMs = 100;
// A frame's length at the fastest rate: two taps are at least this far apart.
constexpr std::int64_t kFastFrameMs = 1000 / R::kMaxFramesPerSecond;

// What one level's replay knows so far. Times in milliseconds are the least time since the
// level's start that the events so far can have taken.
struct LevelPlay {
    std::int64_t begin = 0;  // seconds from the tournament start
    bool cleared = false;
    bool noMove = false;
    bool paused = false;
    std::int64_t pauseAt = 0;    // seconds since the level started
    std::int64_t last = 0;       // the latest time an event gave, seconds since the start
    std::int64_t pausesMax = 0;  // the longest the pauses may have lasted, milliseconds
    int deckAtClear = 0;
    std::int64_t tapMs = R::kStartBannerMs - kFastFrameMs;  // the last tap, at the least
    std::int64_t countdownMs = R::kStartBannerMs;           // the QuickHand countdown's start
    bool tapped = false;
};

class CReplay {
public:
    CReplay(const std::vector<GameLogEvent>& events, const ReplayTournament& t)
        : events_(events), t_(t) {}

    bool Run(std::string& reason);
    std::int64_t exact = 0;    // every point the log fixes
    std::int64_t timeMin = 0;  // the time bonuses it leaves open
    std::int64_t timeMax = 0;
    ReplayFigures figures;
    std::vector<int> combinationMs;

private:
    bool Level(std::string& reason);
    bool StartLevel(LevelPlay& p, std::string& reason);  // the start, the seed, the deal
    bool PlayEvent(const GameLogEvent& e, LevelPlay& p, std::string& reason);
    bool Timed(const GameLogEvent& e, LevelPlay& p, std::string& reason);
    bool Tap(LevelPlay& p);
    bool EndLevel(LevelPlay& p, std::string& reason);  // times, the way it ended, its bonus
    bool Refuse(std::string& reason, const char* why) {
        reason = "level " + std::to_string(level_) + ", event " + std::to_string(at_) + ": " + why;
        return false;
    }
    bool Combination(std::int32_t quickHand, LevelPlay& p, std::string& reason);

    const std::vector<GameLogEvent>& events_;
    const ReplayTournament& t_;
    std::size_t at_ = 0;
    int level_ = 0;
    CCheckPointCounter counter_;
    bool checkPointDue_ = false;
    std::int64_t firstStart_ = 0;
    std::int64_t firstRest_ = 0;
    std::int64_t previousEnd_ = 0;
    bool pausedAtEnd_ = false;  // a pause taken during a cleared level's bonus holds on
    CTable table_;
    int cards_[CSelection::kFull] = {0, 0, 0};
    int chosenCount_ = 0;
};

// A deck tap or a card: one frame after the tap before it at the soonest.
bool CReplay::Tap(LevelPlay& p) {
    p.tapMs += kFastFrameMs;
    p.tapped = true;
    checkPointDue_ = counter_.Count();
    return true;
}

bool CReplay::Combination(std::int32_t quickHand, LevelPlay& p, std::string& reason) {
    if (chosenCount_ != CSelection::kFull) return Refuse(reason, "a QuickHand without three cards");
    if (quickHand < R::kQuickHandEmpty || quickHand > R::kQuickHandFull)
        return Refuse(reason, "a QuickHand bonus out of its range");
    if (!R::IsQuickHandValue(quickHand))
        return Refuse(reason, "a QuickHand bonus the countdown never shows");
    // The game logs the cards in the order it judges them: falling rank, jokers last.
    for (int i = 0; i + 1 < chosenCount_; ++i) {
        const CardFace a = table_.TopFace(cards_[i]), b = table_.TopFace(cards_[i + 1]);
        if (a.IsJoker() ? !b.IsJoker() : (!b.IsJoker() && b.rank > a.rank))
            return Refuse(reason, "three cards out of the order they are judged in");
    }
    const Judgement j =
        JudgeCards(table_.TopFace(cards_[0]), table_.TopFace(cards_[1]), table_.TopFace(cards_[2]));
    if (j.kind == kNoCombination) return Refuse(reason, "three cards that make no combination");
    exact += CombinationPoints(j, level_) + quickHand;
    table_.TakeCombination(cards_, chosenCount_);
    chosenCount_ = 0;
    // The countdown showed this value only so long after it started; it starts again now.
    const std::int64_t shown = R::QuickHandShownAfterMs(quickHand);
    p.tapMs = std::max(p.tapMs, p.countdownMs + shown);
    p.countdownMs = p.tapMs;
    combinationMs.push_back(static_cast<int>(shown + R::kQuickHandStepMs));
    ++figures.combinations;
    if (quickHand == R::kQuickHandFull) ++figures.fullQuickHands;
    return true;
}

bool CReplay::StartLevel(LevelPlay& p, std::string& reason) {
    const GameLogEvent start = events_[at_++];
    if (start.code != kLogLevelStart) return Refuse(reason, "no level start where one is due");
    p.begin = start.value;
    p.paused = pausedAtEnd_;
    if (p.begin < 0) return Refuse(reason, "a level before the tournament start");
    if (level_ > 1 && p.begin < previousEnd_)
        return Refuse(reason, "a level that starts before the last one ended");
    if (at_ >= events_.size() || events_[at_].code != kLogSeed)
        return Refuse(reason, "a level start without its seed");
    const std::uint32_t seed = static_cast<std::uint32_t>(events_[at_++].value);
    // The seed is (T mod 16000) + the tournament's seed, T the level's start on the game's
    // clock: the rest must be a remainder, and it must move with the logged start times.
    const std::int64_t rest = static_cast<std::int32_t>(seed - static_cast<std::uint32_t>(t_.seed));
    if (rest <= -R::kSeedModulus || rest >= R::kSeedModulus)
        return Refuse(reason, "a seed not made from the tournament's seed");
    if (level_ == 1) {
        firstStart_ = p.begin;
        firstRest_ = rest;
    } else if (((rest - firstRest_) - (p.begin - firstStart_)) % R::kSeedModulus != 0) {
        return Refuse(reason, "a seed that does not match its level's start time");
    }
    CRandom random(seed);
    table_.Shuffle(random);
    table_.Deal();
    chosenCount_ = 0;
    return true;
}

// Check points, pauses and resumes: seconds since the level started, never running backwards
// and never sooner than the play before them can have taken.
bool CReplay::Timed(const GameLogEvent& e, LevelPlay& p, std::string& reason) {
    if (e.value < p.last) return Refuse(reason, "a time that runs backwards");
    if (p.tapped && e.value < p.tapMs / 1000)
        return Refuse(reason, "a time sooner than the play before it allows");
    p.last = e.value;
    switch (e.code) {
        case kLogCheckPoint:
            if (!checkPointDue_) return Refuse(reason, "a check point out of step");
            checkPointDue_ = false;
            return true;
        case kLogPause:
            if (p.paused || p.noMove) return Refuse(reason, "a pause out of place");
            p.paused = true;
            p.pauseAt = e.value;
            return true;
        default:
            if (!p.paused) return Refuse(reason, "a resume without a pause");
            p.paused = false;
            p.pausesMax += (e.value - p.pauseAt + 1) * 1000;
            return true;
    }
}

bool CReplay::PlayEvent(const GameLogEvent& e, LevelPlay& p, std::string& reason) {
    const bool over = p.cleared || p.noMove;
    if (e.code >= kLogCheckPoint && e.code <= kLogResume) return Timed(e, p, reason);
    if (e.code == kLogQuickHand) {
        if (p.paused || over) return Refuse(reason, "play while paused or after the end");
        if (!Combination(e.value, p, reason)) return false;
        if (table_.IsFieldClear()) {
            p.cleared = true;
            p.deckAtClear = table_.CardCount(CTable::kDeck);
        } else {
            p.noMove = table_.IsEmpty(CTable::kDeck) && !table_.AnyMovePossible();
        }
        return true;
    }
    if (e.code == kLogDeckTap) {
        if (p.paused || over) return Refuse(reason, "play while paused or after the end");
        if (chosenCount_ > 0) return Refuse(reason, "a deck tap inside a combination");
        if (table_.IsEmpty(CTable::kDeck)) return Refuse(reason, "a tap on an empty deck");
        table_.DrawFromDeck();
        // Drawing the deck's last card may leave no move.
        p.noMove = table_.IsEmpty(CTable::kDeck) && !table_.AnyMovePossible();
        return Tap(p);
    }
    if (e.code > kLogLastPile && e.code < 0x80) return Refuse(reason, "an unknown event");
    if (e.code < CTable::kWaste || e.code > kLogLastPile)
        return Refuse(reason, "an event out of place");
    if (p.paused || over) return Refuse(reason, "play while paused or after the end");
    if (chosenCount_ == CSelection::kFull) return Refuse(reason, "a fourth card");
    if (!table_.IsOpen(e.code)) return Refuse(reason, "a card that was covered");
    for (int i = 0; i < chosenCount_; ++i)
        if (cards_[i] == e.code) return Refuse(reason, "one card used twice");
    cards_[chosenCount_++] = e.code;
    return Tap(p);
}

bool CReplay::EndLevel(LevelPlay& p, std::string& reason) {
    if (chosenCount_ > 0) return Refuse(reason, "a level that ends inside a combination");
    const std::int64_t end = events_[at_++].value;
    if (end < p.begin) return Refuse(reason, "a level that ends before it starts");
    if (end > t_.end - t_.start) return Refuse(reason, "a level that ends after the tournament");
    const std::int64_t length = end - p.begin;  // whole seconds
    if (p.last > length) return Refuse(reason, "an event after the level's end");
    if (p.paused) p.pausesMax += (length - p.pauseAt + 1) * 1000;
    previousEnd_ = end;
    pausedAtEnd_ = p.paused;
    figures.levels = level_;
    figures.lastEnd = end;
    figures.playedSeconds += std::max<double>(
        0.0, static_cast<double>(length * 1000 - R::kStartBannerMs - p.pausesMax) / 1000.0);

    const std::int64_t time = R::LevelTime(level_);
    const std::int64_t bonusWaitsMax =
        R::kTimeBonusWaitMs + R::kDeckBonusWaitMs + R::kClosingWaitMs + 3 * kSlowFrameMs;
    const std::int64_t longest =
        time + R::kStartBannerMs + kSlowFrameMs + bonusWaitsMax + p.pausesMax;
    if (length * 1000 > longest + 1000) return Refuse(reason, "a level longer than its time");
    const bool lastLevel = at_ == events_.size();
    if (!p.cleared) {
        if (!lastLevel) return Refuse(reason, "a level after the game was over");
        if (p.tapped && length < p.tapMs / 1000)
            return Refuse(reason, "a level shorter than its play allows");
        // The game ends when no move is left with the deck empty, or when the time is up.
        if (!p.noMove && (length + 1) * 1000 <= time + R::kStartBannerMs)
            return Refuse(reason, "a game over before the time was up");
        return true;
    }
    if (lastLevel) return Refuse(reason, "log cut short after a cleared level");
    // The clearing tap, then the bonus waits: the deck's when cards were left, the closing one.
    const LevelBonus known = R::BonusFor(level_, 0, p.deckAtClear);
    if (length < (p.tapMs + R::BonusWaitsMs(known)) / 1000)
        return Refuse(reason, "a level shorter than the game's own minimum");

    exact += known.Total();
    // The timer ran from the end of the banner to the clearing tap, less any pause; the
    // closing waits come between that tap and the level's end.
    const std::int64_t after = R::kClosingWaitMs + (p.deckAtClear > 0 ? R::kDeckBonusWaitMs : 0);
    const std::int64_t ranMax = (length + 1) * 1000 - after - R::kStartBannerMs;
    const std::int64_t ranMin = length * 1000 - 1000 - R::kStartBannerMs - kSlowFrameMs -
                                (after + R::kTimeBonusWaitMs + 3 * kSlowFrameMs) - p.pausesMax -
                                kSlowFrameMs;
    auto tenthsLeft = [time](std::int64_t ran) {
        const std::int64_t left = time - (ran < 0 ? 0 : ran);
        return left > 0 ? left / 100 : 0;
    };
    timeMin += tenthsLeft(ranMax) * 10;
    timeMax += tenthsLeft(ranMin) * 10;
    return true;
}

bool CReplay::Level(std::string& reason) {
    ++level_;
    LevelPlay p;
    if (!StartLevel(p, reason)) return false;
    for (;; ++at_) {
        if (at_ >= events_.size()) return Refuse(reason, "log cut short inside a level");
        const GameLogEvent& e = events_[at_];
        if (checkPointDue_ && e.code != kLogCheckPoint)
            return Refuse(reason, "a check point missing after ten events");
        if (e.code == kLogLevelEnd) break;
        if (!PlayEvent(e, p, reason)) return false;
    }
    return EndLevel(p, reason);
}

bool CReplay::Run(std::string& reason) {
    while (at_ < events_.size())
        if (!Level(reason)) return false;
    if (level_ == 0) return Refuse(reason, "no level");
    if (!combinationMs.empty()) {
        std::vector<int> sorted = combinationMs;
        const auto middle = sorted.begin() + static_cast<long>(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        figures.medianCombinationMs = *middle;
    }
    return true;
}

}  // namespace

ReplayVerdict ReplayGameLog(const std::string& log, std::uint32_t score,
                            const ReplayTournament& t) {
    const GameLogReading read = ReadGameLog(log);
    if (!read.ok) return {false, read.problem, {}};
    CReplay replay(read.events, t);
    std::string reason;
    if (!replay.Run(reason)) return {false, reason, {}};
    const std::int64_t open = static_cast<std::int64_t>(score) - replay.exact;
    if (open < replay.timeMin || open > replay.timeMax || open % 10 != 0) {
        return {false,
                "score " + std::to_string(score) + " where the log allows " +
                    std::to_string(replay.exact + replay.timeMin) + " to " +
                    std::to_string(replay.exact + replay.timeMax),
                {}};
    }
    return {true, std::string(), replay.figures};
}
