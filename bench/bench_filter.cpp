// bench-deps: dsp_model
// The display curves: one band edit (that filter and the channel's sum) and every
// filter of a full preset load (12 outputs and 4 music inputs of 33 filters, the
// microphone's 11 and the effect block's 5).

#include "model/Filter.h"
#include "model/KTVEQ.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr curve::Rect kPlot { 0, 0, 720, 240 };

// Every band active (a worst case: flat bands cost nothing), crossovers set.
void makeBusy(CKTVEQ& eq, int seed)
{
    for (int i = 0; i < eq.GetBandCount(); ++i) {
        CFilter* f = eq.GetAt(i);
        f->SetGainIndex(80 + (i * 37 + seed) % 240);
        f->SetBandwidthIndex((i * 53 + seed) % 296);
    }
    eq.GetHighPass()->SetSlope(3, 0);
    eq.GetHighPass()->SetFreq(80 + seed, 0);
    eq.GetLowPass()->SetSlope(5, 0);
    eq.GetLowPass()->SetFreq(12000 - seed, 0);
}

void BM_BandEdit(benchmark::State& state)
{
    CKTVEQ eq;
    eq.InitOutputBands(30, 32, 9, 20, 20000);
    eq.SetCurveRect(kPlot);
    makeBusy(eq, 3);
    CFilter* band = eq.GetAt(12);
    int index = 100;
    for (auto _ : state) {
        index = index == 300 ? 100 : index + 1;
        band->SetGainIndex(index);
        eq.SumResponse();
        benchmark::DoNotOptimize(eq.GetSum().data());
    }
}
BENCHMARK(BM_BandEdit)->Unit(benchmark::kMicrosecond);

struct PresetModel {
    std::vector<std::unique_ptr<CKTVEQ>> eqs;
    PresetModel()
    {
        for (int i = 0; i < 12; ++i) {
            eqs.push_back(std::make_unique<CKTVEQ>());
            eqs.back()->InitOutputBands(30, 32, 9, 20, 20000);
        }
        for (int i = 0; i < 4; ++i) {
            eqs.push_back(std::make_unique<CKTVEQ>());
            eqs.back()->InitMusicBands(30, 32, 20000);
        }
        eqs.push_back(std::make_unique<CKTVEQ>());
        eqs.back()->InitMicBands(8, 10, 20000);
        eqs.push_back(std::make_unique<CKTVEQ>());
        eqs.back()->InitEffectBands(2, 8, 20000);
        int seed = 0;
        for (auto& eq : eqs) {
            eq->SetCurveRect(kPlot);
            makeBusy(*eq, seed++);
        }
    }
};

void BM_FullPresetLoad(benchmark::State& state)
{
    PresetModel model;
    int filters = 0;
    for (auto& eq : model.eqs)
        filters += eq->GetSize();
    for (auto _ : state) {
        for (auto& eq : model.eqs) {
            for (int i = 0; i < eq->GetSize(); ++i)
                eq->GetAt(i)->ComputeResponse();
            eq->SumResponse();
        }
        benchmark::ClobberMemory();
    }
    state.counters["filters"] = filters;
}
BENCHMARK(BM_FullPresetLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
