#pragma once
// The I/O worker: one thread that, while a link is open, runs one transaction after
// another - write the head packet of the command queue (or, with an empty queue,
// queue the next pending change or a status request), then read until the answer
// has been parsed or a time limit ran out - with a 5 ms pause between them.
//
// The worker waits on four manual-reset events (exit, suspend, firmware transfer,
// normal transfer; the lowest set one wins) up to 5 s at a time. It reports only by
// posting messages to the view; the one message the parser sends synchronously is
// released by StopIoThread (cancelSends), so a user-interface thread that stops the
// worker can never wait on a worker that waits on it. Every wait of the worker
// (report, receive, pause) gives way to the exit event, so a stop always ends soon
// (the 5 ms pause between transactions by running out).
//
// Threads: StartIoThread, StopIoThread, ResumeIoThread and the setters on the
// user-interface thread; everything else on the worker. Never call StopIoThread
// while holding g_sendLock.

#include "link/CKTVCommand.h"
#include "link/LinkState.h"
#include "link/Transport.h"
#include "model/PendingWrite.h"
#include "platform/Clock.h"
#include "platform/EventSet.h"
#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace dsplink {

class CNet_Socket;

constexpr unsigned WM_LINK_LOST = plat::WM_USER + 154;
// lParam of WM_LINK_LOST when a TCP link went silent.
constexpr plat::LParam kLinkLostNetSilence = 2;

// The worker's events, in priority order.
constexpr std::size_t kIoEventExit = 0;
constexpr std::size_t kIoEventSuspend = 1;
constexpr std::size_t kIoEventFirmware = 2;
constexpr std::size_t kIoEventTransfer = 3;
constexpr std::size_t kIoEventCount = 4;

constexpr std::chrono::milliseconds kIoEventWait{5000};
constexpr std::chrono::milliseconds kTransactionPause{5};
// The end of a pause with commands waiting that is waited awake (see PauseBetweenTransactions).
constexpr std::chrono::microseconds kPauseAwake{400};
constexpr std::chrono::milliseconds kLinkDownPause{50};
constexpr std::chrono::milliseconds kHidWriteWait{20};
constexpr std::chrono::milliseconds kHidReadWait{3500};
constexpr std::chrono::milliseconds kHidReadWaitLong{50000};
constexpr std::chrono::milliseconds kUsbFrameLimit{3000};
constexpr std::chrono::milliseconds kUsbFrameLimitLong{50000};
constexpr std::chrono::milliseconds kNetSilenceLimit{4000};
constexpr std::chrono::milliseconds kNetLongCommandLimit{50000};
constexpr std::chrono::milliseconds kNetReconnectPause{2000};
// A link that is still silent after this many reconnects in a row is lost.
constexpr int kNetSilentReconnectLimit = 1;
// A packet goes out at most twice over TCP; the third turn declares the link lost.
constexpr int kNetMaxSends = 2;
constexpr int kWorkerExitCode = 100;

class DeviceLink {
public:
    DeviceLink(CKTVCommand& command, plat::MessageTarget* view, const plat::Clock& clock = plat::Clock::steady());
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // ---- wiring (user-interface thread, while no worker runs) ----
    // The open HID device for the USB transactions (nullptr: none).
    void SetUsbTransport(Transport* usb) { m_usb.store(usb); }
    // Reopens the HID device after it went away (connection management's
    // OpenUsbDevice); without one the worker just tries the transport's open().
    void SetUsbReopen(std::function<bool()> reopen) { m_reopenUsb = std::move(reopen); }
    // The TCP client for the network transactions.
    void SetNetSocket(CNet_Socket* net);
    // The change polling (CKTV_Data::GetNextCommand). Called under g_sendLock.
    void SetChangeSource(std::function<void(PendingWrite&)> next) { m_nextChange = std::move(next); }
    // The firmware-mode transactions of the upgrade (one call = one transaction).
    void SetFirmwareTransactions(std::function<void(DeviceLink&)> usb, std::function<void(DeviceLink&)> net);

    // ---- the view's operations ----
    void CreateIoThread();
    void ResumeIoThread();
    void StartIoThread();
    void StopIoThread(int full);

    LinkState& state() { return m_state; }
    CKTVCommand& command() { return m_command; }
    plat::EventSet& events() { return m_events; }
    bool HasWorker() const { return m_thread.joinable(); }
    int IoRunning() const { return m_ioRunning.load(); }
    int IoResumed() const { return m_ioResumed.load(); }

    // ---- worker side (public for the firmware sequence and tests) ----
    void DeviceIoThreadProc();
    void UsbTransaction();
    int UsbWrite();
    int UsbRead();
    void NetTransaction();
    int NetWrite();
    int NetRead();

    // The worker is being stopped: waits give way.
    bool StopRequested() const { return m_events.isSet(kIoEventExit); }
    // The 5 ms between one transaction's answer (or its end, without one) and the next.
    void PauseBetweenTransactions();
    // A pause that ends early when the worker is being stopped; false then.
    bool Pause(std::chrono::milliseconds d) const { return !m_events.sleepUnless(kIoEventExit, d); }
    // Time since the current transaction began (g_transactionStart).
    std::chrono::milliseconds SinceTransactionStart() const;
    // Reads one HID report (up to `timeout`, giving way to a stop).
    ReadResult ReadUsbReport(std::span<std::uint8_t> report, std::chrono::milliseconds timeout);
    // Writes `report` to the HID device.
    bool WriteUsbReport(std::span<const std::uint8_t> report);
    // Closes the socket, waits 2 s and connects again (silently).
    void NetReconnect();

private:
    // Queues the next pending change (or the status request). Caller holds g_sendLock.
    void queueNextChange();
    void postLinkLost(plat::LParam l);
    // The parser answered the head with a rejection since it was last sent.
    bool headWasRejected();
    void workerMain();
    void markTransactionStart();

    CKTVCommand& m_command;
    plat::MessageTarget* m_view;
    const plat::Clock& m_clock;
    LinkState m_state;

    std::atomic<Transport*> m_usb{nullptr};
    std::function<bool()> m_reopenUsb;
    CNet_Socket* m_net = nullptr;
    std::function<void(PendingWrite&)> m_nextChange;
    std::function<void(DeviceLink&)> m_firmwareUsb;
    std::function<void(DeviceLink&)> m_firmwareNet;

    plat::EventSet m_events{kIoEventCount};
    std::thread m_thread;
    std::atomic<int> m_ioRunning{0};
    std::atomic<int> m_ioResumed{0};
    std::atomic<bool> m_stopFlag{false}; // mirrors the exit event for the socket's receive

    // Suspension: the worker waits here until resumed (or told to exit).
    std::mutex m_resumeMutex;
    std::condition_variable m_resumeCv;
    bool m_resumeRequested = false;
    // Silent reconnects since the device last answered (worker only): a device
    // that stays silent after one is lost, not reconnected forever.
    int m_netSilentReconnects = 0;
    // When the answer of the current transaction was complete (worker only): the 5 ms
    // pause runs from it, so parsing the answer is not added to every transaction.
    std::optional<std::chrono::steady_clock::time_point> m_answerAt;
};

} // namespace dsplink
