/*
 * Runs a thread that compares enumerations of HID paths and reports the differences. The thread
 * sleeps in runOnEvents on the change monitor's descriptor, or in run on a timer when there is no
 * monitor or it fails; both call Check. Check queues the changes under m_mutex and posts to the
 * view once the lock is free, and TakeChanges empties the queue.
 */
#include "link/HidArrivalWatch.h"

#include "platform/Trace.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace dsplink {

HidArrivalWatch::HidArrivalWatch(HidBackend& backend, plat::MessageTarget* view, std::chrono::milliseconds period)
    : m_backend(backend), m_view(view), m_period(period)
{
    // The monitor listens before the first enumeration, so nothing that happens in
    // between is missed.
    m_monitor = m_backend.changeMonitor();
    if (m_monitor) {
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0) {
            plat::trace("hid watch: no wake descriptor, looking every %lld ms\n",
                        static_cast<long long>(m_period.count()));
            // Without a wake descriptor the destructor couldn't end a poll that has no timeout, so
            // the monitor is given up and run takes over.
            m_monitor.reset();
        }
    }
    for (const HidDeviceInfo& info : m_backend.enumerate())
        m_known.insert(info.path);
    // Started last, as the thread reads the monitor, the wake descriptor and m_known set up above.
    m_thread = std::thread([this] { m_monitor ? runOnEvents() : run(); });
}

HidArrivalWatch::~HidArrivalWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // Both wake-ups are needed: a watch whose monitor failed sits in run and waits on m_cv
    // although m_wakeFd is open.
    m_cv.notify_all();
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    m_thread.join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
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
        // Removals are queued before arrivals: going from {a, b} to {b, c} gives a removed, then c
        // arrived. A device that left and came back on the same path between two looks shows no
        // difference.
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
        // Check locks m_mutex itself and std::mutex isn't recursive, so it has to be free here.
        lock.unlock();
        Check();
        lock.lock();
    }
}

void HidArrivalWatch::runOnEvents()
{
    for (;;) {
        pollfd fds[2] = {{m_monitor->fd(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (fds[1].revents & POLLIN) != 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            if (m_quit)
                return;
        }
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            // The monitor broke: looking now and then still finds every change.
            plat::trace("hid watch: change monitor failed, looking every %lld ms\n",
                        static_cast<long long>(m_period.count()));
            run();
            return;
        }
        // A plug-in gives a note per interface; one look covers all that wait.
        if (m_monitor->drain())
            Check();
    }
}

} // namespace dsplink
