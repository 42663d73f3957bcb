#include "link/DeviceLink.h"

#include "link/CNet_Socket.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "platform/Trace.h"

#include <algorithm>
#include <sys/prctl.h>
#include <vector>

namespace dsplink {
namespace {

// Waits of the worker are cut into slices so a stop is seen quickly.
constexpr std::chrono::milliseconds kWaitSlice{50};
constexpr std::chrono::milliseconds kUsbLostPause{10};
constexpr std::chrono::milliseconds kNetFailedReceivePause{10};


} // namespace

DeviceLink::DeviceLink(CKTVCommand& command, plat::MessageTarget* view, const plat::Clock& clock)
    : m_command(command), m_view(view), m_clock(clock)
{
}

DeviceLink::~DeviceLink()
{
    if (m_thread.joinable())
        StopIoThread(0);
    if (g_ioThreadEvents == &m_events)
        g_ioThreadEvents = nullptr;
    if (m_net != nullptr)
        m_net->SetAbort(nullptr);
}

void DeviceLink::SetNetSocket(CNet_Socket* net)
{
    if (m_net != nullptr)
        m_net->SetAbort(nullptr);
    m_net = net;
    if (m_net != nullptr)
        m_net->SetAbort(&m_stopFlag);
}

void DeviceLink::SetFirmwareTransactions(std::function<void(DeviceLink&)> usb, std::function<void(DeviceLink&)> net)
{
    m_firmwareUsb = std::move(usb);
    m_firmwareNet = std::move(net);
}

// ---- start and stop ---------------------------------------------------------

void DeviceLink::CreateIoThread()
{
    for (std::size_t i = 0; i < kIoEventCount; ++i)
        m_events.reset(i);
    m_stopFlag.store(false);
    {
        std::lock_guard lock(m_resumeMutex);
        m_resumeRequested = false;
    }
    g_ioThreadEvents = &m_events;
    m_ioRunning.store(1);
    m_ioResumed.store(0);
    // Created "suspended": the thread waits for the first ResumeIoThread.
    m_thread = std::thread([this] { workerMain(); });
}

void DeviceLink::ResumeIoThread()
{
    if (m_ioResumed.load() != 0)
        return;
    {
        std::lock_guard lock(m_resumeMutex);
        m_resumeRequested = true;
    }
    m_resumeCv.notify_all();
}

void DeviceLink::StartIoThread()
{
    g_emptyReplySeen = 0;
    if (!m_thread.joinable()) {
        m_netSilentReconnects = 0;
        CreateIoThread();
        m_events.set(g_firmwareMode ? kIoEventFirmware : kIoEventTransfer);
        ResumeIoThread();
    }
    g_usbOpen = 1;
    m_state.m_connected.store(1);
}

void DeviceLink::StopIoThread(int full)
{
    if (m_thread.joinable()) {
        if (m_ioResumed.load() == 0)
            ResumeIoThread();
        m_stopFlag.store(true);
        // The worker may be inside the parser's synchronous message to this very
        // thread: release it on every turn until the worker has ended.
        while (m_ioRunning.load() != 0) {
            m_events.set(kIoEventExit);
            if (m_view != nullptr)
                m_view->cancelSends();
            m_resumeCv.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_thread.join();
    }
    if (full == 0)
        return;
    m_ioRunning.store(0);
    m_ioResumed.store(1);
    for (std::size_t i = 0; i < kIoEventCount; ++i)
        m_events.reset(i);
    for (std::size_t i = 0; i < kIoEventCount; ++i)
        DSP_ASSERT(!m_events.isSet(i));
    m_stopFlag.store(false);
    g_usbOpen = 0;
    m_state.m_connected.store(0);
    if (m_net != nullptr)
        m_net->StartWatch();
}

// ---- the worker loop --------------------------------------------------------

void DeviceLink::workerMain()
{
    // The 5 ms pause between transactions is the protocol's pacing: the kernel's
    // default timer slack (50 us) would add to every one of them.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    {
        std::unique_lock lock(m_resumeMutex);
        m_resumeCv.wait(lock, [this] { return m_resumeRequested || m_events.isSet(kIoEventExit); });
        m_resumeRequested = false;
    }
    DeviceIoThreadProc();
}

void DeviceLink::DeviceIoThreadProc()
{
    for (;;) {
        m_ioRunning.store(1);
        m_ioResumed.store(1);
        const int ev = m_events.waitAny(kIoEventWait);
        switch (ev) {
        case static_cast<int>(kIoEventExit):
            m_ioRunning.store(0);
            plat::trace("io worker ends (%d)\n", kWorkerExitCode);
            return;
        case static_cast<int>(kIoEventSuspend): {
            m_ioResumed.store(0);
            std::unique_lock lock(m_resumeMutex);
            m_resumeCv.wait(lock, [this] { return m_resumeRequested || m_events.isSet(kIoEventExit); });
            m_resumeRequested = false;
            break;
        }
        case static_cast<int>(kIoEventFirmware):
            if (g_firmwareUpdateDone) {
                m_events.reset(kIoEventFirmware);
            } else if (g_connectionKind == kConnectionUsb) {
                if (g_usbOpen && m_firmwareUsb)
                    m_firmwareUsb(*this);
                else
                    Pause(kLinkDownPause);
            } else if (g_connectionKind == kConnectionTcp) {
                if (g_netOpen && m_firmwareNet)
                    m_firmwareNet(*this);
                else
                    Pause(kLinkDownPause);
            } else {
                Pause(kLinkDownPause);
            }
            break;
        case static_cast<int>(kIoEventTransfer):
            if (g_firmwareAborting || g_emptyReplySeen) {
                // Idle until a new worker is started.
                m_events.reset(kIoEventTransfer);
                break;
            }
            m_answerAt.reset();
            if (g_connectionKind == kConnectionUsb) {
                UsbTransaction();
            } else if (g_connectionKind == kConnectionTcp) {
                if (g_netOpen)
                    NetTransaction();
                else
                    Pause(kLinkDownPause);
            }
            // A plain sleep: the pause between transactions runs ~170 times a
            // second, and waking from the events' condition variable costs a
            // second system call each time; a stop waits at most these 5 ms. It
            // runs from the moment the answer was in, when there was one.
            if (!StopRequested())
                PauseBetweenTransactions();
            break;
        default:
            break; // the 5 s wait ran out
        }
    }
}

void DeviceLink::PauseBetweenTransactions()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = (m_answerAt ? *m_answerAt : Clock::now()) + kTransactionPause;
    bool queued = false;
    {
        std::lock_guard lock(g_sendLock);
        queued = m_command.GetCurCommand() != nullptr;
    }
    if (!queued) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    // Commands are waiting (a preset being read, say): the timer may wake this thread
    // half a millisecond late on a busy machine, which a long read would pay on every
    // transaction, so the last stretch of the pause is waited awake. The idle poll
    // never spins.
    std::this_thread::sleep_until(deadline - kPauseAwake);
    while (Clock::now() < deadline && !StopRequested())
        std::this_thread::yield();
}

void DeviceLink::markTransactionStart()
{
    g_transactionStart.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(m_clock.now().time_since_epoch()).count());
}

std::chrono::milliseconds DeviceLink::SinceTransactionStart() const
{
    const auto now = m_clock.now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - std::chrono::nanoseconds(g_transactionStart.load()));
}

void DeviceLink::postLinkLost(plat::LParam l)
{
    if (m_view != nullptr)
        m_view->post(WM_LINK_LOST, 0, l);
}

void DeviceLink::queueNextChange()
{
    PendingWrite next = PendingWrite::status();
    if (m_nextChange)
        m_nextChange(next);
    if (next.kind == PendingKind::None)
        next = PendingWrite::status();
    m_command.AddCommand(BuildPacketFor(next));
}

bool DeviceLink::headWasRejected()
{
    std::lock_guard lock(g_sendLock);
    const CSendData* head = m_command.GetCurCommand();
    return head != nullptr && head->GetCommand() == 0 && head->GetResend() != 0;
}

// ---- USB ----------------------------------------------------------------------

ReadResult DeviceLink::ReadUsbReport(std::span<std::uint8_t> report, std::chrono::milliseconds timeout)
{
    Transport* usb = m_usb.load();
    if (usb == nullptr)
        return {ReadStatus::Closed, 0};
    // Real waiting time (the injectable clock only measures the transaction limits).
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (StopRequested())
            return {ReadStatus::Closed, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {ReadStatus::Timeout, 0};
        const ReadResult r = usb->read(report, std::min(left, kWaitSlice));
        if (r.status != ReadStatus::Timeout)
            return r;
    }
}

bool DeviceLink::WriteUsbReport(std::span<const std::uint8_t> report)
{
    Transport* usb = m_usb.load();
    return usb != nullptr && usb->write(report);
}

void DeviceLink::UsbTransaction()
{
    markTransactionStart();
    if (UsbWrite() == 1)
        UsbRead();
}

int DeviceLink::UsbWrite()
{
    Transport* usb = m_usb.load();
    if (usb == nullptr || !usb->isOpen()) {
        const bool reopened = m_reopenUsb ? m_reopenUsb() : (usb != nullptr && usb->open());
        if (reopened) {
            // The head goes out whole on the next transaction.
            m_command.RewindCurCommand();
        } else {
            postLinkLost(0);
        }
        return 0;
    }
    if (!g_usbOpen)
        return 0;

    std::vector<std::array<std::uint8_t, dsplink::kHidReportSize>> reports;
    {
        std::lock_guard lock(g_sendLock);
        CSendData* head = m_command.GetCurCommand();
        if (head == nullptr) {
            // Nothing waits: take the next change (or the status request) and send
            // it in this same transaction; a turn that only queued would cost a
            // whole pause without talking to the device.
            queueNextChange();
            head = m_command.GetCurCommand();
            if (head == nullptr)
                return 0;
        }
        // The pieces are cut under the lock (the cursor is queue state); the writes
        // happen after it, so the device's answer never waits for the lock.
        if (head->GetCursor() == 0)
            head->SetResend(0); // a fresh send: a rejection from now on is news
        while (head->NextChunk(std::span<std::uint8_t, dsplink::kHidReportSize>(g_hidOutReport)) == 1)
            {
            auto& r = reports.emplace_back();
            std::copy(std::begin(g_hidOutReport), std::end(g_hidOutReport), r.begin());
        }
    }
    for (const auto& report : reports) {
        if (!g_usbOpen || StopRequested())
            return 0;
        usb->write(report);
    }
    // Even a head whose frame was already handed out is answered by a read: its
    // answer may still be on its way.
    return 1;
}

int DeviceLink::UsbRead()
{
    bool longCommand = false;
    {
        std::lock_guard lock(g_sendLock);
        if (const CSendData* head = m_command.GetCurCommand())
            longCommand = head->IsLongCommand() != 0;
    }
    const auto waitLimit = longCommand ? kHidReadWaitLong : kHidReadWait;
    const auto frameLimit = longCommand ? kUsbFrameLimitLong : kUsbFrameLimit;
    for (;;) {
        if (!g_usbOpen)
            return 0;
        std::fill(std::begin(g_hidInReport), std::end(g_hidInReport), 0);
        const ReadResult r = ReadUsbReport(g_hidInReport, waitLimit);
        const auto got = std::chrono::steady_clock::now();
        if (StopRequested())
            return 0;
        switch (r.status) {
        case ReadStatus::Data:
            if (m_command.OnHidData(g_hidInReport, static_cast<int>(r.count)) == 1) {
                m_answerAt = got;
                return 1;
            }
            // A rejection rewound the head: no further answer will come for it, so
            // end here and let the next transaction send it again.
            if (headWasRejected())
                return 0;
            if (SinceTransactionStart() > frameLimit) {
                Pause(kUsbLostPause);
                if (g_usbOpen)
                    postLinkLost(0);
                return 0;
            }
            break;
        case ReadStatus::Timeout:
            if (g_usbOpen)
                postLinkLost(0);
            return 1;
        case ReadStatus::Closed:
        case ReadStatus::Error:
            // The device failed or went away: tell the view once and end the
            // transaction; the view stops the worker and closes the link.
            if (g_usbOpen)
                postLinkLost(0);
            return 0;
        }
    }
}

// ---- TCP ----------------------------------------------------------------------

void DeviceLink::NetTransaction()
{
    markTransactionStart();
    if (NetWrite() == 1)
        NetRead();
}

void DeviceLink::NetReconnect()
{
    if (m_net == nullptr)
        return;
    m_net->Close();
    if (!Pause(kNetReconnectPause))
        return;
    m_net->Connect();
}

int DeviceLink::NetWrite()
{
    if (m_net == nullptr)
        return 0;
    std::vector<std::uint8_t> frame;
    bool longCommand = false;
    {
        std::lock_guard lock(g_sendLock);
        CSendData* head = m_command.GetCurCommand();
        if (head == nullptr) {
            queueNextChange(); // and send it at once, as on USB
            head = m_command.GetCurCommand();
            if (head == nullptr)
                return 0;
        }
        if (head->GetCommand() != 0)
            return 0; // a firmware packet: the firmware transactions send it
        const int turn = head->GetRetryCount() + 1;
        head->SetRetryCount(turn);
        if (turn > kNetMaxSends) {
            if (turn == kNetMaxSends + 1) {
                g_netOpen = 0;
                postLinkLost(0);
            }
            return 0;
        }
        head->ResetCursor();
        head->SetResend(0);
        const auto bytes = head->GetFrame();
        frame.assign(bytes.begin(), bytes.end());
        longCommand = head->IsLongCommand() != 0;
    }
    if (m_net->Send(frame.data(), static_cast<int>(frame.size())) == 0) {
        // The connection is broken: a device found again on a new one may have
        // restarted, so the view connects and reads it as at start.
        g_netOpen = 0;
        postLinkLost(0);
        return 0;
    }
    if (longCommand) {
        // The device takes its time (load factory defaults); its real answer is
        // read and reported by the parser, never assumed.
        const auto end = std::chrono::steady_clock::now() + kNetLongCommandLimit;
        while (std::chrono::steady_clock::now() < end) {
            if (StopRequested())
                return 0;
            int count = 0;
            const int rc = m_net->Receive(count, g_netReceiveBuffer);
            if (count > 0 && m_command.OnNetData(g_netReceiveBuffer, count) == 1) {
                g_transferActive = 0;
                return 0;
            }
            if (rc != kNetTimedOut && count <= 0)
                Pause(kNetFailedReceivePause);
        }
        // No answer at all within the long limit: the device is gone.
        g_transferActive = 0;
        g_netOpen = 0;
        postLinkLost(0);
        return 0;
    }
    return 1;
}

int DeviceLink::NetRead()
{
    if (m_net == nullptr)
        return 0;
    for (;;) {
        if (StopRequested())
            return 0;
        int count = 0;
        const int rc = m_net->Receive(count, g_netReceiveBuffer);
        const auto got = std::chrono::steady_clock::now();
        if (StopRequested())
            return 0;
        if (rc == kNetConnReset) {
            // The device closed the connection (it went away or restarted): a lost
            // link, not a silence to reconnect through unseen.
            g_netOpen = 0;
            postLinkLost(0);
            return 0;
        }
        if (rc == kNetTimedOut) {
            if (m_net->CheckSubnet() && m_netSilentReconnects < kNetSilentReconnectLimit) {
                ++m_netSilentReconnects;
                NetReconnect();
                return 0;
            }
            g_netOpen = 0;
            postLinkLost(0);
            return 1;
        }
        if (count > 0) {
            if (m_command.OnNetData(g_netReceiveBuffer, count) == 1) {
                m_netSilentReconnects = 0;
                m_answerAt = got;
                return 1;
            }
            if (headWasRejected())
                return 0;
        } else {
            // A failed receive hands nothing over; do not spin on a dead socket.
            Pause(kNetFailedReceivePause);
        }
        if (SinceTransactionStart() >= kNetSilenceLimit) {
            if (m_state.m_connected.load() != 0) {
                if (m_net->CheckSubnet() && m_netSilentReconnects < kNetSilentReconnectLimit) {
                    ++m_netSilentReconnects;
                    NetReconnect();
                } else {
                    g_netOpen = 0;
                    postLinkLost(kLinkLostNetSilence);
                }
            }
            return 0;
        }
    }
}

} // namespace dsplink
