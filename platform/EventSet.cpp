/*
 * Keeps one flag per event under a single mutex and wakes waiting threads through one condition
 * variable. Waits never clear a flag, so an event stays signalled for later waits until reset() is
 * called.
 */
#include "platform/EventSet.h"

namespace plat {

EventSet::EventSet(std::size_t count) : m_state(count, false) {}

void EventSet::set(std::size_t index)
{
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_state.size())
            return;
        m_state[index] = true;
    }
    m_cv.notify_all();
}

void EventSet::reset(std::size_t index)
{
    std::lock_guard lock(m_mutex);
    if (index < m_state.size())
        m_state[index] = false;
}

bool EventSet::isSet(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    return index < m_state.size() && m_state[index];
}

// The caller must hold m_mutex; locking here would deadlock inside waitAny.
int EventSet::lowestSet() const
{
    for (std::size_t i = 0; i < m_state.size(); ++i)
        if (m_state[i])
            return static_cast<int>(i);
    return kTimeout;
}

int EventSet::waitAny(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping, so an event set earlier returns at once.
    m_cv.wait_for(lock, timeout, [&] { return lowestSet() != kTimeout; });
    return lowestSet();
}

bool EventSet::sleepUnless(std::size_t index, std::chrono::milliseconds duration) const
{
    std::unique_lock lock(m_mutex);
    if (index >= m_state.size()) {
        // An unknown index can never be signalled, but the caller still gets its full pause.
        m_cv.wait_for(lock, duration, [] { return false; });
        return false;
    }
    return m_cv.wait_for(lock, duration, [&] { return bool(m_state[index]); });
}

} // namespace plat
