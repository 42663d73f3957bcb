#pragma once
// A set of manual-reset events with wait-for-any: the lowest signalled index wins,
// as the worker's wait on (exit, suspend, firmware, transfer) expects.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace plat {

class EventSet {
public:
    static constexpr int kTimeout = -1;

    explicit EventSet(std::size_t count);

    void set(std::size_t index);
    void reset(std::size_t index);
    bool isSet(std::size_t index) const;

    // Lowest signalled index, or kTimeout once `timeout` has passed.
    int waitAny(std::chrono::milliseconds timeout) const;
    // An interruptible sleep: waits up to `duration` and returns true early when
    // event `index` is (or becomes) signalled.
    bool sleepUnless(std::size_t index, std::chrono::milliseconds duration) const;

private:
    int lowestSet() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<bool> m_state;
};

} // namespace plat
