// The server's replay of a game log: a long game of ten cleared levels and a lost eleventh,
// written as the game writes its log. Run by hand: build/bench/frothex_bench
// --benchmark_filter=Replay; the time per replay is the figure (microseconds).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "TablePlayer.h"
#include "game/GameLog.h"
#include "rules/GameState.h"
#include "rules/Replay.h"

namespace {

struct LongGame {
    std::string log;
    std::uint32_t score = 0;
    ReplayTournament tournament{};
    int events = 0;
};

// Levels a second apart at the least, each dealt so that greedy play clears it, eight seconds
// long; the last one lost on time after a few deck taps.
LongGame MakeLongGame() {
    LongGame g;
    g.tournament = {4711, 1797000000, 1797000000 + 7 * 86400};
    CGameLog log(static_cast<std::int32_t>(g.tournament.start));
    std::int32_t t = static_cast<std::int32_t>(g.tournament.start) + 3600;
    int counted = 0;
    auto count = [&](std::int32_t now) {
        if (++counted == 10) {
            log.AddCheckPoint(now);
            counted = 0;
        }
    };
    for (int level = 1; level <= 11; ++level) {
        PlayedLevel played;
        for (;; ++t) {
            CTablePlayer player(CLevelRules::TournamentSeed(t, g.tournament.seed));
            played = player.Play(level, 1000, level == 11 ? 5 : 40);
            if (level == 11 ? !played.cleared : played.cleared) break;
        }
        log.AddLevelStart(t);
        log.AddSeed(static_cast<std::int32_t>(CLevelRules::TournamentSeed(t, g.tournament.seed)));
        for (const std::vector<int>& move : played.moves) {
            for (int pile : move) {
                log.AddCardEvent(pile);
                count(t + 4);
            }
            if (move.size() == 3) log.AddQuickHand(1000);
        }
        const std::int32_t end = level == 11 ? t + CLevelRules::LevelTime(level) / 1000 + 2 : t + 8;
        log.AddLevelEnd(end);
        t = end + 1;
    }
    g.log = log.LogText().ToUtf8();
    g.events = log.Count();
    // The score: the lowest the log allows, as the refusal of score 0 names it.
    const std::string reason = ReplayGameLog(g.log, 0, g.tournament).reason;
    const auto at = reason.find("allows ");
    if (at != std::string::npos)
        g.score = static_cast<std::uint32_t>(std::stoul(reason.substr(at + 7)));
    return g;
}

void BM_ReplayTenLevelLog(benchmark::State& state) {
    static const LongGame game = MakeLongGame();
    if (!ReplayGameLog(game.log, game.score, game.tournament).accepted) {
        state.SkipWithError(ReplayGameLog(game.log, game.score, game.tournament).reason.c_str());
        return;
    }
    for (auto _ : state) {
        ReplayVerdict v = ReplayGameLog(game.log, game.score, game.tournament);
        benchmark::DoNotOptimize(v);
    }
    state.counters["events"] = game.events;
    state.counters["log_bytes"] = static_cast<double>(game.log.size());
}
BENCHMARK(BM_ReplayTenLevelLog)->Unit(benchmark::kMicrosecond);

}  // namespace
