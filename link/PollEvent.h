#pragma once
// A manual-reset event that poll() can wait on together with a port: an eventfd
// that reads as ready while the event is set. The serial thread waits on its
// shutdown, write and continue events and on the port in one poll(), so a stop
// request always wakes it, whatever it waits for.

#include <chrono>

namespace dsplink {

class PollEvent {
public:
    PollEvent();
    ~PollEvent();
    PollEvent(const PollEvent&) = delete;
    PollEvent& operator=(const PollEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // Waits up to `timeout` (negative: no limit) for the event. True when set.
    bool wait(std::chrono::milliseconds timeout) const;
    // For poll(): readable while the event is set. -1 when no eventfd could be had.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace dsplink
