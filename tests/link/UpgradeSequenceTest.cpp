// The firmware upgrade against a scripted device in firmware mode, over the
// in-process HID link and over TCP on 127.0.0.1: a whole update, what ends it as
// failed (rejection, silence, too many attempts), the reopen polling, the abort,
// and that success is declared only when the device accepted the end packet.

#include "link/UpgradeSequence.h"
#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/DeviceLink.h"
#include "link/FirmwarePacketizer.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"
#include "tests/link/FirmwarePeer.h"
#include "tests/link/LinkTestGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace dsplink;
using namespace std::chrono_literals;
using fwtest::FwAnswer;

// Whole firmware updates run against a scripted peer, and the tests check the packets it received,
// the messages sent to view and dialog, and the globals left behind. An update is started through
// UpgradeSequence, its worker reports WM_FIRMWARE_DONE or WM_LINK_LOST to the view, and
// viewEndsUpdate then does the closing that the real view would do. The HID and TCP peers share
// one FirmwareScript, so scripted answers apply to both and its packet record keeps growing within
// a test. Connection state is held in globals, which is why SetUp and TearDown both reset them.
constexpr const char* kPath = "fw-hid-0";

// Decides reachability from a flag instead of probing a network. The flag is atomic because the
// socket's watch may ask while the test changes it.
class FirmwareProbe : public NetProbe {
public:
    std::atomic<bool> answer { true };
    bool subnetReachable(const std::string&) override { return answer.load(); }
    bool ping(const std::string& ip) override { return answer.load() && ip == "127.0.0.1"; }
};

// Connection management as far as the upgrade needs it.
class ScriptedHost : public UpgradeHost {
public:
    ScriptedHost(DeviceLink& link, fwtest::FirmwareUsbPeer& usb, CNet_Socket& net)
        : m_link(link)
        , m_usb(usb)
        , m_net(net)
    {
    }

    // Closes only the transport that g_connectionKind names and clears the kind last, since the
    // two tests above depend on it. A second call finds kind 0 and closes neither transport.
    void DisconnectByKind() override
    {
        if (g_connectionKind == kConnectionUsb)
            m_usb.close();
        if (g_connectionKind == kConnectionTcp) {
            m_net.Close();
            g_netOpen = 0;
        }
        m_link.state().m_connected.store(0);
        g_connectionKind = 0;
    }
    // Rebuilds the global path list from the scripted count, so 3 devices give fw-hid-0 to
    // fw-hid-2. The old list is cleared first, or repeated calls would pile up duplicates.
    int EnumerateHidDevices() override
    {
        g_hidDevicePaths.clear();
        for (int i = 0; i < devices.load(); ++i)
            g_hidDevicePaths.push_back("fw-hid-" + std::to_string(i));
        return devices.load();
    }
    bool IsDeviceFree(const std::string&) override { return true; }
    // Opens the peer and hands it to the link, but leaves g_connectionKind alone;
    // FindAndOpenUsbDevice sets the kind after this succeeds.
    bool OpenUsbDevice() override
    {
        if (!available.load())
            return false;
        m_usb.open();
        m_link.SetUsbTransport(&m_usb);
        g_usbOpen = 1;
        return true;
    }
    bool FindAndOpenUsbDevice() override
    {
        // Counted before the attempt, so failed tries count too; the polling tests rely on this to
        // follow the poll thread.
        ++finds;
        if (!OpenUsbDevice())
            return false;
        g_connectionKind = kConnectionUsb;
        return true;
    }
    // Closes the old handle even if the reopening then fails. With reopenWorks false the search is
    // skipped, so finds does not rise; otherwise a reopening also counts as a find.
    bool ReopenUsbDevice() override
    {
        ++reopens;
        m_usb.close();
        return reopenWorks.load() && FindAndOpenUsbDevice();
    }
    void UnmarkDeviceInUse() override { ++unmarks; }
    bool IsUsbHandleValid() override { return m_usb.isOpen(); }

    // These switches and counters are atomic because tests change or read them while the poll
    // thread or the worker is calling the host.
    std::atomic<bool> available { true };
    std::atomic<bool> reopenWorks { true };
    std::atomic<int> devices { 1 };
    std::atomic<int> finds { 0 };
    std::atomic<int> reopens { 0 };
    std::atomic<int> unmarks { 0 };

private:
    DeviceLink& m_link;
    fwtest::FirmwareUsbPeer& m_usb;
    CNet_Socket& m_net;
};

// Shortens the pauses and time-outs so that failure paths finish quickly. With a poll period of 10
// ms, 21 polling attempts take a fraction of a second.
UpgradeTimings fastTimings()
{
    UpgradeTimings t;
    t.replyUnit = 100ms;
    t.usbProbe = 30ms;
    t.netProbe = 60ms;
    t.afterApply = 20ms;
    t.netRetryPause = 20ms;
    t.netChunkRetryPause = 20ms;
    t.pollPeriod = 10ms;
    return t;
}

class UpgradeSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The link globals are shared with worker threads, so they are reset under the same
            // lock that guards them elsewhere.
            std::lock_guard lock(g_sendLock);
            resetLinkGlobalsForTest();
        }
        g_chineseUi = 0;
        g_firmwareMode = 0;
        g_firmwareUpdateDone = 0;
        g_firmwareAborting = 0;
        g_upgradeAwaitingReply = 0;
        g_connectionKind = 0;
        g_usbOpen = 0;
        g_netOpen = 0;
        // The sink stores texts under a mutex because a notice can be raised on another thread
        // while the test searches the list in noticed. It captures this, so TearDown has to remove
        // it before the fixture goes.
        plat::setNoticeSink([this](const plat::NoticeRequest& r) {
            std::lock_guard lock(m_noticeMutex);
            m_notices.push_back(r.text);
        });
        // The process id keeps test processes that run side by side out of each other's files.
        m_dir = std::filesystem::temp_directory_path() / ("fwseq-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        command.SetOwner(&view);
        link.SetNetSocket(&net);
        // Built last because it is given references and pointers to the objects prepared above.
        sequence = std::make_unique<UpgradeSequence>(command, link, &net, host, &dialog, &view, fastTimings());
    }

    // Takes things down in dependency order: the sequence goes first since it refers to the other
    // members, then the worker and the watch stop, and only then are the socket and the server
    // closed. Clearing the globals keeps one test's paths and flags from steering the next.
    void TearDown() override
    {
        sequence.reset();
        link.StopIoThread(1);
        net.StopWatch(1);
        net.Close();
        command.RemoveAllCommands();
        tcp.stop();
        plat::setNoticeSink(nullptr);
        g_firmwareMode = 0;
        g_firmwareUpdateDone = 0;
        g_upgradeAwaitingReply = 0;
        g_connectionKind = 0;
        g_usbOpen = 0;
        g_netOpen = 0;
        g_hidDevicePaths.clear();
        g_freeHidPaths.clear();
        g_currentHidPath.clear();
        g_firmwareName.clear();
        std::filesystem::remove_all(m_dir);
    }

    // The stream is closed when the function returns, so the whole file is on disk before the
    // caller uses the path. A repeated name replaces the earlier file.
    std::string writeFile(const std::vector<std::uint8_t>& bytes, const char* name = "fw.bin")
    {
        const auto path = (m_dir / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Starts the TCP peer and lets the socket's watch run until it reports the device, for at most
    // 3 s. The watch is stopped before the result is read, so the tests go on with a settled state
    // instead of one that a later probe could change.
    bool makeReachable()
    {
        if (!tcp.start())
            return false;
        net.SetDevice("127.0.0.1", tcp.port());
        net.StartWatch();
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (net.IsReachable() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        net.StopWatch(1);
        return net.IsReachable() != 0;
    }

    // What the view does on WM_USER+151 or +154: the worker ends, the link closes.
    void viewEndsUpdate()
    {
        // The worker has to end before the link is closed, or it could still be using the
        // transport and take the closing for a lost link.
        link.StopIoThread(1);
        host.DisconnectByKind();
        g_firmwareMode = 0;
    }

    // Looks through everything the dialog received since its last clear, so a test that runs
    // several updates must clear the dialog between them.
    bool sawStatus(UpgradeStatus s) const
    {
        for (const auto& m : dialog.messages())
            if (m.msg == WM_UPGRADE_STATUS && m.wParam == static_cast<plat::WParam>(s))
                return true;
        return false;
    }

    bool noticed(const std::string& text)
    {
        std::lock_guard lock(m_noticeMutex);
        return std::find(m_notices.begin(), m_notices.end(), text) != m_notices.end();
    }

    // Lists the packet codes in order of arrival since the fixture was built, across all updates
    // of the test.
    std::vector<std::uint8_t> codes() const
    {
        std::vector<std::uint8_t> v;
        for (const auto& p : script.packets())
            v.push_back(p.code);
        return v;
    }

    // Members are built in this order and destroyed in reverse: the script comes before the two
    // peers that refer to it, and the link and the host come after the objects they are given.
    fwtest::FirmwareScript script;
    fwtest::FirmwareUsbPeer usb { script };
    fwtest::FirmwareTcpPeer tcp { script };
    plat::RecordingTarget view;
    plat::RecordingTarget dialog;
    FirmwareProbe probe;
    CKTVCommand command;
    CNet_Socket net { probe, &view, &g_firmwareUpdateDone };
    DeviceLink link { command, &view };
    ScriptedHost host { link, usb, net };
    std::unique_ptr<UpgradeSequence> sequence;

    std::filesystem::path m_dir;
    std::mutex m_noticeMutex;
    std::vector<std::string> m_notices;
};

TEST_F(UpgradeSequenceTest, UsbMcuUpdateRunsToAnAcceptedEnd)
{
    // The 101 MCU bytes are sent in three data packets, which fits 48 + 48 + 5.
    const auto file = fwtest::mcuOnlyFile(101);
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(file)), StartResult::Running);
    EXPECT_EQ(g_firmwareMode.load(), 1);
    ASSERT_TRUE(view.waitFor(WM_FIRMWARE_DONE, 1, 10s));
    EXPECT_EQ(view.last(WM_FIRMWARE_DONE)->lParam, kFirmwareDoneMark);
    EXPECT_EQ(view.count(WM_LINK_LOST), 0u);
    EXPECT_EQ(g_firmwareUpdateDone.load(), 1);
    viewEndsUpdate();

    EXPECT_GT(script.probeReports(), 0);
    EXPECT_EQ(
        codes(), (std::vector<std::uint8_t> { kFwApply, kFwMcuStart, kFwMcuData, kFwMcuData, kFwMcuData, kFwEnd }));
    // The end packet carries one checksum byte, taken over the MCU bytes only; the first 4 bytes
    // of the file are left out.
    EXPECT_EQ(script.packets().back().payload,
        std::vector<std::uint8_t> { McuChecksum(std::vector<std::uint8_t>(file.begin() + 4, file.end())) });
    // The device restarted after HEXApply and was opened again.
    EXPECT_EQ(host.reopens.load(), 1);
    EXPECT_GE(host.unmarks.load(), 1);
    EXPECT_TRUE(sawStatus(UpgradeStatus::ConnectedUsb));
    EXPECT_TRUE(sawStatus(UpgradeStatus::Begins));
    EXPECT_TRUE(sawStatus(UpgradeStatus::Programming));
    EXPECT_TRUE(sawStatus(UpgradeStatus::Done));
    EXPECT_EQ(sequence->ProgressPos(), sequence->ProgressUpper());
    // The file has 4 + 101 = 105 bytes, so the range is 105 / 48 + 6 = 2 + 6 = 8 with integer
    // division.
    EXPECT_EQ(dialog.last(WM_UPGRADE_PROGRESS_RANGE)->wParam, static_cast<plat::WParam>(file.size() / 48 + 6));
}

TEST_F(UpgradeSequenceTest, UsbDspAndMcuUpdateSendsTheWholeImage)
{
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::dspFile(true, 60))), StartResult::Running);
    ASSERT_TRUE(view.waitFor(WM_FIRMWARE_DONE, 1, 60s));
    viewEndsUpdate();
    EXPECT_EQ(script.count(kFwDspData), 5958);
    EXPECT_EQ(script.count(kFwApply), 1);
    EXPECT_EQ(script.count(kFwDspRequestInfo), 1);
    EXPECT_EQ(script.count(kFwMcuStart), 1);
    // 60 MCU bytes need two packets, one more than a single packet of 48 can hold.
    EXPECT_EQ(script.count(kFwMcuData), 2);
    EXPECT_EQ(script.packets().back().code, kFwEnd);
    EXPECT_EQ(view.count(WM_LINK_LOST), 0u);
    // The bar rose step by step, never reached full before the end was accepted,
    // and the accepted end filled it.
    std::vector<int> positions;
    for (const auto& m : dialog.messages())
        if (m.msg == WM_UPGRADE_PROGRESS_POS)
            positions.push_back(static_cast<int>(m.wParam));
    // There must be more positions than DSP data packets, so the bar is shown to move during the
    // long transfer and not just at its ends.
    ASSERT_GT(positions.size(), 5958u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), sequence->ProgressUpper());
    // The last position but one is still below the upper end, so only the final step fills the
    // bar.
    EXPECT_LT(positions[positions.size() - 2], sequence->ProgressUpper());
}

// Runs the same update with one packet code spoiled at a time. Each case must end in WM_LINK_LOST,
// without the done message, the done status or the done flag, and the spoiled packet must have
// been sent just once.
TEST_F(UpgradeSequenceTest, UsbFailuresEndTheUpdateWithoutSuccess)
{
    struct Case {
        const char* name;
        std::uint8_t code;
        FwAnswer answer;
        int sendsOfCode; // how often the device saw the code
    };
    const Case cases[] = {
        { "rejected end packet", kFwEnd, FwAnswer::Reject, 1 },
        { "silent end packet", kFwEnd, FwAnswer::Silence, 1 },
        { "rejected data packet", kFwMcuData, FwAnswer::Reject, 1 },
        { "silent start packet", kFwMcuStart, FwAnswer::Silence, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.setAnswer(c.code, c.answer);
        // The script keeps the packets of earlier cases, so counting starts at this mark.
        const std::size_t before = script.packets().size();
        // Messages from the previous case would satisfy waitFor at once, so both recorders are
        // emptied first.
        view.clear();
        dialog.clear();
        ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::mcuOnlyFile(60))), StartResult::Running);
        ASSERT_TRUE(view.waitFor(WM_LINK_LOST, 1, 10s));
        viewEndsUpdate();
        EXPECT_EQ(view.count(WM_FIRMWARE_DONE), 0u);
        EXPECT_FALSE(sawStatus(UpgradeStatus::Done));
        EXPECT_EQ(g_firmwareUpdateDone.load(), 0);
        int seen = 0;
        const auto all = script.packets();
        for (std::size_t i = before; i < all.size(); ++i)
            seen += all[i].code == c.code ? 1 : 0;
        EXPECT_EQ(seen, c.sendsOfCode);
        // Let the next case start with an accepting device.
        script.setAnswer(c.code, FwAnswer::Accept);
        // Packets that the failed update left in the queue must not go out at the head of the next
        // one.
        command.RemoveAllCommands();
    }
}

TEST_F(UpgradeSequenceTest, RejectedEraseRequestIsSentUpToFourTimes)
{
    // Three rejections are scripted, after which the device accepts, so the fourth request is the
    // one that succeeds.
    script.setAnswer(kFwDspRequestInfo, FwAnswer::Reject, 3);
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::dspFile(false))), StartResult::Running);
    ASSERT_TRUE(view.waitFor(WM_FIRMWARE_DONE, 1, 60s));
    viewEndsUpdate();
    EXPECT_EQ(script.count(kFwDspRequestInfo), 4);
    EXPECT_TRUE(sawStatus(UpgradeStatus::Erasing));
    // A DSP-only update ends with the end packet, its checksum that of no MCU bytes.
    EXPECT_EQ(script.packets().back().code, kFwEnd);
    EXPECT_EQ(script.packets().back().payload, std::vector<std::uint8_t> { 0x12 });

    view.clear();
    // Without a count the rejection lasts, so the update gives up after its fourth request and
    // sends no DSP data.
    script.setAnswer(kFwDspRequestInfo, FwAnswer::Reject);
    const int before = script.count(kFwDspRequestInfo);
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::dspFile(false))), StartResult::Running);
    ASSERT_TRUE(view.waitFor(WM_LINK_LOST, 1, 10s));
    viewEndsUpdate();
    // The script's counter also holds the 4 requests of the first update, hence the difference.
    EXPECT_EQ(script.count(kFwDspRequestInfo) - before, 4);
    EXPECT_EQ(script.count(kFwDspData), 5958); // only from the first update
    EXPECT_EQ(view.count(WM_FIRMWARE_DONE), 0u);
}

TEST_F(UpgradeSequenceTest, DeviceThatDoesNotComeBackAfterApplyFails)
{
    // The device accepts the apply packet and is then closed for the reopening, which fails. One
    // attempt is made, and no packet follows kFwApply.
    host.reopenWorks = false;
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::mcuOnlyFile(60))), StartResult::Running);
    ASSERT_TRUE(view.waitFor(WM_LINK_LOST, 1, 10s));
    viewEndsUpdate();
    EXPECT_EQ(host.reopens.load(), 1);
    EXPECT_EQ(codes(), std::vector<std::uint8_t> { kFwApply });
}

TEST_F(UpgradeSequenceTest, QuitDuringTheTransferStopsAtOnce)
{
    // The device erases for a long time (no answer within the 4 s budget).
    script.setAnswer(kFwDspRequestInfo, FwAnswer::Silence);
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::dspFile(false))), StartResult::Running);
    // Waiting for the request makes sure that Quit arrives while the worker is waiting for an
    // answer and not before the transfer.
    ASSERT_TRUE(script.waitForCount(kFwDspRequestInfo, 1, 10s));
    EXPECT_TRUE(sequence->NeedsQuitConfirmation());
    const auto t0 = std::chrono::steady_clock::now();
    sequence->Quit();
    // The limit lies below the 4 s reply budget, so Quit cannot have passed by simply waiting that
    // budget out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_FALSE(link.HasWorker());
    EXPECT_EQ(g_firmwareMode.load(), 0);
    EXPECT_FALSE(usb.isOpen());
    EXPECT_TRUE(noticed("The firmware update failed!"));
    EXPECT_EQ(view.count(WM_FIRMWARE_DONE), 0u);
    // The abort flag has to be lowered again, because while it is set progress steps write nothing
    // to the dialog and a later update would stay mute.
    EXPECT_EQ(g_firmwareAborting.load(), 0);
}

TEST_F(UpgradeSequenceTest, BadFileIsReportedAndNothingIsSent)
{
    const auto wrong = writeFile(std::vector<std::uint8_t>(300, 0x41), "wrong.bin");
    EXPECT_EQ(sequence->StartUsbUpdate(kPath, wrong), StartResult::FileError);
    EXPECT_TRUE(noticed("Update file error!"));
    EXPECT_EQ(g_firmwareName, wrong); // a readable file keeps its name
    const auto missing = (m_dir / "missing.bin").string();
    EXPECT_EQ(sequence->StartUsbUpdate(kPath, missing), StartResult::FileError);
    EXPECT_TRUE(g_firmwareName.empty());
    EXPECT_EQ(g_firmwareMode.load(), 0);
    // The file is judged before any device is opened, so a bad one leaves the connection
    // untouched.
    EXPECT_EQ(usb.opens(), 0);
    EXPECT_FALSE(link.HasWorker());
    EXPECT_TRUE(script.packets().empty());
}

TEST_F(UpgradeSequenceTest, PollThreadReopensTheDeviceWhenItAppears)
{
    host.available = false;
    const auto file = writeFile(fwtest::mcuOnlyFile(60));
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, file), StartResult::Polling);
    // The flag marks the time between a failed first opening and the poll result; OnUpdateResult
    // clears it.
    EXPECT_EQ(g_upgradeAwaitingReply.load(), 1);
    // While it polls, Update does nothing.
    EXPECT_EQ(sequence->OnUpdate(file), UpgradeChoice::Refused);
    EXPECT_EQ(sequence->StartUsbUpdate(kPath, file), StartResult::Refused);
    ASSERT_TRUE(sequence->PollThread().IsEnabled());
    // Three counted attempts prove that the thread keeps trying after a failure, before the device
    // is made to appear.
    while (host.finds.load() < 3)
        std::this_thread::sleep_for(2ms);
    host.available = true;
    ASSERT_TRUE(dialog.waitFor(WM_UPGRADE_REOPEN_RESULT, 1, 5s));
    EXPECT_EQ(dialog.last(WM_UPGRADE_REOPEN_RESULT)->lParam, 1);
    EXPECT_TRUE(sawStatus(UpgradeStatus::ConnectedUsb));
    // The poll thread only posts its result to the dialog. The test passes it on as the dialog
    // would, and this call starts the transfer.
    sequence->OnUpdateResult(1);
    EXPECT_EQ(g_upgradeAwaitingReply.load(), 0);
    ASSERT_TRUE(view.waitFor(WM_FIRMWARE_DONE, 1, 10s));
    viewEndsUpdate();
}

TEST_F(UpgradeSequenceTest, PollThreadGivesUpAfterTwentyOneAttempts)
{
    host.available = false;
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::mcuOnlyFile(60))), StartResult::Polling);
    ASSERT_TRUE(dialog.waitFor(WM_UPGRADE_REOPEN_RESULT, 1, 10s));
    EXPECT_EQ(dialog.last(WM_UPGRADE_REOPEN_RESULT)->lParam, 0);
    // Ticks count from 0 up to and including kUpdateLastTick, so the number of attempts is one
    // higher: 20 + 1 = 21.
    EXPECT_EQ(host.finds.load(), kUpdateLastTick + 1);
    EXPECT_FALSE(sequence->PollThread().IsEnabled());
    // The failure is announced and the state released only here, after which a new update can be
    // started.
    sequence->OnUpdateResult(0);
    EXPECT_TRUE(sawStatus(UpgradeStatus::Failed));
    EXPECT_TRUE(noticed("The firmware update failed!"));
    EXPECT_EQ(g_firmwareMode.load(), 0);
    EXPECT_EQ(g_upgradeAwaitingReply.load(), 0);
    EXPECT_TRUE(sequence->CanStartUpdate());
}

TEST_F(UpgradeSequenceTest, QuitWhilePollingEndsThePollThread)
{
    host.available = false;
    ASSERT_EQ(sequence->StartUsbUpdate(kPath, writeFile(fwtest::mcuOnlyFile(60))), StartResult::Polling);
    // Nothing has been sent to the device while polling, so leaving needs no question, unlike
    // during a transfer.
    EXPECT_FALSE(sequence->NeedsQuitConfirmation());
    sequence->Quit();
    EXPECT_FALSE(sequence->PollThread().IsRunning());
    const int finds = host.finds.load();
    // The device appears only after Quit. A surviving thread would poll about five times in the 50
    // ms below and raise the count.
    host.available = true;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host.finds.load(), finds);
    EXPECT_FALSE(link.HasWorker());
}

// Walks through the choices by what is present: no device gives no connection, several give the
// device menu, and once the network answers, one device or several are offered together with it.
TEST_F(UpgradeSequenceTest, UpdateButtonChoosesTheTransport)
{
    const auto file = writeFile(fwtest::mcuOnlyFile(60));
    host.devices = 0;
    EXPECT_EQ(sequence->OnUpdate(file), UpgradeChoice::NoConnection);
    EXPECT_TRUE(noticed("No connection can be opened"));
    host.devices = 3;
    EXPECT_EQ(sequence->OnUpdate(file), UpgradeChoice::PopupDevices);
    EXPECT_EQ(g_freeHidPaths.size(), 3u);
    // The menu command carries the index into the free paths. With three paths, index 5 is out of
    // range and refused, while index 2 picks fw-hid-2.
    EXPECT_EQ(sequence->OnMenuPick(kCmdUpgradeDeviceFirst + 5, file), StartResult::Refused);
    EXPECT_EQ(sequence->OnMenuPick(kCmdUpgradeDeviceFirst + 2, file), StartResult::Running);
    EXPECT_EQ(g_currentHidPath, "fw-hid-2");
    EXPECT_EQ(sequence->OnUpdate(file), UpgradeChoice::Refused); // an update runs
    ASSERT_TRUE(view.waitFor(WM_FIRMWARE_DONE, 1, 10s));
    viewEndsUpdate();
    g_firmwareUpdateDone = 0; // else the watch waits out the device's restart first
    ASSERT_TRUE(makeReachable());
    host.devices = 1;
    EXPECT_EQ(sequence->OnUpdate(file), UpgradeChoice::PopupUsbAndNetwork);
    host.devices = 2;
    EXPECT_EQ(sequence->OnUpdate(file), UpgradeChoice::PopupDevicesAndNetwork);
}

TEST_F(UpgradeSequenceTest, NetworkUpdateWaitsForTheAcceptedEnd)
{
    ASSERT_TRUE(makeReachable());
    const auto file = fwtest::mcuOnlyFile(101);
    ASSERT_EQ(sequence->StartNetworkUpdate(writeFile(file)), StartResult::Running);
    ASSERT_TRUE(view.waitFor(WM_FIRMWARE_DONE, 1, 10s));
    viewEndsUpdate();
    EXPECT_GT(script.probeReports(), 0);
    // The packet order is the same as over USB; only the transport differs.
    EXPECT_EQ(
        codes(), (std::vector<std::uint8_t> { kFwApply, kFwMcuStart, kFwMcuData, kFwMcuData, kFwMcuData, kFwEnd }));
    EXPECT_TRUE(sawStatus(UpgradeStatus::ConnectedNet));
    EXPECT_TRUE(sawStatus(UpgradeStatus::Done));
    EXPECT_EQ(view.count(WM_LINK_LOST), 0u);
}

// Both a missing and a negative answer to the end packet must end in WM_LINK_LOST, although all
// the data was accepted by then.
TEST_F(UpgradeSequenceTest, NetworkEndPacketUnansweredOrRejectedIsNoSuccess)
{
    ASSERT_TRUE(makeReachable());
    for (const FwAnswer answer : { FwAnswer::Silence, FwAnswer::Reject }) {
        SCOPED_TRACE(answer == FwAnswer::Silence ? "silence" : "rejection");
        script.setAnswer(kFwEnd, answer);
        view.clear();
        dialog.clear();
        // The counter runs on through both rounds, so each round subtracts its own starting value.
        const int before = script.count(kFwEnd);
        ASSERT_EQ(sequence->StartNetworkUpdate(writeFile(fwtest::mcuOnlyFile(60))), StartResult::Running);
        ASSERT_TRUE(view.waitFor(WM_LINK_LOST, 1, 15s));
        viewEndsUpdate();
        EXPECT_EQ(view.count(WM_FIRMWARE_DONE), 0u);
        EXPECT_FALSE(sawStatus(UpgradeStatus::Done));
        EXPECT_EQ(g_firmwareUpdateDone.load(), 0);
        // Silence: sent twice (the second time on a new connection); rejection: once.
        EXPECT_EQ(script.count(kFwEnd) - before, answer == FwAnswer::Silence ? 2 : 1);
        script.setAnswer(kFwEnd, FwAnswer::Accept);
        command.RemoveAllCommands();
    }
}

TEST_F(UpgradeSequenceTest, NetworkUpdateStopsAtOnceWhileTheDeviceErases)
{
    ASSERT_TRUE(makeReachable());
    script.setAnswer(kFwDspRequestInfo, FwAnswer::Silence);
    ASSERT_EQ(sequence->StartNetworkUpdate(writeFile(fwtest::dspFile(false))), StartResult::Running);
    // The request must have reached the device first, so that Quit interrupts the wait for the
    // erase and not the connecting.
    ASSERT_TRUE(script.waitForCount(kFwDspRequestInfo, 1, 10s));
    const auto t0 = std::chrono::steady_clock::now();
    sequence->Quit();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_FALSE(link.HasWorker());
    EXPECT_EQ(g_firmwareMode.load(), 0);
}

} // namespace

namespace {

// Calls the progress step directly, without a worker or a device, to show how it treats each
// reply: a rejection changes nothing, while an acknowledgement moves the bar or completes the
// update.
TEST_F(UpgradeSequenceTest, ProgressStepMovesOnlyOnAcceptedAnswers)
{
    g_firmwareName.clear();
    ASSERT_EQ(sequence->LoadFirmwareFile(), 0); // no file named yet
    g_firmwareName = writeFile(fwtest::mcuOnlyFile(60));
    ASSERT_EQ(sequence->LoadFirmwareFile(), 1);
    // The file has 4 + 60 = 64 bytes, and 64 / 48 is 1 in integer division; the 6 further steps
    // make the packet count 7.
    EXPECT_EQ(sequence->HiddenProgressUpper(), 64 / 48);
    EXPECT_EQ(g_firmwarePacketCount.load(), 64 / 48 + 6);
    auto apply = BuildFirmwarePacket(kFwApply, std::vector<std::uint8_t>(16, 0), 1);
    auto end = BuildFirmwarePacket(kFwEnd, std::vector<std::uint8_t> { 0x12 }, 1);
    std::lock_guard lock(g_sendLock);
    sequence->FirmwareProgressStep(*apply, dsplink::frame::kReplyReject);
    sequence->FirmwareProgressStep(*end, dsplink::frame::kReplyReject);
    EXPECT_TRUE(dialog.messages().empty());
    EXPECT_EQ(view.count(WM_FIRMWARE_DONE), 0u);
    EXPECT_EQ(g_firmwareUpdateDone.load(), 0);

    sequence->FirmwareProgressStep(*apply, dsplink::frame::kReplyAck);
    EXPECT_TRUE(sawStatus(UpgradeStatus::Begins));
    EXPECT_EQ(sequence->ProgressPos(), 1);
    // While Quit aborts, nothing is written to the dialog; the rest of the step runs.
    g_firmwareAborting = 1;
    // Emptied so that the check after the aborted step sees only what that step sent.
    dialog.clear();
    sequence->FirmwareProgressStep(*end, dsplink::frame::kReplyAck);
    g_firmwareAborting = 0;
    EXPECT_TRUE(dialog.messages().empty());
    // The done flag and the message to the view come even during an abort, since the device has
    // accepted the end packet.
    EXPECT_EQ(g_firmwareUpdateDone.load(), 1);
    EXPECT_EQ(view.last(WM_FIRMWARE_DONE)->lParam, kFirmwareDoneMark);
}

} // namespace
