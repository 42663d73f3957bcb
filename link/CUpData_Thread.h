#pragma once
// The firmware upgrade's poll thread: while the device cannot be reached at the
// start of an update (or right after it restarted), it tries to open the link
// again every 500 ms, twenty times while retrying and once more as the last try,
// about ten seconds in all. It reports the outcome to the upgrade dialog with
// WM_USER+200 (0, 1 opened / 0 failed).
//
// The thread lives from the dialog's opening to its end. It runs its own timer:
// StartTimer arms it, StopTimer disarms it (from any thread, also from inside a
// tick), Quit ends the thread and waits for a running attempt. Every wait is
// interruptible, so Quit always ends.

#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace dsplink {

// The tick whose attempt is the last (non-retrying) one.
constexpr int kUpdateLastTick = 20;

class CUpData_Thread {
public:
    // One reopen attempt (ReopenLinkForFirmware): retrying 1 for ticks 0..19, 0 for
    // the last; returns 1 when the link is open.
    using Attempt = std::function<int(int retrying)>;

    // Starts the thread, idle. `target` receives WM_USER+200 (may be nullptr).
    CUpData_Thread(plat::MessageTarget* target, Attempt attempt);
    ~CUpData_Thread();
    CUpData_Thread(const CUpData_Thread&) = delete;
    CUpData_Thread& operator=(const CUpData_Thread&) = delete;

    // enable := 1, tick := 0; the first tick comes one period from now.
    void StartTimer(std::chrono::milliseconds period);
    // enable := 0; a tick that is running finishes.
    void StopTimer();
    // Ends the thread (the framework's WM_QUIT); waits for a running attempt.
    void Quit();

    // One timer tick; runs on the poll thread.
    void OnTimer();

    bool IsEnabled() const { return m_enable.load() != 0; }
    int TickCount() const { return m_tick.load(); }
    int Result() const { return m_result.load(); }
    bool IsRunning() const { return m_running.load(); }

private:
    void run();

    plat::MessageTarget* m_target;
    Attempt m_attempt;

    std::atomic<int> m_enable { 0 };
    std::atomic<int> m_tick { 0 };
    std::atomic<int> m_result { 0 };
    std::atomic<bool> m_running { false };

    std::mutex m_mutex; // guards the fields below
    std::condition_variable m_cv;
    bool m_quit = false;
    std::uint64_t m_generation = 0; // counts StartTimer/StopTimer
    std::chrono::milliseconds m_period { 500 };
    std::chrono::steady_clock::time_point m_nextTick;
    std::thread m_thread;
};

} // namespace dsplink
