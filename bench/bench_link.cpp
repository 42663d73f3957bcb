// bench-deps: dsp_link dsp_testsupport
// The link against the fake device on 127.0.0.1: reading one preset and all
// presets, compared with the floor the protocol sets (each transaction's 5 ms pause
// plus one round trip), and the time from a model change to its frame arriving at
// the device.

// The connected program side is the one the link tests use.
#include "tests/link/LinkRig.cpp"

#include "bench/StatusExchange.h"
#include "link/FrameBuilders.h"
#include "link/ReplyMessages.h"
#include "link/TcpTransport.h"
#include "model/Globals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace dsplink;
namespace fr = dsplink::frame;
using namespace std::chrono_literals;

namespace {

// One request and its whole answer on a fresh link to a fake device, no worker.
double roundTripMs()
{
    dsptest::FakeDevice device;
    dsptest::FakeTcpServer server(device);
    return server.start(0) ? bench::medianRoundTripMs(server.port()) : 0;
}

double floorMs(int transactions)
{
    static const double rtt = roundTripMs();
    return transactions * (static_cast<double>(kTransactionPause.count()) + rtt);
}

void readBench(benchmark::State& state, bool all)
{
    LinkRig rig;
    if (!rig.connect(Wire::Tcp)) {
        state.SkipWithError("no link to the fake device");
        return;
    }
    rig.settle();
    const unsigned done = all ? kMsgAllPresetsReceived : kMsgPresetReceived;
    // Reading one stored preset: the mute write, then 16 block reads up to the last
    // output; all presets: 6 x 16 block reads.
    const int transactions = all ? fr::kStoredPresets * 16 : 1 + 16;
    double worst = 0;
    double sum = 0;
    int runs = 0;
    for (auto _ : state) {
        rig.view.clear();
        const auto t0 = std::chrono::steady_clock::now();
        if (all)
            rig.bulk.ReadAllPresetsFromDevice();
        else
            rig.bulk.ReadPresetFromDevice(1);
        if (!rig.view.waitFor(done, 1, 60s)) {
            state.SkipWithError("no answer");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        sum += ms;
        ++runs;
        state.SetIterationTime(ms / 1000.0);
        rig.settle();
    }
    state.counters["floor_ms"] = floorMs(transactions);
    state.counters["worst_ratio"] = worst / floorMs(transactions);
    if (runs > 0)
        state.counters["mean_ratio"] = sum / runs / floorMs(transactions);
}

void BM_ReadOnePreset(benchmark::State& state) { readBench(state, false); }
void BM_ReadAllPresets(benchmark::State& state) { readBench(state, true); }

// A model setter to its frame at the device: the output's gain, a real data set
// and its change polling.
void BM_ChangeToWire(benchmark::State& state)
{
    LinkRig rig;
    if (!rig.connect(Wire::Tcp)) {
        state.SkipWithError("no link to the fake device");
        return;
    }
    rig.settle();
    CKTV_Data& data = rig.useDataSet();
    rig.settle();
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const int output = n % fr::kOutputChannels;
        const int gain = 100 + (n % 400);
        ++n;
        rig.device.clearRecords();
        // Changes arrive at random moments of the worker's cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + (n * 1237) % 5000));
        const auto t0 = std::chrono::steady_clock::now();
        data.GetOutData(output)->SetGain(gain);
        const auto rec = rig.waitForRequest(
            [&](const dsptest::FrameRecord& r) {
                return r.header.command == fr::kCommandWrite && r.header.blockType == fr::kBlockOutput &&
                       r.header.channel == output && r.payload.size() == 8 &&
                       (r.payload[2] | (r.payload[3] << 8)) == gain;
            },
            2s);
        if (!rec) {
            state.SkipWithError("change never reached the device");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(rec->when - t0).count();
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
    }
}

} // namespace

BENCHMARK(BM_ReadOnePreset)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadAllPresets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChangeToWire)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();
