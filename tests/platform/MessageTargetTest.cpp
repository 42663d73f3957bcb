/*
 * Checks how messages travel from worker threads to a handler, and how user notices reach a
 * replaceable sink. With the Qt target, posted and sent messages are handled when the owner thread
 * turns its event loop, so the tests pump that loop by hand. The recording target needs no loop:
 * it keeps what it receives, and a test can wait for a message or ask for its count and last
 * value.
 */
#include "platform/QtMessageTarget.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Creates the one application object on first use and shares it between tests, since Qt allows
// only one per process.
QCoreApplication& app()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // being static gives them that.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}
} // namespace

TEST(QtMessageTarget, PostedMessagesArriveOnTheOwnerThreadInOrder)
{
    app();
    std::vector<plat::Message> got;
    std::thread::id handlerThread;
    plat::QtMessageTarget target([&](const plat::Message& m) {
        got.push_back(m);
        handlerThread = std::this_thread::get_id();
        return 0;
    });
    std::thread worker([&] {
        target.post(plat::WM_USER + 110, 1, 0);
        target.post(plat::WM_USER + 113, 0, 8);
    });
    worker.join();
    // The worker has been joined, so both posts are complete, yet the handler has not run; reading
    // the vector here needs no lock.
    EXPECT_TRUE(got.empty()) << "nothing runs until the event loop turns";
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (plat::Message{plat::WM_USER + 110, 1, 0}));
    EXPECT_EQ(got[1].lParam, 8);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(QtMessageTarget, SendFromWorkerBlocksUntilHandledAndCancelReleasesIt)
{
    app();
    plat::QtMessageTarget target([](const plat::Message& m) { return static_cast<plat::LParam>(m.wParam * 2); });

    std::atomic<plat::LParam> result{-1};
    std::thread worker([&] { result = target.send(plat::WM_USER + 112, 21); });
    // The worker stays inside send until this thread handles the message, so the loop is pumped
    // before the join. The starting value -1 means no answer yet; the handler then doubles 21 to
    // 42.
    for (int i = 0; i < 500 && result == -1; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    worker.join();
    EXPECT_EQ(result, 42);

    // The UI thread stops turning its loop (it waits for the worker): cancelSends
    // lets the worker go on instead of the two waiting for each other.
    result = -1;
    std::thread blocked([&] { result = target.send(plat::WM_USER + 112, 1); });
    // Gives the worker time to enter send, so that there is a blocked call to cancel.
    std::this_thread::sleep_for(20ms);
    target.cancelSends();
    blocked.join();
    // The handler would have answered 2 for a wParam of 1, so 0 shows that the call was released
    // without it.
    EXPECT_EQ(result, 0);
    QCoreApplication::processEvents(); // the stale event must not run the handler for a gone sender
}

TEST(RecordingTarget, RecordsAndWaits)
{
    plat::RecordingTarget target;
    // Gives send its answer: 7 for this one message number and 0 for the others.
    target.setHandler([](const plat::Message& m) { return m.msg == plat::WM_USER + 112 ? 7 : 0; });
    std::thread t([&] { target.post(plat::WM_USER + 154, 0, 2); });
    EXPECT_TRUE(target.waitFor(plat::WM_USER + 154, 1, 2s));
    t.join();
    EXPECT_EQ(target.send(plat::WM_USER + 112), 7);
    EXPECT_EQ(target.count(plat::WM_USER + 154), 1u);
    EXPECT_EQ(target.last(plat::WM_USER + 154)->lParam, 2);
}

TEST(UserNotice, RequestsReachTheSinkWithoutBlocking)
{
    std::vector<plat::NoticeRequest> seen;
    plat::setNoticeSink([&](const plat::NoticeRequest& r) { seen.push_back(r); });
    plat::requestNotice("Save presets file error!", plat::MB_OK, plat::kCodeWarningTimed);
    // The sink captures a local vector by reference, so it is removed before the test ends; the
    // next request then finds no sink and adds nothing to the vector.
    plat::setNoticeSink(nullptr);
    plat::requestNotice("goes to the trace"); // no sink: must not crash
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Save presets file error!");
    EXPECT_EQ(seen[0].code, 2001);
}
