// The server's replay of game logs: logs of real tournament games, played by the real binary
// through a script, are accepted with their exact scores; forged logs are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "Program.h"
#include "TablePlayer.h"
#include "TempDir.h"
#include "rules/GameLogCode.h"
#include "rules/GameState.h"
#include "rules/Random.h"
#include "rules/Replay.h"
#include "rules/Selection.h"

namespace {

const std::string kGame = FROTHEX_BINARY;

struct RealGame {
    std::string log;
    std::uint32_t score = 0;
    ReplayTournament tournament{};
    PlayedLevel first;
};

std::string Dword(std::int64_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
    return text;
}

std::string Between(const std::string& text, const std::string& before, char end,
                    std::size_t from = 0) {
    const auto at = text.find(before, from);
    if (at == std::string::npos) return "";
    const auto start = at + before.size();
    return text.substr(start, text.find(end, start) - start);
}

// A tournament game through the real binary. Either a first level that greedy play clears, then
// a second one with deck taps and a pause of three seconds, lost when its time runs out; or a
// first level played through the whole deck until no move is left. startBefore: how long
// before the game's epoch the tournament began.
RealGame PlayTournamentGame(std::int64_t base, std::int64_t startBefore, std::int32_t seed,
                            bool noMoveLeft = false) {
    RealGame g;
    std::int64_t epoch = base;
    for (int k = 0; k < 3000; ++k) {
        epoch = base + 10 * k;
        // The intro ends after 6.9 s; Play is tapped at 7.2 s and the level is dealt then.
        CTablePlayer player(CGameState::TournamentSeed(static_cast<std::int32_t>(epoch + 7), seed));
        g.first = player.Play(1, 1000, noMoveLeft ? 1000 : 40);
        if (noMoveLeft ? !g.first.cleared && g.first.deckLeft == 0 : g.first.cleared) break;
    }
    EXPECT_TRUE(noMoveLeft ? !g.first.cleared && g.first.deckLeft == 0 : g.first.cleared)
        << "no deal found for the game";
    g.tournament = {seed, epoch - startBefore, epoch - startBefore + 30 * 86400};

    TempDir dir;
    const std::string reg = dir.Path() + "/in.reg", script = dir.Path() + "/game.txt";
    std::ofstream(reg) << "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n"
                          "\"CURRENT_TORNAMENT_ID\"=dword:0000002a\n\n"
                          "[Software\\qorvel\\Frothex\\Tournaments\\42]\n"
                          "\"TOURNAMENT_PLAYER\"=\"Ann\"\n\"TOURNAMENT_TITLE\"=\"Cup\"\n"
                          "\"TOURNAMENT_START_DATE\"=dword:"
                       << Dword(g.tournament.start)
                       << "\n\"TOURNAMENT_ID\"=dword:0000002a\n\"TOURNAMENT_SEED\"=dword:"
                       << Dword(seed) << "\n\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n";
    EXPECT_EQ(RunProgram(kGame, {"--data-dir", dir.Path(), "--import-registry", reg}).exitCode, 0);
    std::string second;
    for (int i = 0; i < 5; ++i)
        second += CTablePlayer::Tap(CTable::kDeck) + "wait 40\n";
    second += "tap 282 18\nwait 3000\ntap 282 18\nwait 300\n";
    std::ofstream(script) << "wait 7200\ntap 160 60\nwait 1590\n" + g.first.script +
                                 (noMoveLeft ? "wait 5000\n"
                                             : "wait 3000\n" + second + "wait 215000\n");
    const ProgramResult r = RunProgram(kGame, {"--headless", "--data-dir", dir.Path(), "--script",
                                               script, "--fast", "--epoch", std::to_string(epoch)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string s =
        RunProgram(kGame, {"--data-dir", dir.Path(), "--export-registry", "-"}).output;
    const auto row = s.find("[Software\\qorvel\\Frothex\\Tournaments\\42\\");
    g.log = Between(s, "\"SCORE_LOG\"=\"", '"', row);
    g.score = static_cast<std::uint32_t>(
        std::stoul(Between(s, "\"SCORE\"=dword:", '\n', row), nullptr, 16));
    return g;
}

std::vector<std::string> Events(const std::string& log) {
    std::vector<std::string> events;
    for (std::size_t from = 0, slash; (slash = log.find('/', from)) != std::string::npos;
         from = slash + 1)
        events.push_back(log.substr(from, slash - from));
    return events;
}

std::string Join(const std::vector<std::string>& events) {
    std::string log;
    for (const std::string& e : events)
        log += e + "/";
    return log;
}

std::int32_t ValueOf(const std::string& event) {
    return static_cast<std::int32_t>(std::stoul(event.substr(2), nullptr, 16));
}

std::string Event(int code, std::int64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X%X", static_cast<unsigned>(code),
                  static_cast<unsigned>(value));
    return text;
}

bool IsCard(const std::string& e) {
    return e.size() <= 2 && std::stoi(e, nullptr, 16) >= 1 && std::stoi(e, nullptr, 16) <= 19;
}

// Replays the first level's events on a table of its own, up to each combination's QuickHand;
// the callback sees the table before the combination, the index of its last card event and
// the three piles, and returns true to stop.
void WalkFirstLevel(
    const std::vector<std::string>& events,
    const std::function<bool(const CTable&, std::size_t, const std::vector<int>&)>& at) {
    CTable table;
    CRandom random(static_cast<std::uint32_t>(ValueOf(events[1])));
    table.Shuffle(random);
    table.Deal();
    std::vector<int> piles;
    std::size_t last = 0;
    for (std::size_t i = 2; i < events.size() && events[i].rfind("A5", 0) != 0; ++i) {
        if (events[i] == "0") table.DrawFromDeck();
        if (IsCard(events[i])) {
            piles.push_back(std::stoi(events[i], nullptr, 16));
            last = i;
        }
        if (events[i].rfind("B1", 0) == 0) {
            if (at(table, last, piles)) return;
            table.TakeCombination(piles.data(), 3);
            piles.clear();
        }
    }
    ADD_FAILURE() << "the callback never stopped the walk";
}

// Each test process plays only the games its test looks at, each once: a tournament three days
// old on a local clock of December 2026, a game played at the very start of a tournament whose
// seed makes the deal's sum wrap, and a game that ends with no move left.
const RealGame& LocalClockGame() {
    static const RealGame game = PlayTournamentGame(1797800000, 3 * 86400, 12345);
    return game;
}

const RealGame& AtStartGame() {
    static const RealGame game = PlayTournamentGame(1100000000, 0, 2147480000);
    return game;
}

const RealGame& NoMoveGame() {
    static const RealGame game = PlayTournamentGame(1797800000, 86400, 77, true);
    return game;
}

TEST(ReplayTest, RealGamesAreAcceptedWithTheirExactScores) {
    for (const RealGame* g : {&LocalClockGame(), &AtStartGame()}) {
        SCOPED_TRACE(g->log);
        ASSERT_FALSE(g->log.empty());
        const std::vector<std::string> events = Events(g->log);
        // Two levels: the first cleared, the second lost on time with a pause in it.
        int starts = 0, pauses = 0;
        std::vector<std::int32_t> times;
        for (const std::string& e : events) {
            starts += e.rfind("A1", 0) == 0 && e.size() > 2;
            pauses += e.rfind("A3", 0) == 0;
            if ((e.rfind("A1", 0) == 0 || e.rfind("A5", 0) == 0) && e.size() > 2)
                times.push_back(ValueOf(e));
        }
        ASSERT_EQ(starts, 2);
        EXPECT_EQ(pauses, 1);
        ASSERT_EQ(times.size(), 4u);
        // What a real level lasts in logged seconds: the second runs its 200 s, the banner's
        // 1.5 s and the 3 s pause.
        EXPECT_GE(times[3] - times[2], 204);
        EXPECT_LE(times[3] - times[2], 206);
        EXPECT_GT(g->score, static_cast<std::uint32_t>(g->first.points -
                                                       1000 * g->first.combinations + 10000));

        const ReplayVerdict v = ReplayGameLog(g->log, g->score, g->tournament);
        EXPECT_TRUE(v.accepted) << v.reason;
        EXPECT_FALSE(ReplayGameLog(g->log, g->score + 1, g->tournament).accepted);
        EXPECT_FALSE(ReplayGameLog(g->log, g->score - 10000, g->tournament).accepted);
        EXPECT_FALSE(ReplayGameLog(g->log, g->score + 10000, g->tournament).accepted);
    }
}

TEST(ReplayTest, AGameThatEndsWithNoMoveLeftIsAcceptedToThePoint) {
    const RealGame& g = NoMoveGame();
    SCOPED_TRACE(g.log);
    const std::vector<std::string> events = Events(g.log);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().substr(0, 2), "A5");
    EXPECT_LT(ValueOf(events.back()) - ValueOf(events[0]), 60) << "over long before the time";
    EXPECT_TRUE(ReplayGameLog(g.log, g.score, g.tournament).accepted)
        << ReplayGameLog(g.log, g.score, g.tournament).reason;
    // Without a cleared level nothing is left open: ten points more or less are refused too.
    EXPECT_FALSE(ReplayGameLog(g.log, g.score + 10, g.tournament).accepted);
    EXPECT_FALSE(ReplayGameLog(g.log, g.score - 10, g.tournament).accepted);
    // Ending the game early, before the deck ran out, is no game over.
    std::vector<std::string> early = events;
    const auto lastDeck = std::find(early.rbegin(), early.rend(), "0");
    early.erase(early.begin() + (early.rend() - lastDeck) - 1, early.end() - 1);
    const ReplayVerdict v = ReplayGameLog(Join(early), g.score, g.tournament);
    EXPECT_FALSE(v.accepted);
    EXPECT_NE(v.reason.find("before the time was up"), std::string::npos) << v.reason;
}

// A pause taken during a cleared level's bonus holds on into the next level, which starts
// paused: its resume comes first, and no card may be played before it.
TEST(ReplayTest, APauseDuringTheBonusHoldsIntoTheNextLevel) {
    const RealGame& g = LocalClockGame();
    std::vector<std::string> events = Events(g.log);
    std::size_t firstEnd = 0, secondStart = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("A5", 0) == 0 && !firstEnd) firstEnd = i;
        if (events[i].rfind("A1", 0) == 0 && events[i].size() > 2 && i > 0) secondStart = i;
    }
    ASSERT_GT(secondStart, firstEnd);
    const std::int32_t firstLength = ValueOf(events[firstEnd]) - ValueOf(events[0]);
    std::vector<std::string> carried(events.begin(), events.begin() + firstEnd);
    carried.push_back(Event(kLogPause, firstLength));  // during the bonus
    carried.push_back(events[firstEnd]);
    carried.push_back(events[secondStart]);
    carried.push_back(events[secondStart + 1]);
    std::vector<std::string> playedWhilePaused = carried;
    carried.push_back(Event(kLogResume, 4));
    for (std::size_t i = secondStart + 2; i < events.size(); ++i)
        if (events[i] == "0") {
            carried.push_back(events[i]);
            playedWhilePaused.push_back(events[i]);
        }
    playedWhilePaused.push_back(Event(kLogResume, 4));
    carried.push_back(events.back());
    playedWhilePaused.push_back(events.back());

    const ReplayVerdict v = ReplayGameLog(Join(carried), g.score, g.tournament);
    EXPECT_TRUE(v.accepted) << v.reason << "\n" << Join(carried);
    const ReplayVerdict w = ReplayGameLog(Join(playedWhilePaused), g.score, g.tournament);
    EXPECT_FALSE(w.accepted);
    EXPECT_NE(w.reason.find("paused"), std::string::npos) << w.reason;
}

TEST(ReplayTest, ForgedLogsAreRefused) {
    const RealGame& g = LocalClockGame();
    const std::vector<std::string> real = Events(g.log);
    auto index = [&](const char* code, int nth) {
        int seen = 0;
        for (std::size_t i = 0; i < real.size(); ++i)
            if (real[i].rfind(code, 0) == 0 && real[i].size() > 2 && seen++ == nth) return i;
        ADD_FAILURE() << code;
        return std::size_t{0};
    };
    struct Forgery {
        const char* name;
        std::function<void(std::vector<std::string>&, std::uint32_t&, ReplayTournament&)> forge;
        const char* reason;
        std::string text;  // the log as text, when the forgery is not a list of events
    };
    const std::vector<Forgery> forgeries = {
        {"the score one point higher", [](auto&, std::uint32_t& score, auto&) { ++score; }, "score",
         ""},
        {"a card changed so that its three make no combination",
         [&](std::vector<std::string>& e, auto&, auto&) {
             WalkFirstLevel(e, [&](const CTable& t, std::size_t last, const std::vector<int>& p) {
                 const CardFace second = t.TopFace(p[1]);
                 for (int other = CTable::kWaste; other <= CTable::kLastField; ++other) {
                     const CardFace f = t.TopFace(other);
                     if (!t.IsOpen(other) || other == p[0] || other == p[1] || f.IsJoker() ||
                         (!second.IsJoker() && f.rank > second.rank) ||
                         JudgeCards(t.TopFace(p[0]), second, f).kind != kNoCombination)
                         continue;
                     e[last] = Event(other, 0).substr(0, other < 16 ? 1 : 2);
                     return true;
                 }
                 return false;
             });
         },
         "no combination", ""},
        {"a card that was covered",
         [&](std::vector<std::string>& e, auto&, auto&) {
             WalkFirstLevel(e, [&](const CTable& t, std::size_t last, const std::vector<int>&) {
                 for (int covered = CTable::kFirstField; covered < CTable::kFirstTopRow; ++covered)
                     if (!t.IsEmpty(covered) && !t.IsOpen(covered)) {
                         e[last] = Event(covered, 0).substr(0, covered < 16 ? 1 : 2);
                         return true;
                     }
                 return false;
             });
         },
         "covered", ""},
        {"a QuickHand of 1001",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e[index("B1", 0)] = Event(kLogQuickHand, 1001);
         },
         "QuickHand", ""},
        {"a QuickHand between the countdown's steps",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e[index("B1", 1)] = Event(kLogQuickHand, 950);
         },
         "countdown", ""},
        {"a second level longer than its time",
         [&](std::vector<std::string>& e, auto&, auto&) {
             const std::size_t end = index("A5", 1);
             e[end] = Event(kLogLevelEnd, ValueOf(e[end]) + 30);
         },
         "longer than its time", ""},
        {"a level before the tournament start",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e[index("A1", 0)] = Event(kLogLevelStart, -10);
         },
         "before the tournament start", ""},
        {"a game played before the tournament began",
         [&](auto&, auto&, ReplayTournament& t) { t.end = ValueOf(real[index("A5", 1)]) - 1; },
         "after the tournament", ""},
        {"a log cut short before the last level's end",
         [](std::vector<std::string>& e, auto&, auto&) { e.pop_back(); }, "cut short", ""},
        {"a log cut short after the first level",
         [&](std::vector<std::string>& e, auto&, auto&) { e.resize(index("A5", 0) + 1); },
         "cut short", ""},
        {"a log cut inside an event", nullptr, "cut short", g.log.substr(0, g.log.size() - 2)},
        {"junk characters", nullptr, "alphabet", "A1<b>/" + g.log},
        {"lower-case digits", nullptr, "alphabet",
         std::string(g.log).replace(g.log.find("A6"), 2, "a6")},
        {"a seed not made from the tournament's",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e[index("A6", 0)] = Event(kLogSeed, ValueOf(e[index("A6", 0)]) + 16000);
         },
         "seed", ""},
        {"a second seed that does not follow its start time",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e[index("A6", 1)] = Event(kLogSeed, ValueOf(e[index("A6", 1)]) + 1);
         },
         "seed", ""},
        {"a deck tap while paused",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e.insert(e.begin() + static_cast<long>(index("A3", 0)) + 1, "0");
         },
         "paused", ""},
        {"an empty log", nullptr, "empty", ""},
        {"an empty event", nullptr, "unknown event", "/" + g.log},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> events = real;
        std::uint32_t score = g.score;
        ReplayTournament t = g.tournament;
        if (f.forge) f.forge(events, score, t);
        const std::string log = f.forge ? Join(events) : f.text;
        ASSERT_TRUE(f.forge == nullptr || log != g.log || score != g.score ||
                    t.end != g.tournament.end)
            << "the forgery changed nothing";
        const ReplayVerdict v = ReplayGameLog(log, score, t);
        EXPECT_FALSE(v.accepted) << log;
        EXPECT_NE(v.reason.find(f.reason), std::string::npos) << v.reason << "\n" << log;
    }
}

}  // namespace
