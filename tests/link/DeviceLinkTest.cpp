// The I/O worker and the bulk operations against the fake device, over TCP on
// 127.0.0.1 and through the in-process fake HID device: connect, handshake and
// version, full reads, a change reaching the wire, rejections, silence, split and
// merged replies, whole-preset transfers, and stopping.

#include "link/DeviceLink.h"
#include "link/BulkTransfer.h"
#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/FrameBuilders.h"
#include "link/HidTransport.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "tests/link/LinkRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace dsplink;
namespace fr = dsplink::frame;
using namespace std::chrono_literals;
using dsptest::Fault;

namespace {

class LinkTest : public ::testing::TestWithParam<Wire> {
protected:
    void SetUp() override { ASSERT_TRUE(rig.connect(GetParam())); }
    void TearDown() override { rig.disconnect(); }
    LinkRig rig;
};

std::string wireName(const ::testing::TestParamInfo<Wire>& info)
{
    return info.param == Wire::Tcp ? "Tcp" : "Usb";
}

} // namespace

TEST_P(LinkTest, HandshakeVersionAndFullRead)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    EXPECT_EQ(rig.deviceVersion(), std::string(dsptest::FakeDevice::kDefaultVersion));
    EXPECT_EQ(static_cast<int>(g_handshakeMode), 0);

    // What the view does on a matching version: names and system items, then the live settings.
    dsptest::FakeImage live = patternImage(7);
    rig.device.setLiveImage(live);
    rig.device.setSystemItem(fr::kSysSystemData, { 1, 2, 3, 4, 5, 6, 1, 8 });
    rig.device.setSystemItem(fr::kSysSourceSet, { 8, 7, 6, 5, 4, 3, 2, 1 });
    {
        std::lock_guard lock(g_sendLock);
        rig.bulk.RequestDeviceState(1);
        rig.bulk.ReadPresetFromDevice(0);
    }
    ASSERT_TRUE(rig.view.waitFor(kMsgPresetReceived, 1, 10s));
    EXPECT_EQ(rig.view.last(kMsgPresetReceived)->wParam, 0u);
    EXPECT_TRUE(rig.liveBlocksEqual(live));
    EXPECT_EQ(rig.systemData(), (std::vector<std::uint8_t> { 1, 2, 3, 4, 5, 6, 1, 8 }));
    EXPECT_EQ(rig.sourceSet(), (std::vector<std::uint8_t> { 8, 7, 6, 5, 4, 3, 2, 1 }));
    EXPECT_EQ(rig.view.count(WM_LINK_LOST), 0u);
}

TEST_P(LinkTest, ChangeReachesTheDeviceAndItsAnswerRetiresIt)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    const std::uint8_t band[8] = { 0x10, 0x27, 0x58, 0x02, 0x0A, 0x00, 0x01, 0x00 };
    rig.changeOutputItem(2, 0, band);
    const auto rec = rig.waitForRequest(
        [](const dsptest::FrameRecord& r) {
            return r.header.command == fr::kCommandWrite && r.header.blockType == fr::kBlockOutput
                && r.header.channel == 2;
        },
        3s);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->header.item, 0);
    EXPECT_EQ(rec->payload, std::vector<std::uint8_t>(band, band + 8));
    EXPECT_EQ(rec->bytes.size(), 24u);
    // Answered, so it leaves the queue and is not sent again; status requests follow.
    EXPECT_TRUE(rig.waitQueueWithout(fr::kBlockOutput, 2s));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rig.countRequests(fr::kCommandWrite, fr::kBlockOutput, 2), 1);
    EXPECT_EQ(rig.view.count(WM_LINK_LOST), 0u);
}

TEST_P(LinkTest, ModelSetterReachesTheWireAsTheBasicItem)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    CKTV_Data& data = rig.useDataSet();
    rig.device.clearRecords();
    data.GetOutData(3)->SetGain(432);
    const auto rec = rig.waitForRequest(
        [](const dsptest::FrameRecord& r) {
            return r.header.command == fr::kCommandWrite && r.header.blockType == fr::kBlockOutput
                && r.header.channel == 3;
        },
        3s);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->header.item, CKTV_OutData::kItemBasic);
    ASSERT_EQ(rec->payload.size(), 8u);
    EXPECT_EQ(rec->payload[2] | (rec->payload[3] << 8), 432);
    // The device took it into its own image.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto img = rig.device.liveImage();
            return (img[ImageOutputOffset(3) + 250] | (img[ImageOutputOffset(3) + 251] << 8)) == 432;
        },
        2s));
}

TEST_P(LinkTest, RejectedPacketIsSentAgain)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    rig.device.setSystemItem(fr::kSysSystemData, { 0, 0, 0, 0, 0, 0, 1, 0 });
    // The read itself is refused, not a status poll that may go out first.
    rig.device.injectFaultFor(Fault::Reject, [](const fr::FrameHeader& h) {
        return h.command == fr::kCommandRead && h.blockType == fr::kBlockSystem && h.channel == fr::kSysSystemData;
    });
    {
        std::lock_guard lock(g_sendLock);
        rig.command.AddCommand(BuildSystemReadRequest(fr::kSysSystemData, 0));
    }
    ASSERT_TRUE(rig.waitForRequestCount(fr::kCommandRead, fr::kBlockSystem, fr::kSysSystemData, 2, 3s));
    ASSERT_TRUE(rig.waitSystemByte(kSystemMasterOnByte, 1, 2s));
    EXPECT_EQ(rig.view.count(WM_LINK_LOST), 0u);
}

TEST_P(LinkTest, SilenceLosesTheLinkAndTellsTheView)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.probe.subnet = false; // no adapter near the device: a TCP time-out is a loss at once
    rig.device.setPermanentFault(Fault::Silence);
    ASSERT_TRUE(rig.view.waitFor(WM_LINK_LOST, 1, 8s));
    const auto t0 = std::chrono::steady_clock::now();
    rig.link.StopIoThread(1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
}

TEST_P(LinkTest, SplitMergedAndNoisyRepliesAreAllUnderstood)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    dsptest::FakeImage stored = patternImage(3);
    rig.device.setStoredImage(2, stored);
    // Faults on the reads of one preset: every kind of reply shape in turn.
    // A stream link may cut or merge replies anywhere; over TCP a lost or damaged
    // reply is made good by the resend (over USB it means a lost link).
    if (GetParam() == Wire::Tcp) {
        rig.device.injectFault(Fault::SplitBytes, 2);
        rig.device.injectFault(Fault::HoldForNext, 1);
    }
    rig.device.injectFault(Fault::DuplicateReply, 2);
    rig.device.injectFault(Fault::GarbageBefore, 2);
    if (GetParam() == Wire::Tcp)
        rig.device.injectFault(Fault::BadChecksum, 1);
    rig.bulk.ReadPresetFromDevice(2);
    ASSERT_TRUE(rig.view.waitFor(kMsgPresetReceived, 1, 15s));
    EXPECT_EQ(rig.view.last(kMsgPresetReceived)->wParam, 2u);
    EXPECT_TRUE(rig.liveBlocksEqual(stored));
    EXPECT_EQ(rig.view.count(WM_LINK_LOST), 0u);
}

TEST_P(LinkTest, SendAndReadAllPresetsWithProgress)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    std::array<dsptest::FakeImage, fr::kStoredPresets> images;
    for (int p = 1; p <= fr::kStoredPresets; ++p) {
        images[p - 1] = patternImage(20 + p);
        rig.setStoredPreset(p, images[p - 1]);
    }
    rig.bulk.SendAllPresets();
    EXPECT_EQ(rig.ui.rangeUpper(), 118);
    EXPECT_EQ(static_cast<int>(g_transferActive), 1);
    ASSERT_TRUE(rig.view.waitFor(kMsgTransferDone, 1, 30s));
    EXPECT_EQ(rig.view.last(kMsgTransferDone)->lParam, 1);
    for (int p = 1; p <= fr::kStoredPresets; ++p)
        EXPECT_TRUE(blocksEqual(rig.device.storedImage(p), images[p - 1])) << "preset " << p;
    EXPECT_TRUE(rig.progressRoseTo(117));

    // Back again into blank local images.
    for (int p = 1; p <= fr::kStoredPresets; ++p)
        rig.setStoredPreset(p, dsptest::FakeImage {});
    rig.progress.clear();
    rig.view.clear();
    ASSERT_EQ(rig.bulk.ReadAllPresetsFromDevice(), 1);
    ASSERT_TRUE(rig.view.waitFor(kMsgAllPresetsReceived, 1, 30s));
    ASSERT_TRUE(rig.view.waitFor(kMsgTransferDone, 1, 2s));
    EXPECT_EQ(rig.view.last(kMsgTransferDone)->lParam, 0);
    for (int p = 1; p <= fr::kStoredPresets; ++p)
        EXPECT_TRUE(rig.storedBlocksEqual(p, images[p - 1])) << "preset " << p;
    EXPECT_TRUE(rig.progressRoseTo(95));
    EXPECT_EQ(rig.view.count(WM_LINK_LOST), 0u);
}

TEST_P(LinkTest, StopEndsPromptlyWhileATransactionWaits)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.device.setPermanentFault(Fault::Silence);
    // The next request meets the silence: its transaction waits for an answer.
    ASSERT_TRUE(rig.device.waitForRequests(rig.device.requestCount() + 1, 3s));
    const auto t0 = std::chrono::steady_clock::now();
    rig.link.StopIoThread(1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
    EXPECT_FALSE(rig.link.HasWorker());
    EXPECT_EQ(rig.link.state().m_connected.load(), 0);
    EXPECT_EQ(static_cast<int>(g_usbOpen), 0);
}

TEST_P(LinkTest, LongCommandIsReportedAsTheDeviceAnsweredIt)
{
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    rig.bulk.SendSystemCommand(kSysItemFactoryDefaults, 0);
    ASSERT_TRUE(rig.view.waitFor(kMsgLongCommandDone, 1, 5s));
    EXPECT_EQ(rig.view.last(kMsgLongCommandDone)->lParam, 1); // acknowledged, not "rejected"

    rig.device.injectFaultFor(Fault::Reject, [](const fr::FrameHeader& h) {
        return h.command == fr::kCommandWrite && h.blockType == fr::kBlockSystem
            && h.channel == kSysItemFactoryDefaults;
    });
    rig.bulk.SendSystemCommand(kSysItemFactoryDefaults, 0);
    ASSERT_TRUE(rig.view.waitFor(kMsgLongCommandDone, 2, 5s));
    EXPECT_EQ(rig.view.last(kMsgLongCommandDone)->lParam, 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rig.countRequests(fr::kCommandWrite, fr::kBlockSystem, kSysItemFactoryDefaults), 2); // not resent
    EXPECT_EQ(rig.view.count(WM_LINK_LOST), 0u);
}

INSTANTIATE_TEST_SUITE_P(Wires, LinkTest, ::testing::Values(Wire::Tcp, Wire::Usb), wireName);

// Over TCP an unanswered packet goes out twice; the third turn declares the link
// lost. An adapter in the device's subnet makes each silence a silent reconnect.
TEST(LinkTcp, UnansweredPacketIsSentTwiceThenTheLinkIsLost)
{
    LinkRig rig;
    ASSERT_TRUE(rig.connect(Wire::Tcp));
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    rig.device.setPermanentFault(Fault::Silence);
    rig.device.clearRecords();
    ASSERT_TRUE(rig.view.waitFor(WM_LINK_LOST, 1, 12s));
    EXPECT_EQ(rig.view.last(WM_LINK_LOST)->lParam, 0);
    EXPECT_EQ(static_cast<int>(g_netOpen), 0);
    const auto requests = rig.device.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bytes, requests[1].bytes);
    EXPECT_GE(rig.server.connectionCount(), 2); // reconnected in between
}

// A device that closes the connection (it went away, or restarted and listens
// again at once) is a lost link: the view is told at once and reads whatever
// answers next as a new device, never through a silent reconnect.
TEST(LinkTcp, AConnectionClosedByTheDeviceIsALostLink)
{
    LinkRig rig;
    ASSERT_TRUE(rig.connect(Wire::Tcp));
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.settle();
    const int connections = rig.server.connectionCount();
    const auto t0 = std::chrono::steady_clock::now();
    rig.device.injectFault(Fault::CloseLink);
    ASSERT_TRUE(rig.view.waitFor(WM_LINK_LOST, 1, 3s));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s) << "told without waiting out a silence";
    EXPECT_EQ(static_cast<int>(g_netOpen), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(rig.server.connectionCount(), connections) << "no silent reconnect";
}

// A device without valid firmware answers data reads empty: the view is told and
// normal transfers stop until a new worker is started.
TEST(LinkTcp, EmptyReplyStopsNormalTransfers)
{
    LinkRig rig;
    rig.device.setFirmwareMissing(true);
    ASSERT_TRUE(rig.connect(Wire::Tcp));
    ASSERT_TRUE(rig.view.waitFor(kMsgFirmwareRequired, 1, 5s));
    EXPECT_EQ(static_cast<int>(g_emptyReplySeen), 1);
    std::this_thread::sleep_for(100ms);
    const std::size_t settled = rig.device.requestCount();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rig.device.requestCount(), settled);

    // StartIoThread on a running worker only clears the flag: still no traffic.
    rig.link.StartIoThread();
    EXPECT_EQ(static_cast<int>(g_emptyReplySeen), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rig.device.requestCount(), settled);

    // A new worker talks again.
    rig.device.setFirmwareMissing(false);
    rig.link.StopIoThread(1);
    rig.link.state().m_connected.store(1);
    rig.link.StartIoThread();
    EXPECT_TRUE(rig.device.waitForRequests(settled + 2, 2s));
}

// An unplugged HID device: the link is reported lost and the worker does not spin
// on the dead device; it can still be stopped at once.
TEST(LinkUsb, UnpluggedDeviceIsReportedLost)
{
    LinkRig rig;
    ASSERT_TRUE(rig.connect(Wire::Usb));
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    rig.hid.setPresent(false);
    ASSERT_TRUE(rig.view.waitFor(WM_LINK_LOST, 1, 2s));
    const auto t0 = std::chrono::steady_clock::now();
    rig.link.StopIoThread(1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
}

// The parser's one synchronous message (speaker types) reaches a user-interface
// thread that is at that moment stopping the worker: neither may wait for ever.
TEST(LinkStop, SynchronousMessageCannotDeadlockAStoppingView)
{
    LinkRig rig(/*blockingSends=*/true);
    ASSERT_TRUE(rig.connect(Wire::Tcp));
    ASSERT_TRUE(rig.view.waitFor(kMsgVersionReceived, 1, 5s));
    {
        std::lock_guard lock(g_sendLock);
        rig.command.AddCommand(BuildSystemReadRequest(fr::kSysSpeakerTypesLow, 0));
    }
    ASSERT_TRUE(rig.blockingView.waitForBlockedSend(3s)); // the worker now waits on us
    const auto t0 = std::chrono::steady_clock::now();
    rig.link.StopIoThread(1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
    EXPECT_FALSE(rig.link.HasWorker());
    rig.disconnect();
}
