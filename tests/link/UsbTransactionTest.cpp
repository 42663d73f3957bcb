// One USB transaction against a scripted HID link and a hand-moved clock: the
// time limits of the read, independent of any fake device.

#include "link/CKTVCommand.h"
#include "link/DeviceLink.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/RecordingTarget.h"
#include "tests/link/LinkRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace dsplink;
using namespace std::chrono_literals;
namespace fr = dsplink::frame;

namespace {

// A HID link that answers every read with a report of noise (never a frame).
class NoiseTransport : public Transport {
public:
    TransportKind kind() const override { return TransportKind::UsbHid; }
    bool open() override { return true; }
    bool isOpen() const override { return true; }
    void close() override { }
    bool write(std::span<const std::uint8_t> bytes) override
    {
        std::lock_guard lock(m_mutex);
        m_written.emplace_back(bytes.begin(), bytes.end());
        return true;
    }
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override
    {
        std::this_thread::sleep_for(2ms);
        {
            std::lock_guard lock(m_mutex);
            ++m_reads;
        }
        m_readCv.notify_all();
        std::fill(buffer.begin(), buffer.begin() + dsplink::kHidReportSize, std::uint8_t { 0x11 });
        buffer[0] = 0;
        return { ReadStatus::Data, dsplink::kHidReportSize };
    }
    std::size_t writes()
    {
        std::lock_guard lock(m_mutex);
        return m_written.size();
    }
    // True once `n` reads were made: the transaction has taken its start time, so
    // moving the clock from then on counts against it.
    bool waitForReads(int n, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_readCv.wait_for(lock, limit, [&] { return m_reads >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_readCv;
    int m_reads = 0;
    std::vector<std::vector<std::uint8_t>> m_written;
};

class UsbTransaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_usbOpen = 1;
        g_connectionKind = kConnectionUsb;
        command.SetOwner(&view);
        link.SetUsbTransport(&usb);
    }
    void TearDown() override
    {
        command.RemoveAllCommands();
        g_usbOpen = 0;
        g_connectionKind = 0;
    }
    plat::RecordingTarget view;
    plat::ManualClock clock;
    CKTVCommand command;
    DeviceLink link { command, &view, clock };
    NoiseTransport usb;
};

} // namespace

TEST_F(UsbTransaction, ReportsThatNeverCompleteAFrameLoseTheLinkAfterThreeSeconds)
{
    command.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
    std::atomic<bool> done { false };
    std::thread worker([&] {
        link.UsbTransaction();
        done = true;
    });
    // Noise keeps it reading while the clock stands.
    const bool reading = usb.waitForReads(20, 5s);
    EXPECT_FALSE(done.load());
    EXPECT_EQ(view.count(WM_LINK_LOST), 0u);
    EXPECT_EQ(usb.writes(), 1u); // the 24-byte read request: one report
    clock.advance(3100ms);
    const bool lost = view.waitFor(WM_LINK_LOST, 1, 2s);
    worker.join();
    ASSERT_TRUE(reading);
    ASSERT_TRUE(lost);
    EXPECT_TRUE(done.load());
    EXPECT_EQ(view.last(WM_LINK_LOST)->lParam, 0);
    EXPECT_EQ(command.GetCommandCount(), 1); // the unanswered head stays
}

TEST_F(UsbTransaction, EmptyQueueSendsTheNextChangeInTheSameTransaction)
{
    int polled = 0;
    link.SetChangeSource([&](PendingWrite& next) {
        ++polled;
        next = PendingWrite::status();
    });
    std::thread worker([&] { link.UsbTransaction(); });
    const bool reading = usb.waitForReads(1, 5s);
    clock.advance(3100ms);
    worker.join();
    ASSERT_TRUE(reading);
    EXPECT_EQ(polled, 1);
    EXPECT_EQ(usb.writes(), 1u); // the status request went out at once
}

// The worker's life without a link: created waiting for its first resume, suspends
// itself on the suspend event, resumes, and stops from either state.
TEST(IoWorker, StartSuspendResumeAndStop)
{
    g_connectionKind = kConnectionNone;
    plat::RecordingTarget view;
    CKTVCommand command;
    DeviceLink link(command, &view);
    link.StartIoThread();
    ASSERT_TRUE(link.HasWorker());
    EXPECT_TRUE(link.events().isSet(kIoEventTransfer));
    EXPECT_EQ(link.state().m_connected.load(), 1);

    // A second start leaves the worker and its events alone.
    link.events().reset(kIoEventTransfer);
    link.StartIoThread();
    EXPECT_FALSE(link.events().isSet(kIoEventTransfer));

    // Running first, so that the suspension below is the worker's own.
    ASSERT_TRUE(waitUntil([&] { return link.IoResumed() == 1; }, 2s));
    link.events().set(kIoEventSuspend);
    ASSERT_TRUE(waitUntil([&] { return link.IoResumed() == 0; }, 2s));
    link.events().reset(kIoEventSuspend);
    link.ResumeIoThread();
    ASSERT_TRUE(waitUntil([&] { return link.IoResumed() == 1; }, 2s));

    // Stopping a suspended worker.
    link.events().set(kIoEventSuspend);
    ASSERT_TRUE(waitUntil([&] { return link.IoResumed() == 0; }, 2s));
    const auto t0 = std::chrono::steady_clock::now();
    link.StopIoThread(1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
    EXPECT_FALSE(link.HasWorker());
    for (std::size_t i = 0; i < kIoEventCount; ++i)
        EXPECT_FALSE(link.events().isSet(i));
    EXPECT_EQ(link.state().m_connected.load(), 0);
    EXPECT_EQ(static_cast<int>(g_usbOpen), 0);
}
