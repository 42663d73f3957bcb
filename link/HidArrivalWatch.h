#pragma once
// Notices HID devices coming and going (the stand-in for the system's device-change
// broadcasts). The backend's change monitor (libudev) wakes the watch, which then
// compares one enumeration with the last; a backend without one (the in-process
// fake) is looked at every period instead. Each change is queued with its path and
// announced to the view by a posted WM_DEVICECHANGE carrying only the event number;
// the view's handler takes the queued changes (TakeChanges) on its own thread.

#include "link/HidBackend.h"
#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace dsplink {

constexpr unsigned WM_DEVICECHANGE = 0x0219;
constexpr plat::WParam kDeviceArrival = 0x8000;
constexpr plat::WParam kDeviceRemoveComplete = 0x8004;
constexpr std::chrono::milliseconds kHidWatchPeriod{1000};

struct HidChange {
    plat::WParam event = 0; // kDeviceArrival or kDeviceRemoveComplete
    std::string path;
    bool operator==(const HidChange&) const = default;
};

class HidArrivalWatch {
public:
    // The devices present at start count as known (no arrival for them). `period`
    // only matters when the backend has no change monitor.
    HidArrivalWatch(HidBackend& backend, plat::MessageTarget* view,
                    std::chrono::milliseconds period = kHidWatchPeriod);
    ~HidArrivalWatch();
    HidArrivalWatch(const HidArrivalWatch&) = delete;
    HidArrivalWatch& operator=(const HidArrivalWatch&) = delete;

    // The changes seen since the last call, oldest first.
    std::vector<HidChange> TakeChanges();
    // One look now (the thread does this on every change note, or every period).
    void Check();
    // True when the backend's change notes drive the watch.
    bool EventDriven() const { return m_monitor != nullptr; }

private:
    void run();
    void runOnEvents();

    HidBackend& m_backend;
    plat::MessageTarget* m_view;
    std::chrono::milliseconds m_period;
    std::unique_ptr<HidChangeMonitor> m_monitor;
    int m_wakeFd = -1; // eventfd that ends runOnEvents
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_quit = false;
    std::set<std::string> m_known;
    std::vector<HidChange> m_changes;
    std::thread m_thread;
};

} // namespace dsplink
