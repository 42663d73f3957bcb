// The upgrade's poll thread: its ticks, the last non-retrying attempt, what it
// reports, and that stopping it always ends it.

#include "link/CUpData_Thread.h"
#include "link/UpgradeMessages.h"
#include "platform/RecordingTarget.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

using namespace dsplink;
using namespace std::chrono_literals;

// Drives the upgrade's poll thread with a fake link opener and a recording dialog, and checks how
// often it tries, with which argument and what it reports. Attempts is that opener: call may run
// on the poll thread while the test reads taken, so a mutex guards the list and taken returns a
// copy.
struct Attempts {
    std::mutex mutex;
    std::vector<int> retrying;
    int succeedAt = -1; // attempt number (from 0) that opens the link
    int call(int r)
    {
        std::lock_guard lock(mutex);
        retrying.push_back(r);
        // The attempt just stored has number size - 1, so succeedAt 2 lets the third call succeed
        // and -1 matches none.
        return static_cast<int>(retrying.size()) - 1 == succeedAt ? 1 : 0;
    }
    std::vector<int> taken()
    {
        std::lock_guard lock(mutex);
        return retrying;
    }
};

TEST(CUpData_Thread, TriesTwentyTimesThenOnceMoreAndReportsTheFailure)
{
    plat::RecordingTarget dialog;
    Attempts a;
    // The thread object is declared last, so it ends before the dialog and the attempts its
    // callback uses.
    CUpData_Thread t(&dialog, [&](int r) { return a.call(r); });
    t.StartTimer(2ms);
    ASSERT_TRUE(dialog.waitFor(WM_UPGRADE_REOPEN_RESULT, 1, 5s));
    EXPECT_EQ(dialog.last(WM_UPGRADE_REOPEN_RESULT)->lParam, 0);
    std::this_thread::sleep_for(20ms); // no attempt after the last one
    const auto r = a.taken();
    ASSERT_EQ(r.size(), 21u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(r[i], 1) << i;
    EXPECT_EQ(r[20], 0);
    EXPECT_FALSE(t.IsEnabled());
    EXPECT_EQ(dialog.count(WM_UPGRADE_REOPEN_RESULT), 1u);
}

TEST(CUpData_Thread, StopsAtTheFirstSuccessAndCanBeArmedAgain)
{
    plat::RecordingTarget dialog;
    Attempts a;
    a.succeedAt = 2;
    CUpData_Thread t(&dialog, [&](int r) { return a.call(r); });
    t.StartTimer(2ms);
    ASSERT_TRUE(dialog.waitFor(WM_UPGRADE_REOPEN_RESULT, 1, 5s));
    EXPECT_EQ(dialog.last(WM_UPGRADE_REOPEN_RESULT)->lParam, 1);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(a.taken().size(), 3u);
    EXPECT_EQ(t.Result(), 1);

    t.StartTimer(2ms); // a new round counts from tick 0 again
    ASSERT_TRUE(dialog.waitFor(WM_UPGRADE_REOPEN_RESULT, 2, 5s));
    // The attempt list is not cleared, so number 2 cannot come up again and the new round fails
    // all 21 times.
    EXPECT_EQ(a.taken().size(), 3u + 21u);
}

TEST(CUpData_Thread, QuitEndsTheThreadWhileItPollsOrIdles)
{
    plat::RecordingTarget dialog;
    Attempts a;
    {
        CUpData_Thread idle(&dialog, [&](int r) { return a.call(r); });
        EXPECT_TRUE(idle.IsRunning());
    } // the destructor ends an idle thread
    CUpData_Thread t(&dialog, [&](int r) { return a.call(r); });
    t.StartTimer(500ms);
    const auto t0 = std::chrono::steady_clock::now();
    t.Quit();
    // The first tick is due after 500 ms; returning within 400 shows that Quit interrupts the
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 400ms);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(a.taken().empty());
    EXPECT_EQ(dialog.count(WM_UPGRADE_REOPEN_RESULT), 0u);
}

} // namespace
