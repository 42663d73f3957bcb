// bench-deps: dsp_model
// The I/O worker's idle poll (run every few milliseconds while nothing changed) and
// a whole preset load from the live image.

#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<CKTV_Data> freshDataSet()
{
    InitAllData();
    g_deviceSynced = 0;
    g_masterDirty = 0;
    g_systemDirty = 0;
    g_presetNameChanged = 0;
    g_dataModified = 0;
    return std::make_unique<CKTV_Data>();
}

void BM_GetNextCommandIdle(benchmark::State& state)
{
    auto data = freshDataSet();
    PendingWrite next;
    for (auto _ : state) {
        data->GetNextCommand(next);
        benchmark::DoNotOptimize(next);
    }
    if (next.kind != PendingKind::StatusRequest)
        state.SkipWithError("the idle poll did not ask for the status");
}
BENCHMARK(BM_GetNextCommandIdle);

void BM_LoadFromImage(benchmark::State& state)
{
    auto data = freshDataSet();
    data->FillImage();
    const ParamImage image = g_deviceImage;
    for (auto _ : state) {
        data->LoadFromImage(image, CKTV_Data::kLoadKindLive);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadFromImage)->Unit(benchmark::kMicrosecond);

void BM_FillImage(benchmark::State& state)
{
    auto data = freshDataSet();
    for (auto _ : state) {
        data->FillImage();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillImage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
