#pragma once
// The device link over a COM port with its own thread. The thread sends the head
// packet of the command queue when asked to (the write event), reads the reply
// byte by byte into the reply parser, and retries or gives up on silence; a port
// that fails ends the link with WM_USER+154 (lParam 3) to the view.
//
// Hand-over with the link, one transaction at a time: BeginTransaction() clears
// the transfer flags and sets the write and continue events; the thread answers
// with the reply event (WaitForReply) once a reply frame was handled or checked.
// The current packet is the queue head, looked at under g_sendLock each time: the
// queue owns its packets and may retire one at any moment.
//
// The thread waits in poll() on the port and on eventfd events; ClosePort's stop
// request is among everything it waits for, so closing always ends the thread.

#include "link/PollEvent.h"
#include "link/SerialTransport.h"
#include "platform/Messages.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CKTVCommand;

namespace dsplink {

// Comm events the port reports (the event mask of OpenPort).
constexpr std::uint32_t EV_RXCHAR = 0x0001;
constexpr std::uint32_t EV_CTS = 0x0008;
constexpr std::uint32_t EV_DSR = 0x0010;

constexpr std::size_t kSerialWriteBufferSize = 512;
constexpr plat::LParam kLinkLostSerial = 3;
// Exit code of a thread that ended after its port failed.
constexpr int kSerialExitPortClosed = 100;
// The firmware start packet; the device needs a long pause after it.
constexpr unsigned kFirmwareStartCommand = 0x36;
// Reply time-outs: more retries than this close the port.
constexpr int kSerialMaxRetries = 3;
// Consecutive empty input polls that count as one lost reply.
constexpr int kSerialEmptyPollLimit = 50;
// A reply whose check failed, or a lost reply, is asked for again while the
// retry count stays below this.
constexpr int kSerialResendLimit = 4;

struct SerialTimings {
    std::chrono::milliseconds reply { 500 };
    std::chrono::milliseconds batchEndReply { 2000 }; // last packet of a read or write batch
    std::chrono::milliseconds firmwareReply { 5000 };
    std::chrono::milliseconds afterWrite { 10 };
    std::chrono::milliseconds afterFirmwareStart { 4000 };
    std::chrono::milliseconds afterRead { 5 };
    std::chrono::milliseconds beforeReread { 10 };
};

// Indices of the four events as they are published.
enum SerialEventIndex : int { kSerialShutdown = 0, kSerialWrite = 1, kSerialCommEvent = 2, kSerialContinue = 3 };

class CSerialPort {
public:
    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens and configures the port (a device path or a name under /dev). `owner`
    // receives the link-lost message; nullptr means g_linkView. Returns 1, or 0 when
    // the port cannot be opened.
    int OpenPort(plat::MessageTarget* owner, const std::string& portName, int baud, char parity, int dataBits,
        int stopBits, std::uint32_t eventMask, std::size_t writeBufferSize);
    // Starts the serial thread. 0 when no port is open.
    int StartMonitoring();
    // Ends the thread and closes the port. Returns 1.
    int ClosePort();

    // ---- the link's side ----
    // The queue whose head is the current packet; nullptr means g_commandQueue.
    void SetCommandQueue(CKTVCommand* queue);
    void SetTimings(const SerialTimings& timings);
    // Starts a transaction for the queue head.
    void BeginTransaction();
    // Waits for the reply event and resets it. False on time-out.
    bool WaitForReply(std::chrono::milliseconds timeout);
    bool IsThreadAlive() const { return m_threadAlive.load(); }
    bool IsPortClosed() const { return m_portClosed.load(); }
    bool IsEventSet(SerialEventIndex index) const;
    int ExitCode() const { return m_exitCode.load(); }
    const SerialTransport* Port() const { return m_port.get(); }

    // ---- used by the thread ----
    void SendPacket();
    void ReadReply();
    void MarkPortClosed();
    void ProcessErrorMessage(const char* call, int error);

private:
    enum class Wake { Timeout, Shutdown, Write, Comm, Continue, PortFailed };
    struct Current {
        bool exists = false;
        bool written = false;
        std::uint64_t id = 0; // which packet the head was (see packetId)
        std::chrono::milliseconds timeout { 0 };
    };

    void ComWorkerThread();
    void stopThread();
    CKTVCommand* queue() const;
    Current current() const;
    Wake waitEvents(std::chrono::milliseconds timeout, bool watchPort);
    Wake waitToContinue();
    bool sleepUnlessShutdown(std::chrono::milliseconds d);
    // Adds one to the head's retry count; returns the new count, 0 without a head.
    int bumpRetry();
    void requestResendOrClose(int retry);
    // The thread's own send of a packet the builders made and nobody began; true
    // when it claimed the packet `cur` saw before its wait.
    bool claimUnbegunPacket(const Current& cur);

    plat::MessageTarget* m_owner = nullptr;
    std::string m_portName;
    std::uint32_t m_eventMask = 0;
    std::atomic<std::uint32_t> m_activeMask { 0 };
    std::size_t m_writeBufferSize = kSerialWriteBufferSize;
    std::atomic<CKTVCommand*> m_queue { nullptr };
    SerialTimings m_timings;

    std::unique_ptr<SerialTransport> m_port;
    std::mutex m_portLock; // around each port call
    std::array<std::unique_ptr<PollEvent>, 4> m_events;
    PollEvent m_replyEvent;

    std::thread m_thread;
    std::atomic<bool> m_threadAlive { false };
    std::atomic<bool> m_portClosed { false };
    std::atomic<int> m_exitCode { 0 };
    // Under g_sendLock: the packet the last BeginTransaction started and the one the
    // thread sent on its own, as packet ids (0 none). Each packet goes out once per
    // transaction, whichever of the two sends it.
    std::uint64_t m_begunPacket = 0;
    std::uint64_t m_selfSentPacket = 0;
};

} // namespace dsplink
