// The server's replay of game logs: logs of real tournament games, played by the real binary
// through a script, are accepted with their exact scores; forged logs are refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>

#include "Program.h"
#include "ScriptedGame.h"
#include "ServerProcess.h"
#include "TablePlayer.h"
#include "TempDir.h"
#include "rules/GameLogCode.h"
#include "rules/GameState.h"
#include "rules/LevelRules.h"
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
    std::string script;
    std::int64_t date = 0;  // the row's score date, seconds since the tournament's start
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
        CTablePlayer player(
            CLevelRules::TournamentSeed(static_cast<std::int32_t>(epoch + 7), seed));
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
    std::ofstream(script) << kPastIntro + "tap 160 60\nwait 1590\n" + g.first.script +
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

// The registry of a tournament game: tournament 42, current, its player Ann.
void ImportTournament(const std::string& dir, const ReplayTournament& t) {
    const std::string reg = dir + "/in.reg";
    std::ofstream(reg) << "REGEDIT4\n\n[Software\\qorvel\\Frothex]\n"
                          "\"CURRENT_TORNAMENT_ID\"=dword:0000002a\n\n"
                          "[Software\\qorvel\\Frothex\\Tournaments\\42]\n"
                          "\"TOURNAMENT_PLAYER\"=\"Ann\"\n\"TOURNAMENT_TITLE\"=\"Cup\"\n"
                          "\"TOURNAMENT_START_DATE\"=dword:"
                       << Dword(t.start)
                       << "\n\"TOURNAMENT_ID\"=dword:0000002a\n\"TOURNAMENT_SEED\"=dword:"
                       << Dword(t.seed) << "\n\"TOURNAMENT_MAX_RECORDS\"=dword:0000000a\n";
    EXPECT_EQ(RunProgram(kGame, {"--data-dir", dir, "--import-registry", reg}).exitCode, 0);
}

// Plays the script in a tournament and reads back the row's log and score.
void PlayInTournament(RealGame& g, const std::string& script, std::int64_t epoch) {
    TempDir dir;
    ImportTournament(dir.Path(), g.tournament);
    const std::string file = dir.Path() + "/game.txt";
    std::ofstream(file) << script;
    const ProgramResult r = RunProgram(kGame, {"--headless", "--data-dir", dir.Path(), "--script",
                                               file, "--fast", "--epoch", std::to_string(epoch)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string s =
        RunProgram(kGame, {"--data-dir", dir.Path(), "--export-registry", "-"}).output;
    const auto row = s.find("[Software\\qorvel\\Frothex\\Tournaments\\42\\");
    g.log = Between(s, "\"SCORE_LOG\"=\"", '"', row);
    g.score = static_cast<std::uint32_t>(
        std::stoul(Between(s, "\"SCORE\"=dword:", '\n', row), nullptr, 16));
    g.date = static_cast<std::int64_t>(
        std::stoul(Between(s, "\"SCORE_DATE\"=dword:", '\n', row), nullptr, 16));
}

// A first level played at a given pace, a wait between taps: twelve combinations and as many
// deck taps as it takes, then the time runs out. The tournament began two days before.
RealGame PlayPacedGame(std::int64_t base, std::int32_t seed, int tapWaitMs) {
    RealGame g;
    std::int64_t epoch = base;
    for (int k = 0; k < 3000; ++k) {
        epoch = base + 10 * k;
        CTablePlayer player(
            CLevelRules::TournamentSeed(static_cast<std::int32_t>(epoch + 7), seed));
        g.first = player.Play(1, 12, 40);
        if (g.first.combinations == 12 && !g.first.cleared) break;
    }
    EXPECT_EQ(g.first.combinations, 12) << "no deal found for the game";
    g.tournament = {seed, epoch - 2 * 86400, epoch - 2 * 86400 + 30 * 86400};
    std::string taps = g.first.script;
    for (std::size_t at = 0; (at = taps.find("wait 30\n", at)) != std::string::npos;) {
        const std::string paced = "wait " + std::to_string(tapWaitMs) + "\n";
        taps.replace(at, 8, paced);
        at += paced.size();
    }
    g.script = kPastIntro + "tap 160 60\nwait 1590\n" + taps + "wait 245000\n";
    PlayInTournament(g, g.script, epoch);
    return g;
}

// A long game: `cleared` levels that greedy play clears, each dealt at a second the script
// picks by waiting before its clearing tap, then a level with deck taps and a pause, lost when
// its time runs out. The tournament began an hour before the game.
RealGame PlayLongGame(std::int64_t base, std::int32_t seed, int cleared) {
    RealGame g;
    std::int64_t epoch = base;
    for (int k = 0; k < 3000; ++k) {
        epoch = base + 10 * k;
        CTablePlayer player(
            CLevelRules::TournamentSeed(static_cast<std::int32_t>(epoch + 7), seed));
        g.first = player.Play(1, 1000, 40);
        if (g.first.cleared) break;
    }
    EXPECT_TRUE(g.first.cleared) << "no deal found for the game";
    g.tournament = {seed, epoch - 3600, epoch - 3600 + 30 * 86400};
    // Program time in milliseconds since the epoch; a level is dealt in the second its start
    // falls in, which the script keeps half a second off the edges.
    std::int64_t ms = 7200 + 1590;
    std::string script = kPastIntro + "tap 160 60\nwait 1590\n";
    PlayedLevel level = g.first;
    for (int l = 1; l <= cleared; ++l) {
        const std::string last =
            level.script.substr(level.script.rfind("tap ", level.script.size() - 10));
        const std::string before = level.script.substr(0, level.script.size() - last.size());
        const std::int64_t taps =
            static_cast<std::int64_t>(std::count(before.begin(), before.end(), '\n')) / 2;
        const std::int64_t clearAt = ms + 30 * taps;
        const int waits = CLevelRules::BonusWaitsMs(CLevelRules::BonusFor(l, 1, level.deckLeft));
        std::int64_t pad = (1500 - (clearAt + waits) % 1000) % 1000;
        PlayedLevel next;
        const int budget = CLevelRules::LevelTime(l) / 1000 - 10;
        bool found = l == cleared;
        for (int extra = 0; extra < budget && !found; ++extra) {
            const std::int64_t start = epoch + (clearAt + pad + 1000 * extra + waits) / 1000;
            CTablePlayer player(
                CLevelRules::TournamentSeed(static_cast<std::int32_t>(start), seed));
            next = player.Play(l + 1, 1000, 40);
            if (next.cleared) {
                pad += 1000 * extra;
                found = true;
            }
        }
        EXPECT_TRUE(found) << "no second found for level " << l + 1;
        script += before + "wait " + std::to_string(pad) + "\n" + last;
        ms = clearAt + pad + 30;
        const std::int64_t toPlay = waits + CLevelRules::kStartBannerMs + 500;
        script += "wait " + std::to_string(toPlay) + "\n";
        ms += toPlay;
        level = next;
    }
    // The last level: deck taps, a pause of three seconds, then its time runs out.
    for (int i = 0; i < 5; ++i)
        script += CTablePlayer::Tap(CTable::kDeck) + "wait 40\n";
    script += "tap 282 18\nwait 3000\ntap 282 18\nwait 300\n";
    script += "wait " + std::to_string(CLevelRules::LevelTime(cleared + 1) + 10000) + "\n";
    g.script = script;
    PlayInTournament(g, script, epoch);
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

const RealGame& LongGame() {
    static const RealGame game = PlayLongGame(1797900000, 4242, 7);
    return game;
}

TEST(ReplayTest, ALongGameOfManyClearedLevelsIsAccepted) {
    const RealGame& g = LongGame();
    SCOPED_TRACE(g.log);
    int starts = 0, pauses = 0;
    for (const std::string& e : Events(g.log)) {
        starts += e.rfind("A1", 0) == 0 && e.size() > 2;
        pauses += e.rfind("A3", 0) == 0;
    }
    EXPECT_EQ(starts, 8);
    EXPECT_EQ(pauses, 1);
    const ReplayVerdict v = ReplayGameLog(g.log, g.score, g.tournament);
    EXPECT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.figures.levels, 8);
    EXPECT_GT(v.figures.combinations, 7 * 6);
    EXPECT_FALSE(ReplayGameLog(g.log, g.score + 1, g.tournament).accepted);
    EXPECT_FALSE(ReplayGameLog(g.log, g.score + 10000, g.tournament).accepted);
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
        {"a first level cleared two seconds after its start",
         [&](std::vector<std::string>& e, auto&, auto&) {
             // The banner, the taps and the closing waits take more than two seconds.
             for (std::size_t i = 0; i < index("A5", 0); ++i)
                 if (e[i].rfind("A2", 0) == 0) e[i] = Event(kLogCheckPoint, 2);
             e[index("A5", 0)] = Event(kLogLevelEnd, ValueOf(e[0]) + 2);
         },
         "shorter than the game's own minimum", ""},
        {"240 levels, each cleared in no time",
         [&](std::vector<std::string>& e, auto&, auto&) {
             std::vector<std::string> play;
             for (std::size_t i = 2; i < index("A5", 0); ++i)
                 if (e[i].rfind("A2", 0) != 0) play.push_back(e[i]);
             const std::string start = e[0], seed = e[1], end = Event(kLogLevelEnd, ValueOf(e[0]));
             e.clear();
             int counted = 0;
             for (int level = 0; level < 240; ++level) {
                 e.insert(e.end(), {start, seed});
                 for (const std::string& p : play) {
                     e.push_back(p);
                     if ((p == "0" || IsCard(p)) && ++counted % 10 == 0)
                         e.push_back(Event(kLogCheckPoint, 0));
                 }
                 e.push_back(end);
             }
             e.insert(e.end(), {start, seed, Event(kLogLevelEnd, ValueOf(start) + 42)});
         },
         "sooner than the play before it", ""},
        {"a check point inside the start banner",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e[index("A2", 0)] = Event(kLogCheckPoint, 0);
         },
         "sooner than the play before it", ""},
        {"a check point without its ten events",
         [&](std::vector<std::string>& e, auto&, auto&) {
             e.insert(e.begin() + static_cast<long>(index("A2", 0)) + 1, Event(kLogCheckPoint, 20));
         },
         "check point out of step", ""},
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

namespace {

// Sends a game's row to the server as the game would, for the account.
std::string SendToServer(int port, const std::string& account, std::int64_t tour,
                         const RealGame& g) {
    char days[32];
    std::snprintf(days, sizeof days, "%f", static_cast<double>(g.date) / 86400.0);
    std::string log;
    for (char c : g.log)
        log += c == '/' ? std::string("%2F") : std::string(1, c);
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post(
        "/qorvel/qoGamePort.jsp",
        "login=" + account + "&pass=pw&cmd=setTourGame&tour=" + std::to_string(tour) +
            "&score=" + std::to_string(g.score) + "&log=" + log + "&time=" + days + "&productid=7",
        "application/x-www-form-urlencoded");
    return res ? res->body : "no answer";
}

}  // namespace

// A tournament's table with a bot's result and two players': the bot taps every 30 ms and makes
// each combination within half a second; the players, a tap every 700 ms and every 900 ms, take
// two seconds and more. Only the bot is a suspect, with its figures.
TEST(ReplayTest, SuspectsListTheBotsResultNotThePlayers) {
    constexpr std::int32_t kSeed = 5151;
    const RealGame bot = PlayPacedGame(1797950000, kSeed, 30);
    const RealGame ann = PlayPacedGame(1797960000, kSeed, 700);
    const RealGame bob = PlayPacedGame(1797970000, kSeed, 900);
    TempDir dir;
    const std::string db = dir.Path() + "/server.sqlite3";
    for (const char* name : {"robo", "ann", "bob"})
        ASSERT_EQ(RunServerTool({"--db", db, "add-account", name, "--alias",
                                 std::string(1, static_cast<char>(name[0] - 32)) + (name + 1)},
                                "pw\n")
                      .status,
                  0);
    // One tournament for the three games: each game's clock placed it two days before.
    char start[32];
    const std::time_t begun = std::time(nullptr) - 2 * 86400 - 3600;
    std::strftime(start, sizeof start, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&begun));
    const ToolResult added =
        RunServerTool({"--db", db, "add-tournament", "--title", "Cup", "--start", start, "--days",
                       "30", "--seed", std::to_string(kSeed)});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::int64_t tour = std::atoll(added.out.c_str());
    {
        CServerProcess server(db, dir.Path() + "/server.err");
        ASSERT_GT(server.Port(), 0) << server.ErrorText();
        EXPECT_EQ(SendToServer(server.Port(), "robo", tour, bot), "STATE=OK%")
            << server.ErrorText();
        EXPECT_EQ(SendToServer(server.Port(), "ann", tour, ann), "STATE=OK%") << server.ErrorText();
        EXPECT_EQ(SendToServer(server.Port(), "bob", tour, bob), "STATE=OK%") << server.ErrorText();
        EXPECT_EQ(server.Stop(), 0);
    }
    const ToolResult table = RunServerTool({"--db", db, "table", std::to_string(tour)});
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 3) << table.out;
    const ToolResult suspects = RunServerTool({"--db", db, "suspects", std::to_string(tour)});
    ASSERT_EQ(suspects.status, 0) << suspects.err;
    // rank, alias, score, combinations, a minute, median ms, full QuickHands, why
    const std::regex line("([0-9])\tRobo\t" + std::to_string(bot.score) +
                          "\t12\t[0-9.]+\t500\t100%\tmedian combination within 500 ms\n");
    EXPECT_TRUE(std::regex_match(suspects.out, line)) << suspects.out << table.out;
}
