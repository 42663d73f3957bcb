/*
 * Checks a set of numbered events that threads wait on: which index a wait returns, that a set
 * event stays set until reset, and that a signal from another thread ends a wait early.
 */
#include "platform/EventSet.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(EventSet, LowestSignalledIndexWinsAndEventsStaySet)
{
    plat::EventSet events(4);
    EXPECT_EQ(events.waitAny(1ms), plat::EventSet::kTimeout);
    events.set(3);
    events.set(1);
    EXPECT_EQ(events.waitAny(0ms), 1);
    EXPECT_EQ(events.waitAny(0ms), 1) << "manual reset: waiting does not clear";
    events.reset(1);
    EXPECT_EQ(events.waitAny(0ms), 3);
    events.set(99); // out of range is ignored
    EXPECT_FALSE(events.isSet(99));
}

TEST(EventSet, WaitWakesWhenAnotherThreadSignals)
{
    plat::EventSet events(2);
    std::thread t([&] {
        std::this_thread::sleep_for(20ms);
        events.set(0);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(events.waitAny(5s), 0);
    // The bound lies below the 5 s timeout, so a wait that merely ran out cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    t.join();
}

TEST(EventSet, SleepUnlessEndsEarlyOnItsEvent)
{
    plat::EventSet events(1);
    EXPECT_FALSE(events.sleepUnless(0, 5ms));
    // The thread may signal before or after the wait begins; both orders pass because the event
    // stays set.
    std::thread t([&] { events.set(0); });
    EXPECT_TRUE(events.sleepUnless(0, 5s));
    t.join();
}
