#pragma once
// The firmware upgrade without its window: loading the image file, closing the
// normal link, opening the device in firmware mode over USB or TCP, the firmware
// transactions the I/O worker runs while the link is in firmware mode, the
// progress step the reply parser runs for their answers, the reopen polling and
// the abort.
//
// The upgrade dialog is a thin window on top: it owns one UpgradeSequence while it
// is open, calls OnUpdate / OnMenuPick / OnUpdateResult / Quit from its handlers
// and shows what arrives at its message target (WM_UPGRADE_STATUS, the progress
// messages, WM_UPGRADE_REOPEN_RESULT; UpgradeMessages.h). The main view gets
// WM_USER+151 (57) when the device accepted the end packet and WM_USER+154 when the
// update failed, as from every transaction.
//
// Threads: the dialog-side members on the user-interface thread; the transactions
// and the progress step on the I/O worker; ReopenLinkForFirmware on the poll thread.
// None of them touches a window. Starting, reopening and aborting are serialised, so
// a reopen on the poll thread never races an abort on the user-interface thread.
//
// Success is only ever declared on an accepted end packet, over USB and TCP alike.

#include "link/CKTVCommand.h"
#include "link/CUpData_Thread.h"
#include "link/FirmwarePacketizer.h"
#include "link/UpgradeHost.h"
#include "link/UpgradeMessages.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace dsplink {

class CNet_Socket;
class DeviceLink;

// Menu commands of the transport choice: "USB" / "Network" of menu 114, and one
// item per device.
constexpr unsigned kCmdUpgradeUsb = 732;
constexpr unsigned kCmdUpgradeNetwork = 733;
constexpr unsigned kCmdUpgradeDeviceFirst = 6600;
constexpr unsigned kCmdUpgradeDeviceLast = 6700;

// Attempts of one firmware packet before the update fails: IAP_DSP_REQUEST_INFO
// may be rejected while the device erases, so it goes out up to four times.
constexpr int kFwUsbMaxAttempts = 2;
constexpr int kFwUsbMaxAttemptsRequestInfo = 4;
constexpr int kFwNetMaxAttempts = 2;

struct UpgradeTimings {
    // One second of the reply budgets (USB waits and TCP receive time-outs per code).
    std::chrono::milliseconds replyUnit { 1000 };
    std::chrono::milliseconds usbProbe { 1000 }; // how long the entry pattern is sent
    std::chrono::milliseconds netProbe { 4000 };
    std::chrono::milliseconds probePause { 5 };
    std::chrono::milliseconds afterApply { 5000 }; // the device restarts after HEXApply
    std::chrono::milliseconds netRetryPause { 2000 }; // failed probe send, connection reset
    std::chrono::milliseconds netChunkRetryPause { 1000 };
    std::chrono::milliseconds idlePause { 50 };
    std::chrono::milliseconds netIdlePause { 100 };
    std::chrono::milliseconds zeroReportPause { 10 };
    std::chrono::milliseconds pollPeriod { 500 };
};

// How the Update button goes on once it knows the free devices (F) and whether the
// network device is reachable (R).
enum class UpgradeChoice {
    Refused, // an update runs or the poll thread is trying: nothing happens
    PopupUsbAndNetwork, // F = 1, R: menu 114 ("USB" 732, the device address 733)
    PopupDevicesAndNetwork, // F > 1, R: one item per device (6600 + i), then 733
    PopupDevices, // F > 1, no R: one item per device
    StartedUsb, // F = 1, no R: started on the one device
    StartedNetwork, // F = 0, R: started over the network
    NoConnection, // F = 0, no R: "No connection can be opened" was shown
};

enum class StartResult {
    Refused, // an update runs or the poll thread is trying
    FileError, // the file was refused (and reported); nothing was sent
    Running, // the worker runs the firmware transactions
    Polling, // the device could not be opened; the poll thread retries
};

// Per-code reply budgets in seconds (USB) and receive time-outs in ms (TCP); 0 for a
// code that has none of its own.
int UsbReplyBudgetSeconds(unsigned code);
int NetReceiveTimeoutMs(unsigned code);

class UpgradeSequence {
public:
    UpgradeSequence(CKTVCommand& command, DeviceLink& link, CNet_Socket* net, UpgradeHost& host,
        plat::MessageTarget* dialog, plat::MessageTarget* view, UpgradeTimings timings = {},
        const plat::Clock& clock = plat::Clock::steady());
    // Aborts an update that still runs, ends the poll thread and unhooks the worker.
    ~UpgradeSequence();
    UpgradeSequence(const UpgradeSequence&) = delete;
    UpgradeSequence& operator=(const UpgradeSequence&) = delete;

    // ---- dialog (user-interface thread) ----
    bool CanStartUpdate() const;
    // The Update button with the file field's text.
    UpgradeChoice OnUpdate(const std::string& fileField);
    // A pick from the transport popup (732, 733, 6600 + i).
    StartResult OnMenuPick(unsigned command, const std::string& fileField);
    StartResult StartUsbUpdate(const std::string& path, const std::string& fileField);
    StartResult StartNetworkUpdate(const std::string& fileField);
    // WM_USER+200 from the poll thread.
    void OnUpdateResult(int result);
    // Quit must ask "Update is not completed..." first.
    bool NeedsQuitConfirmation() const;
    // Quit (confirmed when it had to be): ends the polling and aborts a running update.
    void Quit();
    // The view's link-lost handling in firmware mode: the status line shows the failure.
    void OnUpdateFailed();

    // ---- the view's firmware operations ----
    // Reads g_firmwareName; 1 when loaded. A refused file is reported and nothing
    // of the earlier image is lost until a new one was read whole.
    int LoadFirmwareFile();
    void DisconnectForUpgrade();
    int BeginUsbFirmwareUpdate(const std::string& path);
    int BeginNetworkFirmwareUpdate();
    int ReopenLinkForFirmware(int retrying); // poll thread
    void AbortFirmwareUpdate();

    // ---- worker ----
    void UsbFirmwareTransaction();
    int UsbFirmwareWrite();
    int UsbFirmwareRead();
    void NetFirmwareTransaction();
    int NetFirmwareWrite();
    int NetFirmwareRead();
    // Runs under g_sendLock for every reply that answers the head firmware packet.
    void FirmwareProgressStep(CSendData& head, std::uint8_t replyType);

    // ---- observers ----
    int ProgressPos() const { return m_progressPos.load(); }
    int ProgressUpper() const { return m_progressUpper.load(); }
    // Range of the view's hidden progress bar for the loaded file (N).
    int HiddenProgressUpper() const { return m_hiddenProgressUpper.load(); }
    unsigned FirmwareCommand() const { return m_firmwareCommand.load(); }
    CUpData_Thread& PollThread() { return m_poll; }
    // The packet state (hold g_sendLock while reading it).
    const FirmwarePacketizer& Packets() const { return m_packets; }

private:
    void postStatus(UpgradeStatus status);
    void setProgressRange(int upper);
    void markTransactionStart();
    std::chrono::milliseconds sinceTransactionStart() const;
    std::chrono::milliseconds replyBudget(unsigned code) const;
    bool pause(std::chrono::milliseconds d) const;
    bool stopRequested() const;
    void suspendWorker();
    void postLinkLost();
    // Takes the head's answer: rejected since its last fresh send?
    bool headRejected();
    bool netReachable() const;
    void removeHeadIf(unsigned code);
    StartResult start(bool usb, const std::string& path, const std::string& fileField);

    CKTVCommand& m_command;
    DeviceLink& m_link;
    CNet_Socket* m_net;
    UpgradeHost& m_host;
    plat::MessageTarget* m_dialog;
    plat::MessageTarget* m_view;
    UpgradeTimings m_timings;
    const plat::Clock& m_clock;

    FirmwarePacketizer m_packets; // under g_sendLock
    std::atomic<unsigned> m_firmwareCommand { 0 }; // the view's m_firmwareCommand
    std::atomic<int> m_progressPos { 0 };
    std::atomic<int> m_progressUpper { 0 };
    std::atomic<int> m_hiddenProgressUpper { 0 };
    std::atomic<int> m_lastStatus { -1 };
    std::atomic<std::int64_t> m_transactionStartNs { 0 };
    std::recursive_mutex m_linkMutex; // start, reopen and abort
    CUpData_Thread m_poll;
};

} // namespace dsplink
