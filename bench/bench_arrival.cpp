// bench-deps: dsp_link dsp_testsupport
// USB arrival and removal: from the change note (what libudev's monitor gives the
// program when a device node comes or goes) to the arrival watch's WM_DEVICECHANGE
// at the view, over the in-process fake HID backend with its notes on. Target: an
// arrival handled within 100 ms of the event. Also counts the enumerations the watch
// made while nothing happened (there should be none).
//
//   bench_arrival [rounds]      default 50

#include "link/HidArrivalWatch.h"
#include "platform/RecordingTarget.h"
#include "tests/support/FakeHidBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    dsptest::FakeDevice device;
    dsptest::FakeHidBackend backend(device);
    backend.enableChangeNotes();
    plat::RecordingTarget view;
    dsplink::HidArrivalWatch watch(backend, &view);
    if (!watch.EventDriven()) {
        std::fprintf(stderr, "the watch did not take the change notes\n");
        return 1;
    }
    std::vector<double> arrival, removal;
    std::size_t seen = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        backend.setPresent(false);
        if (!view.waitFor(dsplink::WM_DEVICECHANGE, ++seen, 2s))
            return 1;
        removal.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        const auto t1 = Clock::now();
        backend.setPresent(true);
        if (!view.waitFor(dsplink::WM_DEVICECHANGE, ++seen, 2s))
            return 1;
        arrival.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t1).count());
        watch.TakeChanges();
    }
    const int before = backend.enumerateCount();
    std::this_thread::sleep_for(2s);
    const int idleLooks = backend.enumerateCount() - before;
    std::sort(arrival.begin(), arrival.end());
    std::sort(removal.begin(), removal.end());
    std::printf("arrival: median %.3f ms, worst %.3f ms of %d (target <= 100 ms): %s\n", arrival[arrival.size() / 2],
        arrival.back(), rounds, arrival.back() <= 100.0 ? "within target" : "OUTSIDE TARGET");
    std::printf("removal: median %.3f ms, worst %.3f ms\n", removal[removal.size() / 2], removal.back());
    std::printf("enumerations in 2 s without a change: %d\n", idleLooks);
    return 0;
}
