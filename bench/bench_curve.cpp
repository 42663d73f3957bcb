// bench-deps: dsp_pages_output
// Repainting the output page's curve display: the current output's curve with
// every band and both crossovers active and the other eleven outputs laid under
// it, composed and painted offscreen as the page's drags do it (target: within
// 1.15 x of 62df835, the build before the readout's plate, run beside it).

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/output/CFStatic.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void makeBusy(CKTV_OutData& out, int seed)
{
    for (int i = 0; i < out.GetFilterCount() - 2; ++i) {
        CFilter* f = out.GetBand(i);
        f->SetGainIndex(80 + (i * 37 + seed * 11) % 240);
        f->SetBandwidthIndex((i * 53 + seed) % 296);
    }
    out.GetHighPass()->SetSlope(3, 0);
    out.GetHighPass()->SetFreq(60 + seed, 0);
    out.GetLowPass()->SetSlope(5, 0);
    out.GetLowPass()->SetFreq(12000 - 100 * seed, 0);
}

void BM_curve_repaint_eleven_overlays(benchmark::State& state)
{
    InitAllData();
    CKTV_Data data;
    for (int j = 0; j < kOutputs; ++j)
        makeBusy(*data.GetOutData(j), j);
    g_showCurve.fill(1);
    g_curOutput = 0;
    CFStatic display;
    display.resize(1100, 191);
    display.AttachData(&data, CFStatic::kAttachOutput);
    display.SelectOutput(0);
    display.SetMode(CFStatic::kModeOutput);
    QImage target(display.size(), QImage::Format_ARGB32_Premultiplied);
    int band = 0;
    for (auto _ : state) {
        // One drag step: the band moves, the display composes and paints.
        data.GetOutData(0)->GetBand(band)->SetGainIndex(120 + (band * 7) % 160);
        display.Redraw(band);
        display.render(&target);
        benchmark::DoNotOptimize(target.constBits());
        band = (band + 1) % 31;
    }
    g_showCurve.fill(0);
}
BENCHMARK(BM_curve_repaint_eleven_overlays)->Unit(benchmark::kMillisecond);

// The first compose of a fresh display with every band flat, as at start-up: the
// frame, the grid and the bypass watermark are all drawn for the first time.
void BM_curve_first_compose_bypass(benchmark::State& state)
{
    InitAllData();
    CKTV_Data data;
    g_curOutput = 0;
    for (auto _ : state) {
        CFStatic display;
        display.resize(1100, 191);
        display.AttachData(&data, CFStatic::kAttachOutput);
        display.SelectOutput(0);
        display.SetMode(CFStatic::kModeOutput);
        benchmark::DoNotOptimize(display.ViewImage().cacheKey());
    }
}
BENCHMARK(BM_curve_first_compose_bypass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
