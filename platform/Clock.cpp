/*
 * Reads std::chrono::steady_clock, either through one shared Clock object, built on first use, or
 * directly as a count of whole milliseconds.
 */
#include "platform/Clock.h"

namespace plat {

namespace {
class SteadyClock : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
};
} // namespace

const Clock& Clock::steady()
{
    static const SteadyClock clock;
    return clock;
}

long long monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace plat
