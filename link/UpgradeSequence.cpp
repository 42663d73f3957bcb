/*
 * Runs a firmware update from the choice of link to the final message. start() loads the file,
 * opens USB or TCP and starts the link's worker; when opening fails, a poll retries through
 * ReopenLinkForFirmware(). The worker calls a transaction that sends the packet at the head of the
 * command queue and waits for its answer, and an accepted answer moves the update on in
 * FirmwareProgressStep(). m_linkMutex orders opening and aborting, while g_sendLock guards the
 * queue and the packet source. The dialog and the view learn of progress and failure through
 * posted messages.
 */
#include "link/UpgradeSequence.h"

#include "link/CNet_Socket.h"
#include "link/DeviceFrame.h"
#include "link/DeviceLink.h"
#include "link/FirmwareImage.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace dsplink {
namespace fr = dsplink::frame;
namespace {

// Box codes of the framework's box without a time-out (Chinese, English caption).
constexpr int kCodePromptCn = -2;
constexpr int kCodePromptEn = -3;

const char* const kFileErrorCn = "更新文件错误!";
const char* const kFileErrorEn = "Update file error!";
const char* const kNoConnectionCn = "没有连接可以打开";
const char* const kNoConnectionEn = "No connection can be opened";
const char* const kUpdateFailedBoxCn = "固件更新失败!";
const char* const kUpdateFailedBoxEn = "The firmware update failed!";

bool chinese()
{
    return g_chineseUi.load() != 0;
}

} // namespace

const char* UpgradeStatusText(UpgradeStatus status, bool cn)
{
    switch (status) {
    case UpgradeStatus::Empty:
        return "";
    case UpgradeStatus::ConnectedUsb:
        return cn ? "连接Usb" : "Connected Usb";
    case UpgradeStatus::ConnectedNet:
        return cn ? "连接网络" : "Connected NetWork";
    case UpgradeStatus::Erasing:
        return cn ? "擦除中......" : "Erasing......";
    case UpgradeStatus::Begins:
        return cn ? "固件更新开始 请勿中断" : "Firmware update begins Do not interrupt";
    case UpgradeStatus::Programming:
        return cn ? "数据传输中 请勿中断" : "Programming Do not interrupt";
    case UpgradeStatus::Done:
        return cn ? "更新完成" : "Update successfully";
    case UpgradeStatus::Failed:
        return cn ? "固件更新失败" : "The firmware update failed";
    }
    return "";
}

// The result counts units of m_timings.replyUnit, so shorter units shrink all budgets alike. A
// code without an entry gives 0, which UsbFirmwareRead() raises to one unit.
int UsbReplyBudgetSeconds(unsigned code)
{
    switch (code) {
    case kFwApply:
        return 3;
    case kFwMcuStart:
        return 8;
    case kFwMcuData:
    case kFwEnd:
        return 2;
    case kFwDspRequestInfo:
        return 40;
    case kFwDspData:
        return 10;
    case kFwDspEndInfo:
        return 20;
    default:
        return 0;
    }
}

// Written for a replyUnit of one second; NetFirmwareRead() scales it to the unit in use. For 0 it
// leaves the socket's receive time-out as it is.
int NetReceiveTimeoutMs(unsigned code)
{
    switch (code) {
    case kFwApply:
        return 10000;
    case kFwMcuStart:
        return 8000;
    case kFwMcuData:
        return 2000;
    case kFwEnd:
        return 4000;
    case kFwDspRequestInfo:
        return 50000;
    case kFwDspData:
        return 10000;
    case kFwDspEndInfo:
        return 8000;
    default:
        return 0;
    }
}

// The poll, the link and the command object all receive callbacks that capture this. The object
// must therefore stay at its address, and the destructor has to withdraw the callbacks before the
// members go.
UpgradeSequence::UpgradeSequence(CKTVCommand& command, DeviceLink& link, CNet_Socket* net, UpgradeHost& host,
    plat::MessageTarget* dialog, plat::MessageTarget* view, UpgradeTimings timings, const plat::Clock& clock)
    : m_command(command)
    , m_link(link)
    , m_net(net)
    , m_host(host)
    , m_dialog(dialog)
    , m_view(view)
    , m_timings(timings)
    , m_clock(clock)
    , m_poll(dialog, [this](int retrying) { return ReopenLinkForFirmware(retrying); })
{
    g_upgradeAwaitingReply = 0;
    m_link.SetFirmwareTransactions(
        [this](DeviceLink&) { UsbFirmwareTransaction(); }, [this](DeviceLink&) { NetFirmwareTransaction(); });
    m_command.SetFirmwareProgressStep(
        [this](CSendData& head, std::uint8_t replyType) { FirmwareProgressStep(head, replyType); });
}

UpgradeSequence::~UpgradeSequence()
{
    // The poll ends before the abort; otherwise a late reopen could start the worker again after
    // it was stopped.
    m_poll.Quit();
    if (g_firmwareMode.load() != 0 && m_link.HasWorker()) {
        g_firmwareAborting = 1;
        AbortFirmwareUpdate();
        g_firmwareAborting = 0;
    }
    g_upgradeAwaitingReply = 0;
    // The worker may still run normal transactions; it never reads the firmware
    // hooks there, and the progress step is swapped under g_sendLock.
    m_command.SetFirmwareProgressStep(nullptr);
    m_link.SetFirmwareTransactions(nullptr, nullptr);
}

// ---- small helpers ------------------------------------------------------------

void UpgradeSequence::postStatus(UpgradeStatus status)
{
    if (g_firmwareAborting.load() != 0)
        return;
    const int value = static_cast<int>(status);
    // The probe loops write their line every few milliseconds; the dialog needs it once.
    if (m_lastStatus.exchange(value) == value)
        return;
    if (m_dialog != nullptr)
        m_dialog->post(WM_UPGRADE_STATUS, static_cast<plat::WParam>(value), 0);
}

void UpgradeSequence::setProgressRange(int upper)
{
    // The member keeps the value as given, while the dialog is sent at least 0, because a negative
    // number would turn huge as an unsigned parameter. A new range also puts the position back to
    // 0.
    m_progressUpper.store(upper);
    m_progressPos.store(0);
    if (m_dialog != nullptr) {
        m_dialog->post(WM_UPGRADE_PROGRESS_RANGE, static_cast<plat::WParam>(std::max(upper, 0)), 0);
        m_dialog->post(WM_UPGRADE_PROGRESS_POS, 0, 0);
    }
}

// Starts the time that the probe loops and the USB reply budget are measured against through
// sinceTransactionStart(). Both must read m_clock, since readings of different clocks cannot be
// subtracted.
void UpgradeSequence::markTransactionStart()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(m_clock.now().time_since_epoch()).count();
    m_transactionStartNs.store(ns);
    g_transactionStart.store(ns);
}

std::chrono::milliseconds UpgradeSequence::sinceTransactionStart() const
{
    const auto now = m_clock.now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        now - std::chrono::nanoseconds(m_transactionStartNs.load()));
}

std::chrono::milliseconds UpgradeSequence::replyBudget(unsigned code) const
{
    return m_timings.replyUnit * UsbReplyBudgetSeconds(code);
}

// Where a caller checks the result, false makes it leave the running transaction at once.
bool UpgradeSequence::pause(std::chrono::milliseconds d) const
{
    return m_link.Pause(d);
}

bool UpgradeSequence::stopRequested() const
{
    return m_link.StopRequested();
}

void UpgradeSequence::suspendWorker()
{
    m_link.events().set(kIoEventSuspend);
}

// Every failure report also parks the worker: after the update has failed no
// further firmware packet may go out, and the view stops the worker for good.
void UpgradeSequence::postLinkLost()
{
    suspendWorker();
    if (m_view != nullptr)
        m_view->post(WM_LINK_LOST, 0, 0);
}

// Looks at the resend mark that the write steps clear before a fresh send, so a mark found after
// an answer belongs to the packet just sent. An empty queue or a head with command 0 does not
// count as rejected.
bool UpgradeSequence::headRejected()
{
    std::lock_guard lock(g_sendLock);
    const CSendData* head = m_command.GetCurCommand();
    return head != nullptr && head->GetCommand() != 0 && head->GetResend() != 0;
}

bool UpgradeSequence::netReachable() const
{
    return m_net != nullptr && m_net->IsReachable() != 0;
}

// Compares the code again under the lock, because the head may have changed since the caller read
// it; a different packet stays in the queue.
void UpgradeSequence::removeHeadIf(unsigned code)
{
    std::lock_guard lock(g_sendLock);
    const CSendData* head = m_command.GetCurCommand();
    if (head != nullptr && head->GetCommand() == code)
        m_command.RemoveCurCommand();
}

// ---- the dialog's side -----------------------------------------------------------

bool UpgradeSequence::CanStartUpdate() const
{
    return g_firmwareMode.load() == 0 && g_upgradeAwaitingReply.load() == 0;
}

// Starts at once when there is a single way to the device and otherwise returns which popup the
// dialog should offer; the pick then comes back through OnMenuPick(). Any existing connection is
// closed first, even if no update starts in the end.
UpgradeChoice UpgradeSequence::OnUpdate(const std::string& fileField)
{
    g_handshakeMode = 0;
    if (!CanStartUpdate())
        return UpgradeChoice::Refused;
    DisconnectForUpgrade();
    // Every matching device is offered here, in use or not: the device is about to
    // restart into its loader and the in-use test follows when it is opened.
    m_host.EnumerateHidDevices();
    // The popup's device commands are positions in this list, so it must stay unchanged until
    // OnMenuPick() has used it.
    g_freeHidPaths = g_hidDevicePaths;
    const std::size_t free = g_freeHidPaths.size();
    const bool reachable = netReachable();
    if (free == 0) {
        if (reachable) {
            // The returned choice names only the link that was taken. The outcome of the start,
            // such as a refused file or a link still being polled, is not part of it.
            StartNetworkUpdate(fileField);
            return UpgradeChoice::StartedNetwork;
        }
        plat::requestNotice(chinese() ? kNoConnectionCn : kNoConnectionEn, plat::MB_OK, plat::kCodePromptTimed);
        return UpgradeChoice::NoConnection;
    }
    if (reachable)
        return free == 1 ? UpgradeChoice::PopupUsbAndNetwork : UpgradeChoice::PopupDevicesAndNetwork;
    if (free == 1) {
        StartUsbUpdate(g_freeHidPaths[0], fileField);
        return UpgradeChoice::StartedUsb;
    }
    return UpgradeChoice::PopupDevices;
}

StartResult UpgradeSequence::OnMenuPick(unsigned command, const std::string& fileField)
{
    if (command == kCmdUpgradeNetwork)
        return StartNetworkUpdate(fileField);
    std::size_t index = 0;
    if (command == kCmdUpgradeUsb)
        index = 0;
    else if (command >= kCmdUpgradeDeviceFirst && command <= kCmdUpgradeDeviceLast)
        index = command - kCmdUpgradeDeviceFirst;
    else
        return StartResult::Refused;
    // The command range may be wider than the list, and the list may be empty, so the position is
    // checked before it is used.
    if (index >= g_freeHidPaths.size())
        return StartResult::Refused;
    return StartUsbUpdate(g_freeHidPaths[index], fileField);
}

StartResult UpgradeSequence::StartUsbUpdate(const std::string& path, const std::string& fileField)
{
    return start(true, path, fileField);
}

StartResult UpgradeSequence::StartNetworkUpdate(const std::string& fileField)
{
    return start(false, std::string(), fileField);
}

StartResult UpgradeSequence::start(bool usb, const std::string& path, const std::string& fileField)
{
    // The lock is held for the whole start, and the Begin functions called below lock m_linkMutex
    // again on this thread, so it has to be a recursive mutex.
    std::lock_guard guard(m_linkMutex);
    if (!CanStartUpdate())
        return StartResult::Refused;
    g_firmwareAborting = 0;
    g_upgradeAwaitingReply = 0;
    g_firmwareName = fileField;
    // The file is read before the link is touched here, so a refused file ends the start with
    // neither a disconnect nor a change of connection kind.
    if (LoadFirmwareFile() == 0)
        return StartResult::FileError;
    DisconnectForUpgrade();
    // Must follow the disconnect, which works on the old kind and leaves 0 behind. The poll later
    // reads this value to know which link to reopen.
    g_connectionKind = usb ? kConnectionUsb : kConnectionTcp;
    g_connectionUnchanged = 0;
    // No status has the value -1, so the first status of this update is posted even when it equals
    // the last one of the update before.
    m_lastStatus.store(-1);
    const int opened = usb ? BeginUsbFirmwareUpdate(path) : BeginNetworkFirmwareUpdate();
    if (opened != 0) {
        setProgressRange(g_firmwarePacketCount.load());
        return StartResult::Running;
    }
    // A link that does not open yet is no failure: the poll keeps trying. This flag refuses a
    // second start until OnUpdateResult() or Quit() clears it.
    g_upgradeAwaitingReply = 1;
    m_poll.StartTimer(m_timings.pollPeriod);
    return StartResult::Polling;
}

void UpgradeSequence::OnUpdateResult(int result)
{
    if (result != 0) {
        // start() sets the range only when the link opened at once, so after a successful reopen
        // it has to be done here.
        setProgressRange(g_firmwarePacketCount.load());
        m_poll.StopTimer();
    } else {
        postStatus(UpgradeStatus::Failed);
    }
    g_upgradeAwaitingReply = 0;
}

bool UpgradeSequence::NeedsQuitConfirmation() const
{
    return g_firmwareMode.load() != 0;
}

void UpgradeSequence::Quit()
{
    // The polling ends first, so no reopen can bring the link up behind the abort.
    if (g_upgradeAwaitingReply.load() != 0)
        m_poll.StopTimer();
    m_poll.Quit();
    if (g_firmwareMode.load() != 0) {
        // While this flag is set, status lines and bar positions are held back, and a report that
        // arrives ends the USB read, so the dialog sees no progress from a worker that is being
        // stopped.
        g_firmwareAborting = 1;
        AbortFirmwareUpdate();
        g_firmwareAborting = 0;
    }
    g_upgradeAwaitingReply = 0;
}

void UpgradeSequence::OnUpdateFailed()
{
    postStatus(UpgradeStatus::Failed);
}

// ---- the view's firmware operations ----------------------------------------------

int UpgradeSequence::LoadFirmwareFile()
{
    FirmwareImage image;
    const FirmwareFileError error = ReadFirmwareFile(g_firmwareName, image);
    if (error != FirmwareFileError::None) {
        plat::trace("firmware file \"%s\" refused: %s", g_firmwareName.c_str(), FirmwareFileErrorText(error));
        // Only a file that cannot be opened loses its name; one that opens but is refused for its
        // content keeps it.
        if (error == FirmwareFileError::CannotOpen)
            g_firmwareName.clear();
        plat::requestNotice(
            chinese() ? kFileErrorCn : kFileErrorEn, plat::MB_OK, chinese() ? kCodePromptCn : kCodePromptEn);
        return 0;
    }
    // The counts are taken before the image is moved into m_packets below, after which it must not
    // be read.
    g_firmwarePacketCount = image.packetCount;
    m_hiddenProgressUpper.store(image.progressUpper);
    g_firmwareUpdateDone = 0;
    {
        // The worker draws packets from m_packets under this lock, so the image is replaced under
        // it too.
        std::lock_guard lock(g_sendLock);
        m_packets.Reset(std::move(image));
        m_command.m_firmwareProgressActive = 0;
    }
    m_progressPos.store(0);
    return 1;
}

void UpgradeSequence::DisconnectForUpgrade()
{
    if (m_link.state().m_connected.load() == 0)
        return;
    // The worker stops before the transport is closed, so no transaction is still using the link
    // when it goes away.
    m_link.StopIoThread(1);
    m_host.DisconnectByKind();
}

int UpgradeSequence::BeginUsbFirmwareUpdate(const std::string& path)
{
    std::lock_guard guard(m_linkMutex);
    if (!m_host.IsDeviceFree(path))
        return 0;
    g_currentHidPath = path;
    if (!m_host.OpenUsbDevice())
        return 0;
    // UsbFirmwareWrite() asks for a firmware packet only when the queue is empty, so a leftover
    // command would go out first. The queue and the mode are both settled before the worker
    // starts.
    m_command.RemoveAllCommands();
    g_firmwareMode = 1;
    m_link.StartIoThread();
    return 1;
}

int UpgradeSequence::BeginNetworkFirmwareUpdate()
{
    std::lock_guard guard(m_linkMutex);
    // The order matters: netReachable() is false for a null m_net and so keeps Connect() from
    // being called on it.
    if (!netReachable() || m_net->Connect() != 1)
        return 0;
    m_command.RemoveAllCommands();
    g_firmwareMode = 1;
    g_netOpen = 1;
    m_link.StartIoThread();
    return 1;
}

// One attempt of the poll to bring the link up; returns 1 once the worker runs. With a nonzero
// retrying a failure leaves the firmware mode alone and at most updates the status line. With 0 it
// is the last attempt: a failure clears the mode and, for USB and TCP, is made known to the user
// or the view.
int UpgradeSequence::ReopenLinkForFirmware(int retrying)
{
    std::lock_guard guard(m_linkMutex);
    switch (g_connectionKind.load()) {
    case kConnectionUsb:
        if (m_host.FindAndOpenUsbDevice()) {
            m_command.RemoveAllCommands();
            g_firmwareMode = 1;
            m_link.StartIoThread();
            return 1;
        }
        if (retrying != 0) {
            postStatus(UpgradeStatus::ConnectedUsb);
            m_host.UnmarkDeviceInUse();
            return 0;
        }
        g_firmwareMode = 0;
        plat::requestNotice(
            chinese() ? g_usbConnectFailText : g_connectFailTextEn, plat::MB_OK, plat::kCodePromptTimed);
        m_command.RemoveAllCommands();
        plat::requestNotice(chinese() ? kUpdateFailedBoxCn : kUpdateFailedBoxEn, plat::MB_OK, plat::kCodeWarningTimed);
        return 0;
    case kConnectionTcp:
        if (netReachable() && m_net->Connect() == 1) {
            m_command.RemoveAllCommands();
            g_firmwareMode = 1;
            g_netOpen = 1;
            m_link.StartIoThread();
            return 1;
        }
        if (retrying != 0) {
            postStatus(UpgradeStatus::ConnectedNet);
            return 0;
        }
        g_firmwareMode = 0;
        m_command.RemoveAllCommands();
        postStatus(UpgradeStatus::Failed);
        if (m_view != nullptr)
            m_view->post(WM_FIRMWARE_FAILED, 0, 0);
        return 0;
    case kConnectionCom:
        // The serial port is tried only on the last attempt, so the earlier ones return without
        // doing anything.
        if (retrying != 0)
            return 0;
        if (!m_host.OpenComPort()) {
            g_firmwareMode = 0;
            m_command.RemoveAllCommands();
            return 0;
        }
        g_firmwareMode = 1;
        m_link.StartIoThread();
        return 1;
    default:
        return 0;
    }
}

void UpgradeSequence::AbortFirmwareUpdate()
{
    std::lock_guard guard(m_linkMutex);
    // A link that is already down skips the stop, but the mode is still cleared and the notice
    // requested. Where a worker exists it stops first, so the mode does not change under a running
    // transaction.
    if (m_link.state().m_connected.load() != 0) {
        m_link.StopIoThread(1);
        m_host.DisconnectByKind();
    }
    g_firmwareMode = 0;
    plat::requestNotice(chinese() ? kUpdateFailedBoxCn : kUpdateFailedBoxEn, plat::MB_OK, plat::kCodeWarningTimed);
}

// ---- the progress step ----------------------------------------------------------

void UpgradeSequence::FirmwareProgressStep(CSendData& head, std::uint8_t replyType)
{
    // Only an accepted packet moves the update on. A rejection is the device saying
    // no: the transactions send the packet again or end the update as failed, and a
    // rejected end packet must never read "Update successfully".
    if (replyType != fr::kReplyAck)
        return;
    // A reference, so the assignments below change the flag in m_command itself. It is 0 until the
    // first data packet of a part is accepted.
    int& flag = m_command.m_firmwareProgressActive;
    const int pos = m_progressPos.load();
    const int upper = m_progressUpper.load();
    // The bar moves one step for an accepted packet unless a case below chooses another position.
    int b = pos + 1;
    bool finished = false;
    switch (head.GetCommand()) {
    case kFwApply:
        flag = 0;
        postStatus(UpgradeStatus::Begins);
        break;
    case kFwMcuStart:
        flag = 0;
        break;
    case kFwMcuData:
        // Only the first accepted data packet after a start posts the status; the flag lets the
        // following ones pass straight to the bar.
        if (flag == 0) {
            postStatus(UpgradeStatus::Programming);
            if (b == upper)
                b = pos; // the bar stops one short of full until the end is accepted
            flag = 1;
        }
        break;
    case kFwEnd:
        postStatus(UpgradeStatus::Done);
        // Jumps to the end whatever the count of packets so far was.
        b = upper;
        flag = 0;
        g_firmwareUpdateDone = 1;
        finished = true;
        break;
    case kFwDspRequestInfo:
        postStatus(UpgradeStatus::Programming);
        flag = 1;
        break;
    case kFwDspData:
        postStatus(UpgradeStatus::Programming);
        // Full is left for the end of the update: with an upper end of 100 and the bar at 99, b
        // would be 100 and goes back to 99.
        if (b == upper)
            b = pos;
        flag = 1;
        break;
    case kFwDspEndInfo:
        // This answer ends the update only if no MCU image follows. Otherwise the flag falls back
        // to 0, the first kFwMcuData packet posts its status again, and kFwEnd finishes the
        // update.
        if (!m_packets.McuImagePresent()) {
            postStatus(UpgradeStatus::Done);
            b = upper;
            finished = true;
        }
        flag = 0;
        break;
    default:
        break;
    }
    if (g_firmwareAborting.load() == 0) {
        m_progressPos.store(b);
        if (m_dialog != nullptr)
            m_dialog->post(WM_UPGRADE_PROGRESS_POS, static_cast<plat::WParam>(std::max(b, 0)), 0);
    }
    if (finished && m_view != nullptr)
        m_view->post(WM_FIRMWARE_DONE, 0, kFirmwareDoneMark);
}

// ---- USB transactions ---------------------------------------------------------------

void UpgradeSequence::UsbFirmwareTransaction()
{
    markTransactionStart();
    if (UsbFirmwareWrite() != 0)
        UsbFirmwareRead();
}

// Returns 1 when an answer is to be awaited and 0 when there is none to wait for, as after a
// probe, an idle pass or a failure. The reports are copied out under g_sendLock and sent after its
// release, so slow device writes do not hold up other users of the queue.
int UpgradeSequence::UsbFirmwareWrite()
{
    if (!m_host.IsUsbHandleValid())
        return 0;
    if (g_usbOpen.load() == 0)
        return 0;

    unsigned code = 0;
    bool tooMany = false;
    std::vector<std::array<std::uint8_t, fr::kHidReportBytes>> reports;
    {
        std::lock_guard lock(g_sendLock);
        // A new packet is drawn only when the queue is empty, so an unanswered one stays at the
        // head and is taken up again.
        if (m_command.GetCommandCount() == 0)
            m_packets.NextFirmwarePacket(m_command);
        CSendData* head = m_command.GetCurCommand();
        if (head == nullptr) {
            // Nothing left to send (the end was answered or the image is spent).
        } else {
            code = head->GetCommand();
            // The read step takes the code from here instead of from the queue, whose head may be
            // gone by then.
            m_firmwareCommand.store(code);
            g_firmwareCommand = static_cast<int>(code);
            // Passes are counted, including those that only go on waiting. The first pass is
            // attempt 1, so a limit of n allows n passes and the next one gives up.
            const int attempt = head->GetRetryCount() + 1;
            head->SetRetryCount(attempt);
            const int limit = code == kFwDspRequestInfo ? kFwUsbMaxAttemptsRequestInfo : kFwUsbMaxAttempts;
            if (attempt > limit) {
                tooMany = true;
            } else if (code != kFwProbe) {
                if (head->GetCursor() == 0)
                    head->SetResend(0); // a fresh send: a rejection from now on is news
                // NextChunk() hands out the packet one report at a time and advances its cursor. A
                // packet whose cursor already stands at the end yields no report and is not sent
                // twice.
                std::array<std::uint8_t, fr::kHidReportBytes> report {};
                while (head->NextChunk(report) == 1)
                    reports.push_back(report);
                if (reports.empty())
                    return 1; // already sent, its answer is still awaited
            }
        }
        if (head == nullptr)
            code = 0;
    }
    if (code == 0) {
        // Without this pause the worker would spin through empty transactions.
        pause(m_timings.idlePause);
        return 0;
    }
    if (tooMany) {
        plat::trace("firmware packet 0x%02X: too many attempts", code);
        postLinkLost();
        return 0;
    }
    // The probe expects no answer: the same entry report is repeated until the usbProbe time has
    // passed. Then the probe leaves the queue, and the next transaction draws the packet after it.
    // The other exits leave it at the head.
    if (code == kFwProbe) {
        std::array<std::uint8_t, fr::kHidReportBytes> report {};
        FillFirmwareEntryReport(report);
        for (;;) {
            m_host.OnSendHook(report);
            m_link.WriteUsbReport(report);
            if (!pause(m_timings.probePause))
                return 0;
            postStatus(UpgradeStatus::ConnectedUsb);
            if (sinceTransactionStart() > m_timings.usbProbe) {
                removeHeadIf(kFwProbe);
                return 0;
            }
            if (g_usbOpen.load() == 0)
                return 0;
        }
    }
    for (const auto& report : reports) {
        // Checked before each report, so a stop or a closed device does not have to wait for the
        // rest of the packet.
        if (g_usbOpen.load() == 0 || stopRequested())
            return 0;
        m_host.OnSendHook(report);
        m_link.WriteUsbReport(report);
    }
    return g_usbOpen.load() != 0 ? 1 : 0;
}

// Waits for the answer to the packet last written. The wait is cut into slices of replyUnit so
// that a stop or a closed device is noticed between them: kFwMcuStart has 8 slices,
// kFwDspRequestInfo 40. Reports that do not answer the packet are skipped while the budget lasts,
// and an accepted kFwApply leads on to the restart at the end.
int UpgradeSequence::UsbFirmwareRead()
{
    const unsigned code = m_firmwareCommand.load();
    const int steps = std::max(UsbReplyBudgetSeconds(code), 1);
    const auto budget = m_timings.replyUnit * steps;
    if (code == kFwDspRequestInfo)
        postStatus(UpgradeStatus::Erasing);
    bool restart = false;
    for (;;) {
        if (g_usbOpen.load() == 0)
            return 0;
        // Cleared before each wait, so the tests below see nothing of the previous report, even if
        // the new one is shorter.
        std::fill(std::begin(g_hidInReport), std::end(g_hidInReport), 0);
        ReadResult r { ReadStatus::Timeout, 0 };
        for (int step = 0; step < steps; ++step) {
            r = m_link.ReadUsbReport(g_hidInReport, m_timings.replyUnit);
            if (r.status != ReadStatus::Timeout || stopRequested())
                break;
            if (g_usbOpen.load() == 0)
                return 1;
        }
        if (stopRequested())
            return 0;
        if (r.status == ReadStatus::Data) {
            const bool allZero = std::all_of(
                std::begin(g_hidInReport), std::end(g_hidInReport), [](std::uint8_t b) { return b == 0; });
            // An empty report only slows the loop down. Its command byte is 0 and matches no
            // packet on the wire, so it does not reach the parser.
            if (allZero)
                pause(m_timings.zeroReportPause);
            if (g_firmwareAborting.load() != 0)
                return 1;
            int answered = 0;
            // Byte 9 of the report is the reply's system item: only answers about the
            // packet on the wire go to the parser.
            if (g_hidInReport[fr::kOffChannel + 1] == code)
                answered = m_command.OnHidData(g_hidInReport, static_cast<int>(r.count));
            if (answered == 1) {
                // For other packets the transaction is complete; only kFwApply makes the device
                // restart, which is handled after the loop.
                if (code != kFwApply)
                    return 1;
                restart = true;
                break;
            }
            if (headRejected()) {
                if (code == kFwDspRequestInfo)
                    return 0; // the next transaction sends it again
                plat::trace("firmware packet 0x%02X rejected", code);
                postLinkLost();
                return 0;
            }
            // Each slice loop starts afresh after a report, so a device that keeps sending
            // unrelated reports could hold the wait open for good. The time since the transaction
            // began puts an end to it.
            if (sinceTransactionStart() > budget) {
                pause(m_timings.zeroReportPause);
                if (g_usbOpen.load() != 0) {
                    postLinkLost();
                }
                return 0;
            }
            continue;
        }
        if (r.status == ReadStatus::Timeout) {
            if (g_usbOpen.load() == 0)
                return 0;
            // Silence for the whole budget: the update has failed. (The old code went
            // on to the restart after an unanswered HEXApply; the failure is reported
            // already, so there is nothing left to restart.)
            g_usbOpen = 0;
            postLinkLost();
            return 1;
        }
        // The wait failed or the device went away while an answer was due.
        if (g_usbOpen.load() != 0) {
            postLinkLost();
        }
        return 0;
    }
    if (restart) {
        // The device restarts into its loader after HEXApply and comes back as a new
        // HID device.
        if (!pause(m_timings.afterApply))
            return 1;
        // The mark of the old path goes first, because the reopening looks for a device that is
        // free.
        m_host.UnmarkDeviceInUse();
        if (m_host.ReopenUsbDevice()) {
            g_usbOpen = 1;
        } else {
            postLinkLost();
        }
    }
    return 1;
}

// ---- TCP transactions -----------------------------------------------------------------

void UpgradeSequence::NetFirmwareTransaction()
{
    markTransactionStart();
    // An unreachable network is not a failure at this point: the worker pauses, and the next
    // transaction looks again.
    if (!netReachable()) {
        pause(m_timings.netIdlePause);
        return;
    }
    if (NetFirmwareWrite() != 0)
        NetFirmwareRead();
}

// Follows the same plan as UsbFirmwareWrite(), but a broken connection is repaired here by
// connecting again, and the limit of attempts is the same for all packets.
int UpgradeSequence::NetFirmwareWrite()
{
    if (!netReachable())
        return 0;
    unsigned code = 0;
    bool tooMany = false;
    std::vector<std::array<std::uint8_t, fr::kHidReportBytes>> reports;
    {
        std::lock_guard lock(g_sendLock);
        if (m_command.GetCommandCount() == 0)
            m_packets.NextFirmwarePacket(m_command);
        CSendData* head = m_command.GetCurCommand();
        if (head != nullptr) {
            code = head->GetCommand();
            m_firmwareCommand.store(code);
            g_firmwareCommand = static_cast<int>(code);
            const int attempt = head->GetRetryCount() + 1;
            head->SetRetryCount(attempt);
            if (attempt > kFwNetMaxAttempts) {
                tooMany = true;
            } else {
                // Unlike on USB, the cursor goes back to the start on each attempt, so a packet
                // without an answer is sent again in full.
                head->ResetCursor();
                head->SetResend(0);
                if (code != kFwProbe) {
                    // The device's network module takes the firmware in the same
                    // 65-byte reports as the USB link.
                    std::array<std::uint8_t, fr::kHidReportBytes> report {};
                    while (head->NextChunk(report) == 1)
                        reports.push_back(report);
                }
            }
        }
    }
    if (code == 0) {
        pause(m_timings.idlePause);
        return 0;
    }
    if (tooMany) {
        plat::trace("firmware packet 0x%02X: too many attempts", code);
        postLinkLost();
        return 0;
    }
    if (code == kFwProbe) {
        std::array<std::uint8_t, fr::kHidReportBytes> report {};
        FillFirmwareEntryReport(report);
        for (;;) {
            // A failed send drops the connection and makes a new one after a pause. Whether that
            // worked shows at the next send, and the netProbe time bounds the whole loop.
            if (m_net->Send(report.data(), static_cast<int>(report.size())) == 0) {
                m_net->Close();
                if (!pause(m_timings.netRetryPause))
                    return 0;
                m_net->Connect();
            }
            m_host.OnSendHook(report);
            postStatus(UpgradeStatus::ConnectedNet);
            if (sinceTransactionStart() > m_timings.netProbe) {
                // With the probe gone, the queue is empty and the next transaction draws the first
                // real packet.
                removeHeadIf(kFwProbe);
                return 0;
            }
            if (!netReachable())
                return 0;
            // A short breath between the reports, as on USB: the pattern needs no flood.
            if (!pause(m_timings.probePause))
                return 0;
        }
    }
    // Counts the reconnections for this packet and is not reset by a good send, so a link that
    // keeps breaking halfway cannot restart the packet without end.
    int restarts = 0;
    for (std::size_t i = 0; i < reports.size();) {
        if (stopRequested())
            return 0;
        if (m_net->Send(reports[i].data(), static_cast<int>(reports[i].size())) == 0) {
            m_net->Close();
            if (!pause(m_timings.netChunkRetryPause))
                return 0;
            if (!netReachable() || ++restarts > kFwNetMaxAttempts) {
                postLinkLost();
                return 0;
            }
            m_net->Connect();
            i = 0; // the packet goes out whole on the new connection
            continue;
        }
        m_host.OnSendHook(reports[i]);
        if (!netReachable())
            return 0;
        ++i;
    }
    return 1;
}

int UpgradeSequence::NetFirmwareRead()
{
    // The end packet is awaited like every other packet: the update has succeeded
    // only when the device accepted it.
    const unsigned code = m_firmwareCommand.load();
    // The destructor puts the usual receive time-out back on whichever return is taken, so a long
    // wait such as the 50000 ms of kFwDspRequestInfo does not stay on the socket.
    struct RestoreTimeout {
        CNet_Socket* net;
        ~RestoreTimeout() { net->SetReceiveTimeout(static_cast<int>(kNetReceiveTimeout.count())); }
    } restore { m_net };
    bool reconnected = false;
    for (;;) {
        const int ms = NetReceiveTimeoutMs(code);
        if (ms > 0) {
            // Multiplying before dividing keeps short units exact: a unit of 10 ms turns 2000 into
            // 20 ms, and a unit of 1000 ms leaves it at 2000. The lower bound of 1 avoids 0, which
            // means no limit for a socket's receive time-out.
            const auto scaled = m_timings.replyUnit * ms / 1000;
            m_net->SetReceiveTimeout(static_cast<int>(std::max<std::chrono::milliseconds::rep>(scaled.count(), 1)));
        }
        if (code == kFwDspRequestInfo)
            postStatus(UpgradeStatus::Erasing);
        if (!netReachable() || stopRequested())
            return 0;
        int count = 0;
        const int rc = m_net->ReceiveShort(count, g_netReceiveBuffer);
        if (stopRequested())
            return 0;
        // The answer is lost with the old connection, but the packet is still at the head of the
        // queue, so the next transaction sends it again on the new one.
        if (rc == kNetConnReset) {
            if (!pause(m_timings.netRetryPause))
                return 0;
            if (netReachable()) {
                m_net->Close();
                m_net->Connect();
            } else {
                postLinkLost();
            }
            return 1;
        }
        if (rc == kNetTimedOut) {
            if (!netReachable()) {
                postLinkLost();
                return 1;
            }
            // Starting a new connection keeps a late answer to this send from being taken for the
            // answer to the next. With no bytes received the function then returns, and the packet
            // is sent again.
            m_net->Close();
            m_net->Connect();
            reconnected = true;
        }
        if (count <= 0)
            return 0;
        // A result of 1 means the packet was answered. Otherwise, unless it was rejected, the loop
        // waits for more bytes.
        if (m_command.OnNetData(g_netReceiveBuffer, count) == 1)
            return 1;
        if (headRejected()) {
            // As on USB: IAP_DSP_REQUEST_INFO goes out again, any other rejection
            // ends the update as failed.
            if (code == kFwDspRequestInfo)
                return 0;
            plat::trace("firmware packet 0x%02X rejected", code);
            postLinkLost();
            return 0;
        }
        // Nothing was sent on the new connection yet, so waiting on it for an answer would be in
        // vain.
        if (reconnected)
            return 1;
    }
}

} // namespace dsplink
