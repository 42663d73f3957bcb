/*
 * Builds a manual-reset event on a non-blocking eventfd whose counter is non-zero while the event
 * is set. Waiting only polls and does not read the counter, so one set wakes each waiter until
 * reset is called.
 */
#include "link/PollEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace dsplink {

PollEvent::PollEvent()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

PollEvent::~PollEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PollEvent::set()
{
    // The counter only has to be non-zero; repeated sets simply add up.
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) { }
}

void PollEvent::reset()
{
    // One read takes the whole counter: after three sets it returns 3 and leaves 0.
    std::uint64_t value = 0;
    while (::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) { }
}

bool PollEvent::isSet() const
{
    return wait(std::chrono::milliseconds(0));
}

bool PollEvent::wait(std::chrono::milliseconds timeout) const
{
    pollfd p { m_fd, POLLIN, 0 };
    const int ms = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (p.revents & POLLIN);
    }
}

} // namespace dsplink
