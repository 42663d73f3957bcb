// One USB transaction against a scripted HID link and a hand-moved clock: the
// time limits of the read, independent of any fake device.

#include "link/CKTVCommand.h"
#include "link/DeviceLink.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/RecordingTarget.h"

#include <gtest/gtest.h>

#include <atomic>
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
    void close() override {}
    bool write(std::span<const std::uint8_t> bytes) override
    {
        std::lock_guard lock(m_mutex);
        m_written.emplace_back(bytes.begin(), bytes.end());
        return true;
    }
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds) override
    {
        std::this_thread::sleep_for(2ms);
        ++m_reads;
        std::fill(buffer.begin(), buffer.begin() + dsplink::kHidReportSize, std::uint8_t{0x11});
        buffer[0] = 0;
        return {ReadStatus::Data, dsplink::kHidReportSize};
    }
    std::size_t writes()
    {
        std::lock_guard lock(m_mutex);
        return m_written.size();
    }
    std::atomic<int> m_reads{0};

private:
    std::mutex m_mutex;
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
    DeviceLink link{command, &view, clock};
    NoiseTransport usb;
};

} // namespace

TEST_F(UsbTransaction, ReportsThatNeverCompleteAFrameLoseTheLinkAfterThreeSeconds)
{
    command.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        link.UsbTransaction();
        done = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(done.load()); // noise keeps it reading
    EXPECT_EQ(view.count(WM_LINK_LOST), 0u);
    EXPECT_EQ(usb.writes(), 1u); // the 24-byte read request: one report
    clock.advance(3100ms);
    ASSERT_TRUE(view.waitFor(WM_LINK_LOST, 1, 2s));
    worker.join();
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
    std::this_thread::sleep_for(50ms);
    clock.advance(3100ms);
    worker.join();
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

    link.events().set(kIoEventSuspend);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (link.IoResumed() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(link.IoResumed(), 0);
    link.events().reset(kIoEventSuspend);
    link.ResumeIoThread();
    const auto until2 = std::chrono::steady_clock::now() + 2s;
    while (link.IoResumed() == 0 && std::chrono::steady_clock::now() < until2)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(link.IoResumed(), 1);

    link.events().set(kIoEventSuspend); // stopping a suspended worker
    std::this_thread::sleep_for(20ms);
    const auto t0 = std::chrono::steady_clock::now();
    link.StopIoThread(1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
    EXPECT_FALSE(link.HasWorker());
    for (std::size_t i = 0; i < kIoEventCount; ++i)
        EXPECT_FALSE(link.events().isSet(i));
    EXPECT_EQ(link.state().m_connected.load(), 0);
    EXPECT_EQ(static_cast<int>(g_usbOpen), 0);
}
