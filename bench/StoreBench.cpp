// The settings store at sizes a careless or hostile import can reach: 20,000 sibling keys,
// 5,000 nested levels, a table of 10,000 rows. Each store is built once in a temporary
// directory; the benchmark times the export (or the table's load) that the player waits for.
// Target: each well under a second, growing linearly with the keys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/os/DataDir.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/RegTransaction.h"
#include "platform/registry/Registry.h"
#include "platform/resources/ModuleInstance.h"
#include "platform/resources/ResourceModule.h"
#include "stores/Tournament.h"
#include "stores/TournamentList.h"
#include "stores/TournamentTable.h"

namespace {

const std::string kProduct = "Software\\qorvel\\Frothex";

// A fresh store in a temporary directory, removed afterwards.
class CBenchStore {
public:
    CBenchStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "frothex-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : "";
        CDataDir::SetPath(dir_);  // the first use opens the data directory's store: this one
        CRegistry::Instance().Open(dir_ + "/registry.sqlite3");
    }
    ~CBenchStore() {
        CRegistry::Instance().Close();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::string dir_;
};

std::vector<unsigned char> Number(std::uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// Times the export of the product's whole tree; its size in bytes is the "bytes" counter.
void TimeExport(benchmark::State& state, CRegistry& registry) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = CRegFile::Export(registry, kProduct);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ExportSiblings(benchmark::State& state) {
    CBenchStore store;
    CRegistry& registry = CRegistry::Instance();
    {
        CRegTransaction transaction;
        for (int i = 0; i < state.range(0); ++i)
            registry.SetValue(kProduct + "\\Many\\" + std::to_string(i), "V", RegType::kNumber,
                              Number(static_cast<std::uint32_t>(i)));
        transaction.Commit();
    }
    TimeExport(state, registry);
}
BENCHMARK(BM_ExportSiblings)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ExportNested(benchmark::State& state) {
    CBenchStore store;
    CRegistry& registry = CRegistry::Instance();
    {
        CRegTransaction transaction;
        std::string path = kProduct + "\\Deep";
        for (int i = 0; i < state.range(0); ++i) {
            path += "\\k";
            registry.SetValue(path, "V", RegType::kNumber, Number(static_cast<std::uint32_t>(i)));
        }
        transaction.Commit();
    }
    TimeExport(state, registry);
}
BENCHMARK(BM_ExportNested)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadTable(benchmark::State& state) {
    SetModuleInstance(&CResourceModule::Program());
    CBenchStore store;
    CTournament local;
    local.keyPath = TournamentsKeyPath() + CStr("\\0");
    local.maxRecords = static_cast<std::int32_t>(state.range(0));
    {
        CTournamentTable table;
        table.Load(local);
        for (int i = 0; i < state.range(0); ++i) {
            auto* e = new CScoreEntry();
            e->score = static_cast<std::uint32_t>(i);
            e->playerName = CStr("Player");
            table.Insert(e);
        }
        table.Save();
    }
    for (auto _ : state) {
        CTournamentTable table;
        table.Load(local);
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(BM_LoadTable)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The tournament list every screen change loads, at the most a server can leave in the store
// (200) and at what one hostile reply left before there was a limit (100,001).
void BM_LoadTournamentList(benchmark::State& state) {
    SetModuleInstance(&CResourceModule::Program());
    CBenchStore store;
    {
        CRegTransaction transaction;
        const std::string base = TournamentsKeyPath().ToUtf8() + "\\";
        const std::vector<unsigned char> title = {'C', 0, 'u', 0, 'p', 0};
        for (int i = 1; i <= state.range(0); ++i) {
            const std::string key = base + std::to_string(i);
            CRegistry::Instance().SetValue(key, "TOURNAMENT_TITLE", RegType::kString, title);
            for (const char* name : {"TOURNAMENT_START_DATE", "TOURNAMENT_END_DATE",
                                     "TOURNAMENT_ID", "TOURNAMENT_SEED"})
                CRegistry::Instance().SetValue(key, name, RegType::kNumber,
                                               Number(static_cast<std::uint32_t>(i)));
        }
        transaction.Commit();
    }
    for (auto _ : state) {
        CTournamentList list;
        list.Load(TournamentsKeyPath());
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_LoadTournamentList)->Arg(200)->Arg(100001)->Unit(benchmark::kMillisecond);

}  // namespace
