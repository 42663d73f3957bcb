/*
 * A worker thread sleeps on a condition variable until a deadline and then runs the attempt
 * callback with the lock released. Arming, disarming and quitting change the shared fields under
 * m_mutex, raise m_generation and notify; the sleeping loop compares that counter with its own
 * copy to learn that its deadline no longer counts. A tick that settles the outcome disarms the
 * timer first, then stores the result and posts it.
 */
#include "link/CUpData_Thread.h"

#include "link/UpgradeMessages.h"

namespace dsplink {

CUpData_Thread::CUpData_Thread(plat::MessageTarget* target, Attempt attempt)
    : m_target(target)
    , m_attempt(std::move(attempt))
{
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

CUpData_Thread::~CUpData_Thread()
{
    Quit();
}

void CUpData_Thread::StartTimer(std::chrono::milliseconds period)
{
    {
        std::lock_guard lock(m_mutex);
        m_period = period;
        m_nextTick = std::chrono::steady_clock::now() + period;
        ++m_generation;
        m_tick.store(0);
        m_enable.store(1);
    }
    m_cv.notify_all();
}

void CUpData_Thread::StopTimer()
{
    {
        std::lock_guard lock(m_mutex);
        m_enable.store(0);
        ++m_generation;
    }
    m_cv.notify_all();
}

void CUpData_Thread::Quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_enable.store(0);
        ++m_generation;
    }
    m_cv.notify_all();
    // A thread cannot join itself, so a Quit made from inside an attempt only sets the flags; the
    // join is left to a later call from another thread.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CUpData_Thread::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_enable.load() == 0) {
            m_cv.wait(lock, [this] { return m_quit || m_enable.load() != 0; });
            continue;
        }
        // StopTimer followed at once by StartTimer leaves m_enable at 1, but the counter has moved
        // on by 2, so the old deadline is still dropped.
        const std::uint64_t generation = m_generation;
        const auto due = m_nextTick;
        if (m_cv.wait_until(lock, due, [&] { return m_quit || m_generation != generation; }))
            continue; // stopped, restarted or quitting
        // Counted from the due time, not from now: after a tick due at 500 ms whose attempt takes
        // 700 ms, the one due at 1000 ms runs at once.
        m_nextTick = due + m_period;
        // OnTimer calls StopTimer, which locks this same non-recursive mutex.
        lock.unlock();
        OnTimer();
        lock.lock();
    }
    m_running.store(false);
}

void CUpData_Thread::OnTimer()
{
    if (m_enable.load() == 0 || !m_attempt)
        return;
    const int tick = m_tick.load();
    int result = 0;
    if (tick >= kUpdateLastTick) {
        StopTimer();
        result = m_attempt(0);
    } else {
        result = m_attempt(1);
        if (result == 0) {
            m_tick.fetch_add(1);
            return; // try again at the next tick
        }
        StopTimer();
    }
    m_result.store(result);
    if (m_target != nullptr)
        m_target->post(WM_UPGRADE_REOPEN_RESULT, 0, result);
    m_tick.fetch_add(1);
}

} // namespace dsplink
