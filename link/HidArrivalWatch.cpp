#include "link/HidArrivalWatch.h"

namespace dsplink {

HidArrivalWatch::HidArrivalWatch(HidBackend& backend, plat::MessageTarget* view, std::chrono::milliseconds period)
    : m_backend(backend), m_view(view), m_period(period)
{
    for (const HidDeviceInfo& info : m_backend.enumerate())
        m_known.insert(info.path);
    m_thread = std::thread([this] { run(); });
}

HidArrivalWatch::~HidArrivalWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

std::vector<HidChange> HidArrivalWatch::TakeChanges()
{
    std::lock_guard lock(m_mutex);
    std::vector<HidChange> out;
    out.swap(m_changes);
    return out;
}

void HidArrivalWatch::Check()
{
    std::set<std::string> now;
    for (const HidDeviceInfo& info : m_backend.enumerate())
        now.insert(info.path);
    std::vector<plat::WParam> events;
    {
        std::lock_guard lock(m_mutex);
        for (const std::string& p : m_known)
            if (!now.count(p)) {
                m_changes.push_back({kDeviceRemoveComplete, p});
                events.push_back(kDeviceRemoveComplete);
            }
        for (const std::string& p : now)
            if (!m_known.count(p)) {
                m_changes.push_back({kDeviceArrival, p});
                events.push_back(kDeviceArrival);
            }
        m_known.swap(now);
    }
    if (m_view != nullptr)
        for (plat::WParam e : events)
            m_view->post(WM_DEVICECHANGE, e, 0);
}

void HidArrivalWatch::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_cv.wait_for(lock, m_period, [this] { return m_quit; })) {
        lock.unlock();
        Check();
        lock.lock();
    }
}

} // namespace dsplink
