// Connection management against the fake device: USB through the fake HID
// backend, TCP on 127.0.0.1 with a scripted reachability, the messages of the
// worker, the network watch and the firmware update.

#include "tests/link/ConnectionRig.h"

#include "link/CClientSocket.h"
#include "link/CSerialPort.h"
#include "link/ConnectionUpgradeHost.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/HidArrivalWatch.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "tests/support/FakePtyServer.h"

#include <gtest/gtest.h>

#include <array>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace dsplink;
using namespace std::chrono_literals;
namespace fr = dsplink::frame;

namespace {

// The popup numbers devices in the order these paths are added to the rig, so tests that add both
// expect kPathA first and kPathB second. The lower case matters too: the removal test passes the
// same path in capitals.
constexpr const char* kPathA = "fake-hid:a";
constexpr const char* kPathB = "fake-hid:b";

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with its own rig.
// The g_ variables are global and outlive it, which is why several tests put them back by hand at
// their end.
class ConnectionTest : public ::testing::Test {
protected:
    ConnectionRig rig;

    // The handshake and the version read reached the device and status requests cycle.
    bool handshakeAnswered()
    {
        // Pumping the message loop is what lets posted worker messages reach the connection while
        // the test waits. Five requests are more than the two reads need, so the last condition
        // shows that the worker kept sending afterwards. On a timeout the result is false, and
        // callers wrap it in ASSERT_TRUE.
        return rig.pumpUntil(
            [&] {
                return rig.systemReads(fr::kSysHandshake) >= 1 && rig.systemReads(fr::kSysVersion) >= 1
                    && rig.device.requestCount() >= 5;
            },
            3s);
    }
    // Shared end check for the ways a link can go down, over USB as well as TCP. It expects the
    // English texts and bitmaps, so it fits tests that leave g_chineseUi off. Marks, open handles
    // and the send queue are not covered; tests that care check them separately.
    void expectDisconnectedState()
    {
        EXPECT_EQ(rig.connection.IsConnected(), 0);
        EXPECT_EQ(g_connectionKind.load(), kConnectionNone);
        EXPECT_FALSE(rig.link.HasWorker());
        EXPECT_EQ(g_deviceSynced.load(), 0);
        EXPECT_EQ(rig.ui.bitmaps, kBitmapsNotConnectedEn);
        EXPECT_EQ(rig.ui.label, "Not connected devices");
        EXPECT_TRUE(rig.ui.blinking);
    }
};

// ---- USB ----------------------------------------------------------------------------

TEST_F(ConnectionTest, UsbConnectButtonOpensTheOneFreeDeviceAndClosesItAgain)
{
    rig.addAmplifier(kPathA);
    // Left from before: a stale packet in the queue and an edit marked for sending.
    rig.command.AddCommand(BuildSystemWritePacket(fr::kSysSourceSet, 0));
    // The gain is changed while g_deviceSynced is 1 so that the edit gets its change flag, then
    // the variable goes back to 0 to give the connect an unsynced start.
    g_deviceSynced = 1;
    rig.data->GetOutData(3)->SetGain(5);
    g_deviceSynced = 0;
    // Any value other than 0 would do here: it makes the later check for 0 prove that connecting
    // resets the counter.
    rig.link.state().m_packetCounter = 17;

    rig.connection.OnConnectButton();

    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_EQ(g_connectionKind.load(), kConnectionUsb);
    EXPECT_EQ(g_currentHidPath, kPathA);
    EXPECT_EQ(rig.link.state().m_packetCounter, 0);
    EXPECT_TRUE(rig.link.HasWorker());
    EXPECT_EQ(rig.hid.openCount(), 1);
    EXPECT_TRUE(rig.markedByUs(kPathA));
    EXPECT_EQ(rig.ui.bitmaps, kBitmapsConnectedEn);
    EXPECT_EQ(rig.ui.label, "Connected device");
    EXPECT_FALSE(rig.ui.blinking);
    // With exactly one free device there is nothing to choose, so the button connects directly and
    // no popup appears.
    EXPECT_TRUE(rig.ui.popups.empty());
    ASSERT_TRUE(handshakeAnswered());
    const auto reqs = rig.device.requests();
    // This stops the test before front() is called, which is undefined on an empty vector.
    ASSERT_FALSE(reqs.empty());
    // The queue was emptied first: the handshake is the first frame on the wire.
    EXPECT_EQ(reqs.front().header.blockType, fr::kBlockSystem);
    EXPECT_EQ(reqs.front().header.channel, fr::kSysHandshake);
    // The edit of output 3 made above would appear here as a write if its flag had survived the
    // connect.
    EXPECT_EQ(rig.outputWrites(), 0) << "change flags were not cleared";
    EXPECT_TRUE(rig.notices().empty());

    // Toggling while the link is up takes it down, and the result is the new state, 0. A wanted
    // disconnect shows no notice, unlike a lost link.
    EXPECT_EQ(rig.connection.ToggleConnection(), 0);

    expectDisconnectedState();
    EXPECT_EQ(rig.hid.openCount(), 0);
    EXPECT_FALSE(rig.connection.usbHandle().isOpen());
    EXPECT_EQ(rig.markCount(), 0u);
    EXPECT_GE(rig.ui.hiddenResets, 1);
    EXPECT_GE(rig.ui.transferHides, 1);
    EXPECT_EQ(g_usbOpen.load(), 0);
    EXPECT_TRUE(rig.notices().empty());
}

TEST_F(ConnectionTest, ChineseTextsAndBitmapsFollowTheLanguage)
{
    rig.addAmplifier(kPathA);
    // The language is set before the button is pressed because texts and bitmaps are picked when
    // the state changes.
    g_chineseUi = 1;
    rig.connection.OnConnectButton();
    EXPECT_EQ(rig.ui.bitmaps, kBitmapsConnectedCn);
    EXPECT_EQ(rig.ui.label, "已连接设备");
    // The same button closes the link that the first press opened. The third press, with the
    // interfaces removed, finds nothing to open and gives the translated notice.
    rig.connection.OnConnectButton();
    EXPECT_EQ(rig.ui.bitmaps, kBitmapsNotConnectedCn);
    EXPECT_EQ(rig.ui.label, "未连接设备");
    rig.hid.removeAllInterfaces();
    rig.connection.OnConnectButton();
    EXPECT_TRUE(rig.noticed("没有连接可以打开"));
}

TEST_F(ConnectionTest, PopupOffersFreeDevicesAndThePickConnectsThatOne)
{
    rig.addAmplifier(kPathA);
    rig.addAmplifier(kPathB);
    rig.connection.OnConnectButton();
    ASSERT_EQ(rig.ui.popups.size(), 1u);
    // Command ids start at 6600 and labels at 1, so index 0 is 6600 with "USB1" and index 1 is
    // 6601 with "USB2". Until an entry is picked, nothing is opened.
    EXPECT_EQ(rig.ui.popups[0], (std::vector<PopupItem> { { 6600, "USB1" }, { 6601, "USB2" } }));
    EXPECT_EQ(rig.connection.IsConnected(), 0);

    // A command past the list (the list shrank meanwhile) does nothing.
    EXPECT_TRUE(rig.connection.OnCommand(6605));
    // 6605 stands for index 5 while the list holds two devices. The command still counts as
    // handled, but there is no link and no notice.
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_TRUE(rig.notices().empty());

    // The pick now comes as a window message instead of a direct OnCommand call. 6601 - 6600 = 1
    // selects the second device, kPathB.
    EXPECT_TRUE(rig.connection.HandleMessage(plat::WM_COMMAND, 6601, 0));
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_EQ(g_currentHidPath, kPathB);
    EXPECT_TRUE(rig.markedByUs(kPathB));
    EXPECT_FALSE(rig.markedByUs(kPathA));

    // A second pick while the link is up replaces nothing.
    rig.connection.OnDeviceMenuPick(6600);
    EXPECT_EQ(g_currentHidPath, kPathB);
    EXPECT_EQ(rig.hid.openCount(), 1);
    EXPECT_EQ(rig.markCount(), 1u);
}

TEST_F(ConnectionTest, PopupWithAReachableNetworkDevice)
{
    ASSERT_TRUE(rig.makeReachable());
    rig.addAmplifier(kPathA);
    rig.connection.OnConnectButton();
    ASSERT_EQ(rig.ui.popups.size(), 1u);
    // One free USB device plus the network gives the fixed two-entry menu. With a second USB
    // device the entries are numbered and the network entry shows the address of the device
    // instead of "WIFI".
    EXPECT_EQ(rig.ui.popups[0], (std::vector<PopupItem> { { kMenuUsb, "USB" }, { kMenuNetwork, "WIFI" } }));

    rig.addAmplifier(kPathB);
    rig.connection.OnConnectButton();
    ASSERT_EQ(rig.ui.popups.size(), 2u);
    EXPECT_EQ(rig.ui.popups[1],
        (std::vector<PopupItem> { { 6600, "USB1" }, { 6601, "USB2" }, { kMenuNetwork, "127.0.0.1" } }));

    // "USB" of the fixed menu takes the first free device.
    rig.connection.OnCommand(kMenuUsb);
    // Two devices are free at this point, so the current path shows which one the fixed "USB"
    // command prefers.
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_EQ(g_connectionKind.load(), kConnectionUsb);
    EXPECT_EQ(g_currentHidPath, kPathA);
    // "Network" while USB is up does nothing.
    rig.connection.OnCommand(kMenuNetwork);
    EXPECT_EQ(g_connectionKind.load(), kConnectionUsb);
    EXPECT_TRUE(rig.notices().empty());
}

TEST_F(ConnectionTest, FailedUsbMenuLeavesNoKindSoTheNetworkCanConnect)
{
    ASSERT_TRUE(rig.makeReachable());
    // No amplifier was added, so this attempt must fail. The network attempt follows directly in
    // the same rig, where a kind left at USB would still be set when OnNetworkMenu runs.
    rig.connection.OnUsbMenu();
    EXPECT_TRUE(rig.noticed("Connection failure!"));
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);
    EXPECT_EQ(rig.connection.IsConnected(), 0);

    rig.connection.OnNetworkMenu();
    EXPECT_EQ(g_connectionKind.load(), kConnectionTcp);
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    ASSERT_TRUE(handshakeAnswered());
}

TEST_F(ConnectionTest, RemovalOfTheOpenDeviceDisconnectsAndForgetsIt)
{
    rig.addAmplifier(kPathA);
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    ASSERT_TRUE(handshakeAnswered());

    // Another HID device going away only refreshes the list.
    rig.connection.OnDeviceChange(kDeviceRemoveComplete, "some-keyboard");
    EXPECT_EQ(rig.connection.IsConnected(), 1);

    // The device leaves the enumeration before the removal event is delivered, so a refresh of the
    // list during the event no longer finds it.
    rig.hid.setPresent(false);
    EXPECT_EQ(rig.connection.OnDeviceChange(kDeviceRemoveComplete, "FAKE-HID:A"), 1); // paths compare without case
    expectDisconnectedState();
    EXPECT_TRUE(rig.noticed("Connection failure!"));
    EXPECT_TRUE(g_currentHidPath.empty());
    EXPECT_EQ(rig.markCount(), 0u);
    EXPECT_EQ(rig.hid.openCount(), 0);

    // The worker's own report of the loss arrives after the removal: nothing more happens.
    rig.clearNotices();
    // Notices were cleared just before, so the check below sees only what this late message
    // causes. The link is already down, and a second failure box would be wrong.
    rig.connection.HandleMessage(WM_LINK_LOST, 0, 0);
    rig.pumpPending();
    EXPECT_TRUE(rig.notices().empty());
}

TEST_F(ConnectionTest, RemovalDuringAFirmwareRestartKeepsTheLink)
{
    // One row is a removal event under a given firmware state. staysConnected tells whether the
    // link state survives, and usbOpenAfter tells whether the handle counts as open afterwards;
    // the two can differ, as in the first row.
    struct Case {
        int firmwareMode;
        int command;
        bool staysConnected;
        int usbOpenAfter;
    };
    // Rows one and four use the same command and differ only in the mode. With mode 1 the link
    // state stays up while g_usbOpen drops to 0; with mode 0 it is an ordinary removal, and the
    // link goes down with "Connection failure!".
    const Case cases[] = {
        { 1, kFirmwareStartPacket, true, 0 }, // the device restarts: the firmware read reopens it
        { 1, kFirmwareProbePacket, true, 1 }, // probing: nothing happens
        { 1, 0x33, false, 0 }, // any other packet: the update failed
        { 0, kFirmwareStartPacket, false, 0 }, // a value left from an old update means nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each round starts with a newly added interface, and notices and firmware status are
        // emptied after the connect, so a message from one row cannot satisfy the next.
        rig.hid.removeAllInterfaces();
        rig.addAmplifier(kPathA);
        ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
        rig.clearNotices();
        rig.firmware.status.clear();
        // Mode and command are set after the connect, so the connect itself runs in normal mode
        // and only the removal sees the firmware state.
        g_firmwareMode = c.firmwareMode;
        g_firmwareCommand = c.command;
        rig.connection.OnDeviceChange(kDeviceRemoveComplete, kPathA);
        EXPECT_EQ(rig.connection.IsConnected() != 0, c.staysConnected);
        EXPECT_EQ(g_usbOpen.load(), c.usbOpenAfter);
        if (!c.staysConnected) {
            EXPECT_EQ(g_firmwareMode.load(), 0);
            EXPECT_EQ(rig.markCount(), 0u);
            // In firmware mode the firmware message replaces the USB one.
            EXPECT_EQ(rig.noticed("The firmware update failed"), c.firmwareMode == 1);
            EXPECT_EQ(rig.noticed("Connection failure!"), c.firmwareMode == 0);
            EXPECT_EQ(rig.firmware.status.size(), c.firmwareMode == 1 ? 1u : 0u);
        }
        // The rows that keep the link still have their worker. It is stopped before the handle is
        // closed, so it cannot use or reopen the handle meanwhile, and the globals are reset for
        // the next row.
        rig.link.StopIoThread(1);
        rig.connection.CloseUsbDevice();
        g_firmwareMode = 0;
        g_firmwareCommand = 0;
    }
}

TEST_F(ConnectionTest, UnpluggedDeviceIsReportedByTheWorkerAndTheStateIsReset)
{
    rig.addAmplifier(kPathA);
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    ASSERT_TRUE(handshakeAnswered());
    // No OnDeviceChange is sent here. The loss has to be noticed by the worker, and its message is
    // handled while pumpUntil runs.
    rig.hid.setPresent(false);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.connection.IsConnected() == 0; }, 5s));
    expectDisconnectedState();
    EXPECT_TRUE(rig.noticed("Connection failure!"));
    EXPECT_EQ(rig.queued(), 0);
    EXPECT_EQ(rig.markCount(), 0u);
    EXPECT_EQ(rig.hid.openCount(), 0);
}

TEST_F(ConnectionTest, ArrivalConnectsOnlyAFreeAmplifier)
{
    // Another kind of HID device.
    rig.hid.addInterface({ "fake-hid:mouse", 0x046D, 0xC077, 0x0100 }, &rig.device);
    // This interface is backed by the same fake device as an amplifier and differs in its ids and
    // path. The open count of 0 shows that it is turned down without being opened.
    rig.connection.OnDeviceChange(kDeviceArrival, "fake-hid:mouse");
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_EQ(rig.hid.openCount(), 0);

    rig.addAmplifier(kPathA);
    g_upgradeAwaitingReply = 1; // the upgrade's reopen polling owns arrivals
    rig.connection.OnDeviceChange(kDeviceArrival, kPathA);
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    g_upgradeAwaitingReply = 0;

    // Through the arrival watch: the message carries the event, the watch the path.
    rig.hid.removeAllInterfaces();
    // With an interval of one hour, the explicit Check() below is what finds the arrival, so the
    // test does not depend on timing.
    HidArrivalWatch watch(rig.hid, &rig.view, std::chrono::hours(1));
    rig.connection.SetArrivalWatch(&watch);
    rig.addAmplifier(kPathA);
    watch.Check();
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.connection.IsConnected() == 1; }, 2s));
    EXPECT_EQ(g_currentHidPath, kPathA);
    EXPECT_TRUE(rig.notices().empty()); // arrivals never show a failure
    ASSERT_TRUE(handshakeAnswered());
    rig.connection.OnConnectButton();
    // The watch is a local object and the rig outlives it, so the pointer is taken back before the
    // watch is destroyed.
    rig.connection.SetArrivalWatch(nullptr);
}

TEST_F(ConnectionTest, SecondInstanceCannotTakeADeviceInUse)
{
    rig.addAmplifier(kPathA);
    // The mark of the other instance stays for the whole test, so the button, the arrival, the
    // direct path and the USB menu all meet a device that is present but taken.
    rig.markByOtherInstance(kPathA);

    rig.connection.OnConnectButton();
    EXPECT_TRUE(rig.noticed("No connection can be opened"));
    EXPECT_EQ(rig.connection.IsConnected(), 0);

    rig.connection.OnDeviceChange(kDeviceArrival, kPathA);
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_EQ(rig.connection.ConnectUsbPath(kPathA), 0);
    rig.connection.OnUsbMenu();
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);

    // The other instance claimed it between our look and our open.
    g_currentHidPath = kPathA;
    // Setting the path by hand skips the search for a free device and goes straight to the open.
    // The failed open must leave no handle, no open flag and no mark of ours behind.
    EXPECT_EQ(rig.connection.OpenUsbDevice(), 0);
    EXPECT_FALSE(rig.connection.usbHandle().isOpen());
    EXPECT_EQ(rig.hid.openCount(), 0);
    EXPECT_EQ(g_usbOpen.load(), 0);
    EXPECT_FALSE(rig.markedByUs(kPathA));
}

TEST_F(ConnectionTest, ReopenFindsTheDeviceItLetGo)
{
    rig.addAmplifier(kPathA);
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    // The worker is stopped first, so the reopen below has the handle to itself.
    rig.link.StopIoThread(1);
    ConnectionUpgradeHost host(rig.connection);
    EXPECT_TRUE(host.IsUsbHandleValid());
    // The device still carries our own mark at this moment. The reopen has to let it go before
    // looking for a free device, and an open count of 1 afterwards shows that the old handle was
    // closed rather than doubled.
    EXPECT_TRUE(host.ReopenUsbDevice());
    EXPECT_TRUE(host.IsUsbHandleValid());
    EXPECT_EQ(rig.hid.openCount(), 1);
    EXPECT_TRUE(rig.markedByUs(kPathA));
    EXPECT_EQ(g_connectionKind.load(), kConnectionUsb);
    // The route is chosen from g_connectionKind, which the reopen left at USB, so this releases
    // the handle and the mark and clears the kind.
    host.DisconnectByKind();
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);
    EXPECT_EQ(rig.markCount(), 0u);
    EXPECT_FALSE(host.IsUsbHandleValid());
}

TEST_F(ConnectionTest, WorkerReopensAHandleThatWentInvalid)
{
    rig.addAmplifier(kPathA);
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    ASSERT_TRUE(handshakeAnswered());
    // Between two transactions (a handle lost during a read is a lost link): the
    // worker is held at the top of its loop while the handle goes.
    rig.link.events().set(dsplink::kIoEventSuspend);
    // IoResumed() at 0 tells that the worker is really held. Closing the handle before that could
    // hit a transaction in progress, which is the lost link case and not the one tested here.
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.link.IoResumed() == 0; }, 2s));
    rig.connection.usbHandle().close(); // as a handle the system invalidated
    // The suspend event is cleared before the worker is resumed, so it does not find the event
    // still set on its next pass.
    rig.link.events().reset(dsplink::kIoEventSuspend);
    rig.link.ResumeIoThread();
    const std::size_t before = rig.device.requestCount();
    // Three more requests than before need a working handle, so they prove that the worker
    // reopened the device without help from the view.
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.device.requestCount() >= before + 3; }, 3s));
    EXPECT_TRUE(rig.connection.usbHandle().isOpen());
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_TRUE(rig.markedByUs(kPathA));
    EXPECT_TRUE(rig.notices().empty());
}

TEST_F(ConnectionTest, FirmwareReopenOnAnotherThreadWhileTheViewRefreshesTheList)
{
    rig.addAmplifier(kPathA);
    rig.addAmplifier(kPathB);
    ASSERT_EQ(rig.connection.FindAndOpenUsbDevice(), 1);
    ConnectionUpgradeHost host(rig.connection);
    // The poll thread writes this counter, hence the atomic. It is read after the join.
    std::atomic<int> reopened { 0 };
    std::thread poll([&] {
        for (int i = 0; i < 20; ++i)
            reopened += host.ReopenUsbDevice() ? 1 : 0;
    });
    // While the other thread closes and opens the device, the view refreshes the list and looks up
    // an index past its end. Both sides touch the device list, but neither call here should open
    // or close anything.
    for (int i = 0; i < 20; ++i) {
        rig.connection.OnDeviceChange(kDeviceRemoveComplete, "some-keyboard");
        rig.connection.OnDeviceMenuPick(6605);
    }
    poll.join();
    EXPECT_EQ(reopened.load(), 20);
    // After 20 reopens one handle and one mark remain, so no round left an extra one behind.
    EXPECT_EQ(rig.hid.openCount(), 1);
    EXPECT_EQ(rig.markCount(), 1u);
    rig.connection.CloseUsbDevice();
    EXPECT_EQ(rig.markCount(), 0u);

    // Both devices taken by another instance: every attempt of the poll thread
    // enumerates again while the view does the same.
    rig.markByOtherInstance(kPathA);
    rig.markByOtherInstance(kPathB);
    // The retry thread adds to the same counter, which already stands at 20. It must still be 20
    // at the end, meaning that none of these attempts succeeded.
    std::thread retry([&] {
        for (int i = 0; i < 20; ++i)
            reopened += host.FindAndOpenUsbDevice() ? 1 : 0;
    });
    for (int i = 0; i < 20; ++i) {
        rig.connection.OnDeviceChange(kDeviceRemoveComplete, "some-keyboard");
        rig.connection.OnConnectButton();
    }
    retry.join();
    EXPECT_EQ(reopened.load(), 20);
    EXPECT_EQ(rig.hid.openCount(), 0);
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_TRUE(rig.noticed("No connection can be opened"));
}

// ---- TCP ----------------------------------------------------------------------------

TEST_F(ConnectionTest, ReachableNoticeConnectsOverTcpAndStopsTheWatch)
{
    // Port 0 lets the system choose a free port, so the real number is read back from the server
    // before it is given to the network side.
    ASSERT_TRUE(rig.server.start(0));
    rig.net.SetDevice("127.0.0.1", rig.server.port());
    rig.probe.subnet = true;
    rig.probe.answer = true;
    rig.connection.OnFirstConnect(); // no USB device: only the watch starts
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_TRUE(rig.net.IsWatchEnabled());

    // Both conditions are awaited because the connected message and the stop of the watch need not
    // happen at the same moment.
    ASSERT_TRUE(
        rig.pumpUntil([&] { return rig.view.seen(WM_NETWORK_CONNECTED) == 1 && !rig.net.IsWatchEnabled(); }, 5s));
    EXPECT_EQ(g_connectionKind.load(), kConnectionTcp);
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_EQ(g_netOpen.load(), 1);
    EXPECT_EQ(rig.ui.label, "Connected device");
    ASSERT_TRUE(handshakeAnswered());
    EXPECT_TRUE(rig.notices().empty());

    // A second reachable notice while connected does nothing, silently.
    rig.connection.HandleMessage(WM_DEVICE_REACHABLE, 0, 0);
    // The count stays at 1, so the second notice did not start another connect.
    EXPECT_EQ(rig.view.seen(WM_NETWORK_CONNECTED), 1u);
    EXPECT_TRUE(rig.notices().empty());

    // The device goes silent and our adapter leaves its subnet: link lost.
    rig.probe.subnet = false;
    rig.device.setPermanentFault(dsptest::Fault::Silence);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.connection.IsConnected() == 0; }, 8s));
    expectDisconnectedState();
    EXPECT_EQ(g_netOpen.load(), 0);
    EXPECT_FALSE(rig.net.IsConnected());
    EXPECT_EQ(rig.queued(), 0);
    EXPECT_TRUE(rig.noticed("Connection failure!"));
    EXPECT_TRUE(rig.net.IsWatchEnabled()); // the stopped worker started the watch again
}

TEST_F(ConnectionTest, NetworkConnectFailures)
{
    // Not reachable: reported, and no kind is left behind.
    rig.connection.ConnectNetwork();
    EXPECT_TRUE(rig.noticed("Connection failure!"));
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);

    // Reachable but nothing listens any more.
    ASSERT_TRUE(rig.makeReachable());
    // The server stops after reachability was established, so the attempt gets past that check and
    // fails on the connect.
    rig.server.stop();
    // Both failures use the same text, so the first notice is removed to make the second one prove
    // itself.
    rig.clearNotices();
    EXPECT_EQ(rig.connection.ConnectNetwork(), 0);
    EXPECT_TRUE(rig.noticed("Connection failure!"));
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_FALSE(rig.link.HasWorker());
}

TEST_F(ConnectionTest, NetworkRetryGivesUpOnTheThirdMessage)
{
    ASSERT_TRUE(rig.makeReachable());
    ASSERT_EQ(rig.connection.ConnectNetwork(), 1);
    ASSERT_TRUE(handshakeAnswered());
    // Messages one and two raise the counter to 2 and keep the link without a notice. The third
    // drops the link, shows the failure and sets the counter back to 0, so a later connection gets
    // its full number of retries.
    rig.connection.HandleMessage(WM_NETWORK_RETRY, 0, 0);
    rig.connection.HandleMessage(WM_NETWORK_RETRY, 0, 0);
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_EQ(rig.connection.NetRetryCount(), 2);
    EXPECT_TRUE(rig.notices().empty());
    rig.connection.HandleMessage(WM_NETWORK_RETRY, 0, 0);
    expectDisconnectedState();
    EXPECT_EQ(rig.connection.NetRetryCount(), 0);
    EXPECT_TRUE(rig.noticed("Connection failure!"));
}

// ---- messages -------------------------------------------------------------------------

TEST_F(ConnectionTest, MessagesWhileNotConnectedChangeNothing)
{
    EXPECT_TRUE(rig.connection.HandleMessage(WM_LINK_LOST, 0, 0));
    EXPECT_TRUE(rig.connection.HandleMessage(WM_FIRMWARE_UPDATE_DONE, 0, 56));
    EXPECT_TRUE(rig.notices().empty());
    // An empty label means that the display was not touched at all; a disconnect would have
    // written "Not connected devices".
    EXPECT_TRUE(rig.ui.label.empty());
    // False means not handled here, for a message and for a command id alike. The two messages
    // above return true although they change nothing.
    EXPECT_FALSE(rig.connection.HandleMessage(kMsgVersionReceived, 0, 0));
    EXPECT_FALSE(rig.connection.OnCommand(1000));
}

TEST_F(ConnectionTest, DeviceWithoutFirmwareIsDroppedWithAPrompt)
{
    rig.addAmplifier(kPathA);
    rig.device.setFirmwareMissing(true);
    // The connect itself succeeds. The missing firmware is found out afterwards by the worker,
    // whose message then drops the link.
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.connection.IsConnected() == 0; }, 5s));
    EXPECT_GE(rig.view.seen(kMsgFirmwareRequired), 1u);
    expectDisconnectedState();
    EXPECT_TRUE(rig.noticed("Please Update the Firmware!"));
    EXPECT_EQ(rig.notices().front().code, plat::kCodeWarningTimed);
    EXPECT_EQ(rig.markCount(), 0u);
}

TEST_F(ConnectionTest, EndOfAFirmwareUpdate)
{
    rig.addAmplifier(kPathA);
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    g_firmwareMode = 1;
    // A value of 3 is not the code for a finished update, so the link stays up. Only the next
    // message, with kFirmwareUpdateDoneCode, ends it.
    rig.connection.HandleMessage(WM_FIRMWARE_UPDATE_DONE, 0, 3);
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    rig.connection.HandleMessage(WM_FIRMWARE_UPDATE_DONE, 0, kFirmwareUpdateDoneCode);
    expectDisconnectedState();
    EXPECT_EQ(g_firmwareMode.load(), 0);
    EXPECT_TRUE(rig.noticed("Update successfully"));

    // A network update whose reopen failed: both messages, and no kind stays set.
    rig.clearNotices();
    // The kind is set by hand while no link is up, which is the state after a failed reopen. It
    // has to be cleared even though there is nothing to disconnect.
    g_connectionKind = kConnectionTcp;
    rig.connection.HandleMessage(WM_FIRMWARE_UPDATE_FAILED, 0, 0);
    const auto n = rig.notices();
    // The size is asserted because the lines below index the vector. The order is part of the
    // check: here the connection message comes first, while a link lost in firmware mode shows the
    // firmware message first.
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].text, "Connection failure!");
    EXPECT_EQ(n[1].text, "The firmware update failed");
    EXPECT_EQ(n[1].code, plat::kCodeWarningTimed);
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);
}

TEST_F(ConnectionTest, LinkLostInFirmwareModeShowsBothMessages)
{
    rig.addAmplifier(kPathA);
    ASSERT_EQ(rig.connection.ConnectUsbPath(kPathA), 1);
    g_firmwareMode = 1;
    rig.connection.HandleMessage(WM_LINK_LOST, 0, 0);
    expectDisconnectedState();
    const auto n = rig.notices();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].text, "The firmware update failed");
    EXPECT_EQ(n[1].text, "Connection failure!");
    EXPECT_EQ(rig.firmware.status, std::vector<std::string> { "The firmware update failed" });
    EXPECT_EQ(g_firmwareMode.load(), 0);
}

TEST_F(ConnectionTest, UpgradeMenuRunsTheDialogAndClearsItsState)
{
    // The hook runs while the dialog is open and leaves the state of an upgrade that was broken
    // off. The checks after OnCommand show that the menu handler cleans it up once the dialog
    // returns.
    rig.firmware.during = [] {
        g_upgradeAwaitingReply = 1;
        g_firmwareMode = 1;
        g_connectionKind = kConnectionTcp; // chosen, but the link never came up
    };
    EXPECT_TRUE(rig.connection.OnCommand(kMenuFirmwareUpgrade));
    EXPECT_EQ(rig.firmware.runs, 1);
    EXPECT_EQ(g_upgradeAwaitingReply.load(), 0);
    EXPECT_EQ(g_firmwareMode.load(), 0);
    EXPECT_EQ(g_connectionKind.load(), kConnectionNone);
}

TEST_F(ConnectionTest, TransferDoneClearsTheTransferFlag)
{
    g_transferActive = 1;
    rig.connection.HandleMessage(kMsgTransferDone, 0, 1);
    EXPECT_EQ(g_transferActive.load(), 0);
}

// ---- serial -------------------------------------------------------------------------

TEST_F(ConnectionTest, ComPortOpensAndClosesWithoutTouchingTheKindOrTheDisplay)
{
    EXPECT_EQ(rig.connection.OpenComPort(), 0); // no serial port object
    EXPECT_EQ(rig.connection.CloseComPort(), 0);

    dsptest::FakePtyServer pty(rig.device);
    ASSERT_TRUE(pty.start());
    CSerialPort port;
    rig.connection.SetSerialPort(&port);
    // A port object now exists but its name cannot be opened, so this failure differs from the one
    // above, where there was no object.
    g_comPortName = "/nonexistent/tty";
    EXPECT_EQ(rig.connection.OpenComPort(), 0);
    EXPECT_EQ(rig.connection.IsConnected(), 0);

    g_comPortName = pty.slavePath();
    ASSERT_EQ(rig.connection.OpenComPort(), 1);
    EXPECT_EQ(rig.connection.IsConnected(), 1);
    EXPECT_TRUE(port.IsThreadAlive());
    // Opening the port does not set the kind, so the test does it; DisconnectByKind needs it to
    // choose the serial route.
    g_connectionKind = kConnectionCom;
    g_deviceSynced = 1;
    rig.connection.DisconnectByKind();
    EXPECT_EQ(rig.connection.IsConnected(), 0);
    EXPECT_EQ(g_deviceSynced.load(), 0);
    EXPECT_FALSE(port.IsThreadAlive());
    // Unlike USB and TCP, closing the serial port leaves the kind as it was and does not write the
    // label.
    EXPECT_EQ(g_connectionKind.load(), kConnectionCom);
    EXPECT_TRUE(rig.ui.label.empty());
    // The port is local and the rig outlives it, so it is detached here. The port name is global
    // and is put back for the tests that follow.
    rig.connection.SetSerialPort(nullptr);
    g_comPortName = kNoComPortName;
}

} // namespace

namespace {

TEST_F(ConnectionTest, ReconnectByStateTakesUpTheRememberedKind)
{
    // One row is a remembered kind together with what is really there. In "usb, no device" the
    // result is 0, the kind falls back to none and a failure is shown. In "nothing remembered" an
    // amplifier is present, yet it is not opened and no failure appears.
    struct Case {
        const char* what;
        int kind;
        bool amplifier;
        int connectedAtOnce; // the result
        int kindAfter;
        bool failureBox;
    };
    for (const Case& c : {
             Case { "usb, device there", kConnectionUsb, true, 1, kConnectionUsb, false },
             Case { "usb, no device", kConnectionUsb, false, 0, kConnectionNone, true },
             Case { "tcp, reachable", kConnectionTcp, false, 1, kConnectionTcp, false },
             Case { "nothing remembered", kConnectionNone, true, 0, kConnectionNone, false },
         }) {
        ConnectionRig r;
        if (c.amplifier)
            r.addAmplifier(kPathA);
        if (c.kind == kConnectionTcp) {
            ASSERT_TRUE(r.makeReachable()) << c.what;
            // The watch is stopped so that its own reachable notice cannot bring the link up in
            // place of ReconnectByState.
            r.net.StopWatch(1);
        }
        g_connectionKind = c.kind; // remembered from a view that is gone
        EXPECT_EQ(r.connection.ReconnectByState(), c.connectedAtOnce) << c.what;
        EXPECT_EQ(g_connectionKind.load(), c.kindAfter) << c.what;
        EXPECT_EQ(r.connection.IsConnected(), c.connectedAtOnce) << c.what;
        EXPECT_EQ(r.noticed("Connection failure!"), c.failureBox) << c.what;
        if (c.connectedAtOnce == 1) {
            // The handshake went out and the worker runs.
            EXPECT_TRUE(r.pumpUntil([&] { return r.systemReads(fr::kSysHandshake) >= 1; }, 3s)) << c.what;
            EXPECT_TRUE(r.link.HasWorker()) << c.what;
            // Up already: a second call changes nothing.
            EXPECT_EQ(r.connection.ReconnectByState(), 1) << c.what;
        }
        // In the rows with a link up, this press closes it. The kind is global and outlives r, so
        // the next line clears it for the following row.
        r.connection.OnConnectButton();
        g_connectionKind = kConnectionNone;
    }
}

TEST_F(ConnectionTest, ViewEndWithALinkUpLeavesThePendingReconnectFlag)
{
    for (const bool up : { true, false }) {
        g_linkReconnectPending = 0;
        {
            // The inner block destroys the rig before the globals are reset below, so nothing its
            // teardown writes can reach the next round.
            ConnectionRig r;
            r.addAmplifier(kPathA);
            if (up) {
                r.connection.OnFirstConnect();
                ASSERT_EQ(r.connection.IsConnected(), 1);
            }
            r.connection.OnCloseButton();
            // The flag follows the state at the close: with a link up it becomes 1, so that a
            // later view can reconnect, and without one it stays 0.
            EXPECT_EQ(g_linkReconnectPending.load(), up ? 1 : 0);
            // The device was let go at once: it is free for the next view.
            EXPECT_FALSE(r.connection.usbHandle().isOpen());
            EXPECT_FALSE(r.markedByUs(kPathA));
        }
        g_linkReconnectPending = 0;
        g_connectionKind = kConnectionNone;
    }
}

TEST_F(ConnectionTest, TheNetworkCloseClosesTheClientSocketAndTheFirmwareWriteReachesItsHook)
{
    CClientSocket socket(&rig.command);
    rig.connection.SetClientSocket(&socket);
    int fds[2] = { -1, -1 };
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // A socket pair gives a connected descriptor without any network. The client socket gets one
    // end and the test keeps and closes the other.
    ASSERT_TRUE(socket.Attach(fds[0]));
    ASSERT_TRUE(rig.makeReachable());
    ASSERT_EQ(rig.connection.ConnectNetwork(), 1);
    EXPECT_TRUE(socket.IsOpen()); // connecting leaves it alone
    // The worker is stopped before the disconnect, so the close of the client socket checked below
    // comes from DisconnectNetwork.
    rig.link.StopIoThread(1);
    rig.connection.DisconnectNetwork();
    EXPECT_FALSE(socket.IsOpen());
    ::close(fds[1]);

    ConnectionUpgradeHost host(rig.connection);
    const std::array<std::uint8_t, 3> report { 1, 2, 3 };
    host.OnSendHook(report);
    EXPECT_EQ(socket.SendHooks(), 1);
    // Detaching also has to happen before the local socket is destroyed. The count staying at 1
    // shows that the second call did not reach it.
    rig.connection.SetClientSocket(nullptr);
    host.OnSendHook(report); // no socket: nothing to reach
    EXPECT_EQ(socket.SendHooks(), 1);
}

} // namespace
