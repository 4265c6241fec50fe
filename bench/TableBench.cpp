// One frame of the game table: the table picture, 21 dealt piles, the numbers and counters in
// the main font, three froth highlights, the mug and the cheering figures.
// Target: at most 10 times BM_MemcpyFrame of the same run.
#include <benchmark/benchmark.h>

#include "TableDemo.h"
#include "app/Resources.h"
#include "platform/gapi/GapiSurface.h"
#include "platform/resources/ResourceModule.h"

namespace {

void BM_GameTableFrame(benchmark::State& state) {
    SetModuleInstance(&CResourceModule::Program());
    CGapiSurface back;
    back.CreateSurface(1, 320, 240);
    {
        CTableDemoScene scene;
        scene.DoEnter();
        for (auto _ : state) {
            scene.Step(back);
            benchmark::DoNotOptimize(back.Pixels());
            benchmark::ClobberMemory();
        }
    }
    ReleaseAllResources();
}
BENCHMARK(BM_GameTableFrame);

}  // namespace
