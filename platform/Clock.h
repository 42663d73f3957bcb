#pragma once
// Monotonic time. Code that measures time limits takes a Clock so tests can move
// time by hand.

#include <atomic>
#include <chrono>

namespace plat {

class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual time_point now() const = 0;

    // The process-wide steady clock.
    static const Clock& steady();
};

class ManualClock : public Clock {
public:
    time_point now() const override { return time_point(std::chrono::nanoseconds(m_ns.load())); }
    void advance(std::chrono::nanoseconds d) { m_ns += d.count(); }

private:
    std::atomic<long long> m_ns{1'000'000'000};
};

// Milliseconds of the steady clock, for stamps and simple limits.
long long monotonicMs();

} // namespace plat
