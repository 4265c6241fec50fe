#include "rules/Replay.h"

#include <vector>

#include "rules/GameLogCode.h"
#include "rules/GameState.h"
#include "rules/Random.h"
#include "rules/Selection.h"
#include "rules/Table.h"

namespace {

// What a level may take beyond its time, in milliseconds: the level starts with the start
// banner, the timer runs after it; a cleared level ends after the bonus waits (300 ms for the
// time, 300 ms for the deck, 700 ms closing). Each wait may overrun by a frame, at most 100 ms
// at the slowest frame rate, and the timer shows the value of the frame before the tap.
constexpr std::int64_t kBannerMs = 1500;
constexpr std::int64_t kTimeWaitMs = 300;
constexpr std::int64_t kDeckWaitMs = 300;
constexpr std::int64_t kClosingWaitMs = 700;
constexpr std::int64_t kFrameMs = 100;
constexpr int kQuickHandStep = 100;  // the countdown falls from 1000 to 0 in ten steps
constexpr std::int32_t kSeedModulus = 16000;

struct Event {
    std::int32_t code;
    std::int32_t value;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits as the game writes them with "%X": upper case, no leading zero, at most 8.
bool ParseHex(const std::string& text, std::size_t from, std::size_t to, std::uint32_t& value) {
    if (from >= to || to - from > 8 || (text[from] == '0' && to - from > 1)) return false;
    value = 0;
    for (std::size_t i = from; i < to; ++i)
        value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
    return true;
}

bool ParseLog(const std::string& log, std::vector<Event>& events, std::string& reason) {
    if (log.empty()) {
        reason = "empty log";
        return false;
    }
    for (char c : log)
        if (c != '/' && HexDigit(c) < 0) {
            reason = "a character outside the log's alphabet";
            return false;
        }
    if (log.back() != '/') {
        reason = "log cut short inside an event";
        return false;
    }
    std::size_t from = 0;
    while (from < log.size()) {
        const std::size_t slash = log.find('/', from);
        std::uint32_t head = 0;
        // Codes of 128 and more have two digits and a value; lower codes stand alone.
        const bool valued = slash - from >= 2 && HexDigit(log[from]) >= 8;
        Event e{0, -1};
        if (valued) {
            std::uint32_t value = 0;
            ParseHex(log, from, from + 2, head);
            if (!ParseHex(log, from + 2, slash, value)) {
                reason = "an event without a proper value";
                return false;
            }
            e = {static_cast<std::int32_t>(head), static_cast<std::int32_t>(value)};
        } else {
            if (!ParseHex(log, from, slash, head) || head > kLogLastPile) {
                reason = "an unknown event";
                return false;
            }
            e.code = static_cast<std::int32_t>(head);
        }
        events.push_back(e);
        from = slash + 1;
    }
    return true;
}

// What one level's replay knows so far.
struct LevelPlay {
    std::int64_t begin = 0;  // seconds from the tournament start
    bool cleared = false;
    bool noMove = false;
    bool paused = false;
    std::int64_t pauseAt = 0;    // seconds since the level started
    std::int64_t last = 0;       // the latest time an event gave, seconds since the start
    std::int64_t pausesMax = 0;  // the longest the pauses may have lasted, milliseconds
    int deckAtClear = 0;
};

class CReplay {
public:
    CReplay(const std::vector<Event>& events, const ReplayTournament& t) : events_(events), t_(t) {}

    bool Run(std::string& reason);
    std::int64_t exact = 0;    // every point the log fixes
    std::int64_t timeMin = 0;  // the time bonuses it leaves open
    std::int64_t timeMax = 0;

private:
    bool Level(std::string& reason);
    bool StartLevel(LevelPlay& p, std::string& reason);  // the start, the seed, the deal
    bool PlayEvent(const Event& e, LevelPlay& p, std::string& reason);
    bool EndLevel(LevelPlay& p, std::string& reason);  // times, the way it ended, its bonus
    bool Refuse(std::string& reason, const char* why) {
        reason = "level " + std::to_string(level_) + ", event " + std::to_string(at_) + ": " + why;
        return false;
    }
    void Count();
    bool Combination(std::int32_t quickHand, std::string& reason);

    const std::vector<Event>& events_;
    const ReplayTournament& t_;
    std::size_t at_ = 0;
    int level_ = 0;
    int counted_ = 0;
    bool checkPointDue_ = false;
    std::int64_t firstStart_ = 0;
    std::int64_t firstRest_ = 0;
    std::int64_t previousEnd_ = 0;
    bool pausedAtEnd_ = false;  // a pause taken during a cleared level's bonus holds on
    CTable table_;
    int cards_[CSelection::kFull] = {0, 0, 0};
    int chosenCount_ = 0;
};

void CReplay::Count() {
    if (++counted_ == kLogEventsPerCheckPoint) {
        counted_ = 0;
        checkPointDue_ = true;
    }
}

bool CReplay::Combination(std::int32_t quickHand, std::string& reason) {
    if (chosenCount_ != CSelection::kFull) return Refuse(reason, "a QuickHand without three cards");
    if (quickHand < 0 || quickHand > CGameState::kQuickHandFull || quickHand % kQuickHandStep)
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
    return true;
}

bool CReplay::StartLevel(LevelPlay& p, std::string& reason) {
    const Event start = events_[at_++];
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
    if (rest <= -kSeedModulus || rest >= kSeedModulus)
        return Refuse(reason, "a seed not made from the tournament's seed");
    if (level_ == 1) {
        firstStart_ = p.begin;
        firstRest_ = rest;
    } else if (((rest - firstRest_) - (p.begin - firstStart_)) % kSeedModulus != 0) {
        return Refuse(reason, "a seed that does not match its level's start time");
    }
    CRandom random(seed);
    table_.Shuffle(random);
    table_.Deal();
    chosenCount_ = 0;
    return true;
}

bool CReplay::PlayEvent(const Event& e, LevelPlay& p, std::string& reason) {
    const bool over = p.cleared || p.noMove;
    if (e.code >= kLogCheckPoint && e.code <= kLogResume) {
        if (e.value < p.last) return Refuse(reason, "a time that runs backwards");
        p.last = e.value;
    }
    switch (e.code) {
        case kLogCheckPoint:
            if (!checkPointDue_) return Refuse(reason, "a check point out of place");
            checkPointDue_ = false;
            return true;
        case kLogPause:
            if (p.paused || p.noMove) return Refuse(reason, "a pause out of place");
            p.paused = true;
            p.pauseAt = e.value;
            return true;
        case kLogResume:
            if (!p.paused) return Refuse(reason, "a resume without a pause");
            p.paused = false;
            p.pausesMax += (e.value - p.pauseAt + 1) * 1000;
            return true;
        case kLogQuickHand:
            if (p.paused || over) return Refuse(reason, "play while paused or after the end");
            if (!Combination(e.value, reason)) return false;
            if (table_.IsFieldClear()) {
                p.cleared = true;
                p.deckAtClear = table_.CardCount(CTable::kDeck);
            } else {
                p.noMove = table_.IsEmpty(CTable::kDeck) && !table_.AnyMovePossible();
            }
            return true;
        case kLogDeckTap:
            if (p.paused || over) return Refuse(reason, "play while paused or after the end");
            if (chosenCount_ > 0) return Refuse(reason, "a deck tap inside a combination");
            if (table_.IsEmpty(CTable::kDeck)) return Refuse(reason, "a tap on an empty deck");
            table_.DrawFromDeck();
            Count();
            // Drawing the deck's last card may leave no move.
            p.noMove = table_.IsEmpty(CTable::kDeck) && !table_.AnyMovePossible();
            return true;
        default:
            if (e.code < CTable::kWaste || e.code > kLogLastPile)
                return Refuse(reason, "an event out of place");
            if (p.paused || over) return Refuse(reason, "play while paused or after the end");
            if (chosenCount_ == CSelection::kFull) return Refuse(reason, "a fourth card");
            if (!table_.IsOpen(e.code)) return Refuse(reason, "a card that was covered");
            for (int i = 0; i < chosenCount_; ++i)
                if (cards_[i] == e.code) return Refuse(reason, "one card used twice");
            cards_[chosenCount_++] = e.code;
            Count();
            return true;
    }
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

    const std::int64_t time = CGameState::LevelTime(level_);
    const std::int64_t bonusWaitsMax = kTimeWaitMs + kDeckWaitMs + kClosingWaitMs + 3 * kFrameMs;
    const std::int64_t longest = time + kBannerMs + kFrameMs + bonusWaitsMax + p.pausesMax;
    if (length * 1000 > longest + 1000) return Refuse(reason, "a level longer than its time");
    const bool lastLevel = at_ == events_.size();
    if (!p.cleared) {
        if (!lastLevel) return Refuse(reason, "a level after the game was over");
        // The game ends when no move is left with the deck empty, or when the time is up.
        if (!p.noMove && (length + 1) * 1000 <= time + kBannerMs)
            return Refuse(reason, "a game over before the time was up");
        return true;
    }
    if (lastLevel) return Refuse(reason, "log cut short after a cleared level");

    exact += CGameState::BonusFor(level_, 0, p.deckAtClear).Total();
    // The timer ran from the end of the banner to the clearing tap, less any pause; the
    // closing waits come between that tap and the level's end.
    const std::int64_t after = kClosingWaitMs + (p.deckAtClear > 0 ? kDeckWaitMs : 0);
    const std::int64_t ranMax = (length + 1) * 1000 - after - kBannerMs;
    const std::int64_t ranMin = length * 1000 - 1000 - kBannerMs - kFrameMs -
                                (after + kTimeWaitMs + 3 * kFrameMs) - p.pausesMax - kFrameMs;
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
        const Event& e = events_[at_];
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
    return true;
}

}  // namespace

ReplayVerdict ReplayGameLog(const std::string& log, std::uint32_t score,
                            const ReplayTournament& t) {
    std::vector<Event> events;
    std::string reason;
    if (!ParseLog(log, events, reason)) return {false, reason};
    CReplay replay(events, t);
    if (!replay.Run(reason)) return {false, reason};
    const std::int64_t open = static_cast<std::int64_t>(score) - replay.exact;
    if (open < replay.timeMin || open > replay.timeMax || open % 10 != 0) {
        return {false, "score " + std::to_string(score) + " where the log allows " +
                           std::to_string(replay.exact + replay.timeMin) + " to " +
                           std::to_string(replay.exact + replay.timeMax)};
    }
    return {true, std::string()};
}
