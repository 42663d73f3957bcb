#include "link/CSerialPort.h"

#include "link/CKTVCommand.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dsplink {

namespace {

constexpr unsigned kMsgLinkLost = plat::WM_USER + 154;
constexpr unsigned kMbIconError = 0x10;
constexpr const char* kErrorCaptionNote = "Application Error";
constexpr int kShutdownCheckEvery = 64;

int pollMs(std::chrono::milliseconds d)
{
    return d.count() < 0 ? -1 : static_cast<int>(d.count());
}

// Packets leave the queue at its head only, so the number retired so far names the
// head for good (an address can come back with the next packet). 0 is no packet.
// Call under g_sendLock.
std::uint64_t packetId(const CKTVCommand& q)
{
    return q.GetRetiredCount() + 1;
}

} // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    ClosePort();
    if (g_serialEvents == static_cast<void*>(m_events.data()))
        g_serialEvents = nullptr;
    if (g_replyEvent == static_cast<void*>(&m_replyEvent))
        g_replyEvent = nullptr;
}

void CSerialPort::SetCommandQueue(CKTVCommand* q)
{
    m_queue = q;
}

CKTVCommand* CSerialPort::queue() const
{
    CKTVCommand* q = m_queue.load();
    return q ? q : g_commandQueue;
}

void CSerialPort::SetTimings(const SerialTimings& timings)
{
    // Only while no thread runs: the thread reads them without a lock.
    if (!m_thread.joinable())
        m_timings = timings;
}

void CSerialPort::stopThread()
{
    if (!m_thread.joinable())
        return;
    m_events[kSerialContinue]->set();
    m_events[kSerialShutdown]->set();
    m_thread.join();
    plat::trace("Thread ended");
}

int CSerialPort::OpenPort(plat::MessageTarget* owner, const std::string& portName, int baud, char parity, int dataBits,
    int stopBits, std::uint32_t eventMask, std::size_t writeBufferSize)
{
    stopThread();
    if (m_port)
        m_port->close();

    for (std::size_t i = 0; i < m_events.size(); ++i)
        if (i != kSerialCommEvent)
            m_events[i] = std::make_unique<PollEvent>();
    m_replyEvent.reset();
    for (std::size_t i = 0; i < m_events.size(); ++i)
        if (i != kSerialCommEvent && m_events[i]->fd() < 0)
            return 0;
    g_serialEvents = m_events.data();
    g_replyEvent = &m_replyEvent;
    m_owner = owner;
    m_portName = portName;
    m_eventMask = eventMask;
    m_activeMask = eventMask;
    m_writeBufferSize = writeBufferSize;
    m_portClosed = false;
    m_exitCode = 0;
    {
        std::lock_guard lock(g_sendLock);
        m_begunPacket = 0;
        m_selfSentPacket = 0;
    }

    std::lock_guard lock(m_portLock);
    m_port = std::make_unique<SerialTransport>(portName, SerialSettings { baud, parity, dataBits, stopBits });
    m_port->setSetupErrorHandler([this](const char* step, int error) { ProcessErrorMessage(step, error); });
    if (!m_port->open()) {
        m_port.reset();
        return 0;
    }
    // The time-outs live in the transport's waits; the event mask in m_activeMask.
    m_port->purge();
    return 1;
}

int CSerialPort::StartMonitoring()
{
    if (!m_port || !m_port->isOpen() || m_thread.joinable())
        return m_thread.joinable() ? 1 : 0;
    m_threadAlive = true;
    m_thread = std::thread([this] { ComWorkerThread(); });
    plat::trace("Thread started");
    return 1;
}

int CSerialPort::ClosePort()
{
    stopThread();
    std::lock_guard lock(m_portLock);
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
    return 1;
}

bool CSerialPort::IsEventSet(SerialEventIndex index) const
{
    if (index == kSerialCommEvent)
        return m_port && m_port->bytesWaiting() > 0;
    const auto& e = m_events[static_cast<std::size_t>(index)];
    return e && e->isSet();
}

void CSerialPort::BeginTransaction()
{
    if (!m_events[kSerialWrite])
        return;
    bool onTheWire = false;
    if (CKTVCommand* q = queue()) {
        std::lock_guard lock(g_sendLock);
        if (q->GetCurCommand()) {
            const std::uint64_t id = packetId(*q);
            onTheWire = m_selfSentPacket == id;
            m_begunPacket = id;
        }
    }
    if (onTheWire) {
        // The thread already sent this packet on its own: its reply is awaited like
        // any other, and a second copy would only earn a second answer.
        m_events[kSerialContinue]->set();
        return;
    }
    ResetTransferFlags();
    g_comEmptyPolls = 0;
    m_replyEvent.reset();
    m_events[kSerialWrite]->set();
    m_events[kSerialContinue]->set();
}

bool CSerialPort::WaitForReply(std::chrono::milliseconds timeout)
{
    if (!m_replyEvent.wait(timeout))
        return false;
    m_replyEvent.reset();
    return true;
}

CSerialPort::Current CSerialPort::current() const
{
    Current c;
    CKTVCommand* q = queue();
    if (!q)
        return c;
    std::lock_guard lock(g_sendLock);
    CSendData* head = q->GetCurCommand();
    if (!head)
        return c;
    c.exists = true;
    c.id = packetId(*q);
    c.written = g_transferFlags[kTransferSent].load() != 0;
    if (g_firmwareMode.load())
        c.timeout = m_timings.firmwareReply;
    else if (head->IsLastOfReadBatch() || head->IsLastOfWriteBatch())
        c.timeout = m_timings.batchEndReply;
    else
        c.timeout = m_timings.reply;
    return c;
}

// One wait on shutdown, write and the port; the lowest ready one wins, as the
// events are ordered.
CSerialPort::Wake CSerialPort::waitEvents(std::chrono::milliseconds timeout, bool watchPort)
{
    const int portFd = m_port ? m_port->nativeHandle() : -1;
    const bool rx = watchPort && (m_activeMask.load() & EV_RXCHAR);
    pollfd fds[3] = {
        { m_events[kSerialShutdown]->fd(), POLLIN, 0 },
        { m_events[kSerialWrite]->fd(), POLLIN, 0 },
        { portFd, static_cast<short>(rx ? POLLIN : 0), 0 },
    };
    int n;
    do {
        n = ::poll(fds, 3, pollMs(timeout));
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return Wake::PortFailed;
    if (n == 0)
        return Wake::Timeout;
    if (fds[0].revents & POLLIN)
        return Wake::Shutdown;
    if (fds[1].revents & POLLIN)
        return Wake::Write;
    if (portFd < 0 || (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)))
        return Wake::PortFailed;
    if (fds[2].revents & POLLIN)
        return Wake::Comm;
    return Wake::Timeout;
}

// Between transactions: the continue event while a packet is queued, the write
// event while none is (so an idle thread sleeps instead of going round), and
// always the stop request and a failing port.
CSerialPort::Wake CSerialPort::waitToContinue()
{
    for (;;) {
        const bool hasPacket = current().exists;
        const int portFd = m_port ? m_port->nativeHandle() : -1;
        pollfd fds[3] = {
            { m_events[kSerialShutdown]->fd(), POLLIN, 0 },
            { m_events[hasPacket ? kSerialContinue : kSerialWrite]->fd(), POLLIN, 0 },
            { portFd, 0, 0 }, // hang-up and errors only
        };
        // A packet can be queued while we wait for the write event; look again now
        // and then.
        const int n = ::poll(fds, 3, hasPacket ? -1 : pollMs(m_timings.reply));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wake::PortFailed;
        if (fds[0].revents & POLLIN)
            return Wake::Shutdown;
        if (fds[1].revents & POLLIN)
            return Wake::Continue;
        if (portFd < 0 || (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)))
            return Wake::PortFailed;
    }
}

bool CSerialPort::sleepUnlessShutdown(std::chrono::milliseconds d)
{
    return m_events[kSerialShutdown]->wait(d);
}

void CSerialPort::ComWorkerThread()
{
    m_threadAlive = true;
    m_portClosed = false;
    {
        std::lock_guard lock(m_portLock);
        m_port->purge();
    }
    for (;;) {
        if (m_portClosed) {
            m_events[kSerialShutdown]->wait(std::chrono::milliseconds(-1));
            m_exitCode = kSerialExitPortClosed;
            break;
        }

        const Current cur = current();
        const Wake wake = waitEvents(cur.exists ? cur.timeout : std::chrono::milliseconds(0), true);
        if (wake == Wake::Shutdown)
            break;
        switch (wake) {
        case Wake::Write:
            SendPacket();
            break;
        case Wake::Comm: {
            const std::uint32_t events = m_activeMask.load() & EV_RXCHAR;
            m_activeMask = EV_DSR | EV_CTS | EV_RXCHAR;
            if (events && current().written) {
                ReadReply();
                sleepUnlessShutdown(m_timings.afterRead);
            } else {
                // Nothing asked for these bytes; SendPacket would purge them before
                // the next request anyway, and leaving them makes the port look
                // ready for ever.
                std::lock_guard lock(m_portLock);
                m_port->purgeInput();
            }
            break;
        }
        case Wake::PortFailed:
            MarkPortClosed();
            break;
        case Wake::Timeout:
            if (cur.exists && cur.written) {
                const int retry = bumpRetry();
                if (retry > kSerialMaxRetries) {
                    MarkPortClosed();
                } else if (retry == 2) {
                    if (CKTVCommand* q = queue())
                        q->ResetReceive();
                    SendPacket();
                } else if (retry > 0) {
                    sleepUnlessShutdown(m_timings.beforeReread);
                    ReadReply();
                }
            } else if (claimUnbegunPacket(cur)) {
                // A packet the builders made that waited a whole reply time and
                // nobody began goes out now.
                SendPacket();
            }
            break;
        default:
            break;
        }
        if (m_portClosed)
            continue;
        const Wake next = waitToContinue();
        if (next == Wake::Shutdown)
            break;
        if (next == Wake::PortFailed)
            MarkPortClosed();
    }
    m_threadAlive = false;
}

bool CSerialPort::claimUnbegunPacket(const Current& cur)
{
    // Only a packet that was at the head before the wait: one queued during it (on
    // the first pass the wait does not even last) is about to be begun, and the
    // write event would send it a second time.
    CKTVCommand* q = queue();
    if (!cur.exists || cur.written || !q)
        return false;
    std::lock_guard lock(g_sendLock);
    CSendData* head = q->GetCurCommand();
    if (!head || packetId(*q) != cur.id || head != g_lastBuiltPacket || head->GetRetryCount() != 0)
        return false;
    if (m_begunPacket == cur.id || g_transferFlags[kTransferSent].load() != 0)
        return false;
    head->SetRetryCount(1);
    m_selfSentPacket = cur.id;
    return true;
}

int CSerialPort::bumpRetry()
{
    CKTVCommand* q = queue();
    if (!q)
        return 0;
    std::lock_guard lock(g_sendLock);
    CSendData* head = q->GetCurCommand();
    if (!head)
        return 0;
    const int retry = head->GetRetryCount() + 1;
    if (retry <= kSerialMaxRetries)
        head->SetRetryCount(retry);
    return retry;
}

void CSerialPort::requestResendOrClose(int retry)
{
    if (retry < kSerialResendLimit)
        m_events[kSerialWrite]->set();
    else
        MarkPortClosed();
}

void CSerialPort::SendPacket()
{
    m_events[kSerialWrite]->reset();
    CKTVCommand* q = queue();
    if (!q || !m_port)
        return;
    std::vector<std::uint8_t> frame;
    const CSendData* sent = nullptr;
    unsigned command = 0;
    {
        std::lock_guard lock(g_sendLock);
        CSendData* head = q->GetCurCommand();
        if (!head)
            return;
        const auto bytes = head->GetFrame();
        frame.reserve(std::max(m_writeBufferSize, bytes.size()));
        frame.assign(bytes.begin(), bytes.end());
        command = head->GetCommand();
        sent = head;
    }
    bool ok;
    {
        std::lock_guard lock(m_portLock);
        m_port->purge();
        ok = m_port->write(frame);
    }
    if (!ok) {
        MarkPortClosed();
        return;
    }
    {
        std::lock_guard lock(g_sendLock);
        CSendData* head = q->GetCurCommand();
        if (head && head == sent)
            head->MarkSent();
        g_transferFlags[kTransferSent] = 1;
    }
    sleepUnlessShutdown(command == kFirmwareStartCommand ? m_timings.afterFirmwareStart : m_timings.afterWrite);
}

void CSerialPort::ReadReply()
{
    CKTVCommand* q = queue();
    if (!q || !m_port)
        return;
    for (int bytesRead = 0;; ++bytesRead) {
        // A line that never stops sending must not keep the thread from its stop request.
        if (bytesRead % kShutdownCheckEvery == kShutdownCheckEvery - 1 && m_events[kSerialShutdown]->isSet())
            return;
        int waiting;
        bool failed;
        {
            std::lock_guard lock(m_portLock);
            waiting = m_port->bytesWaiting();
            failed = waiting < 0 || (waiting == 0 && m_port->hungUp());
        }
        if (failed) {
            MarkPortClosed();
            return;
        }
        if (waiting == 0) {
            if (current().exists) {
                const int polls = ++g_comEmptyPolls;
                if (polls >= kSerialEmptyPollLimit) {
                    g_comEmptyPolls = 0;
                    requestResendOrClose(bumpRetry());
                } else {
                    plat::trace("线程接受数据为空");
                }
            }
            return;
        }
        g_comEmptyPolls = 0;
        std::uint8_t byte = 0;
        ReadResult r;
        {
            std::lock_guard lock(m_portLock);
            r = m_port->read(std::span<std::uint8_t>(&byte, 1), std::chrono::milliseconds(0));
        }
        if (r.status == ReadStatus::Timeout)
            return;
        if (r.status != ReadStatus::Data) {
            MarkPortClosed();
            return;
        }
        if (q->OnSerialByte(byte)) {
            m_events[kSerialContinue]->reset();
            m_replyEvent.set();
            plat::trace("线程接受结束");
            return;
        }
        if (g_transferFlags[kTransferReplyComplete].load()) {
            if (g_transferFlags[kTransferResend].load()) {
                q->ResetReceive();
                g_transferFlags[kTransferReplyComplete] = 0;
                // The failed check belongs to this frame only; left set, it would
                // condemn the good frame of the resend as well.
                g_transferFlags[kTransferResend] = 0;
                requestResendOrClose(bumpRetry());
            } else {
                m_events[kSerialContinue]->reset();
                m_replyEvent.set();
            }
            return;
        }
    }
}

void CSerialPort::MarkPortClosed()
{
    if (m_portClosed.exchange(true))
        return;
    plat::trace("关闭串口");
    plat::MessageTarget* target = m_owner ? m_owner : g_linkView;
    if (target)
        target->post(kMsgLinkLost, 0, kLinkLostSerial);
}

void CSerialPort::ProcessErrorMessage(const char* call, int error)
{
    // The port is named, not numbered: on this system ports are device names.
    char text[512];
    std::snprintf(text, sizeof text, "WARNING:  %s Failed with the following error: \n%s\nPort: %s\n", call,
        std::strerror(error), m_portName.c_str());
    plat::trace("%s: %s", kErrorCaptionNote, text);
    plat::requestNotice(text, plat::MB_OK | kMbIconError, 0);
}

} // namespace dsplink
