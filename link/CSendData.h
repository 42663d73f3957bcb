#pragma once
// One outgoing request: the finished frame plus what the link needs while it waits
// in the command queue, goes out (in 64-byte HID pieces or whole), maybe goes out
// again, and is answered. Packets are made by the frame builders, owned by the
// command queue once added, and deleted by it.
//
// A packet has no lock: after it was added to the queue it is only touched under
// g_sendLock.

#include "link/DeviceFrame.h"

#include <cstdint>
#include <span>
#include <vector>

class CSendData {
public:
    CSendData() = default;
    virtual ~CSendData() = default;
    CSendData(const CSendData&) = delete;
    CSendData& operator=(const CSendData&) = delete;

    // Takes the frame bytes over; the length is set apart (SetLength).
    void SetData(std::vector<std::uint8_t> frame) { m_frame = std::move(frame); }
    // The frame buffer; nullptr while none was set.
    const std::uint8_t* GetData() const { return m_frame.empty() ? nullptr : m_frame.data(); }
    // The frame as it goes out: the first GetLength() bytes of the buffer.
    std::span<const std::uint8_t> GetFrame() const;

    void SetLength(int n) { m_length = n; }
    int GetLength() const { return m_length; }

    // How often the network write has taken this packet (and firmware attempts).
    void SetRetryCount(int n) { m_retryCount = n; }
    int GetRetryCount() const { return m_retryCount; }

    // Position in a bulk transfer; 0 for packets that do not move the progress bar.
    void SetProgressIndex(int n) { m_progressIndex = n; }
    int GetProgressIndex() const { return m_progressIndex; }

    void SetLastOfReadBatch(int flag) { m_lastOfReadBatch = flag; }
    int IsLastOfReadBatch() const { return m_lastOfReadBatch; }
    void SetLastOfWriteBatch(int flag) { m_lastOfWriteBatch = flag; }
    int IsLastOfWriteBatch() const { return m_lastOfWriteBatch; }

    // 0 for parameter packets; a firmware packet's command code otherwise.
    void SetCommand(unsigned code) { m_command = code; }
    unsigned GetCommand() const { return m_command; }

    // The answer may take long (load factory defaults).
    void SetLongCommand(int flag) { m_longCommand = flag; }
    int IsLongCommand() const { return m_longCommand; }

    // Set when the device rejected the packet.
    void SetResend(int flag) { m_resend = flag; }
    int GetResend() const { return m_resend; }

    // The next NextChunk starts at the first frame byte again.
    void ResetCursor() { m_cursor = 0; }
    int GetCursor() const { return m_cursor; }

    // Fills `report` with report id 0 and the next (up to) 64 frame bytes, zero
    // padded. Returns 1 when a piece was produced, 0 (report untouched) once the
    // whole frame has been handed out.
    int NextChunk(std::span<std::uint8_t, dsplink::frame::kHidReportBytes> report);

    // Whether the frame has gone out at least once since it was last rewound: a
    // piece was taken (USB) or a network write counted it (TCP). An answer can only
    // belong to a packet that went out; the parser checks this before it retires one.
    bool WasSent() const { return m_cursor > 0 || m_retryCount > 0 || m_sentMark; }
    // For transports that write the frame without NextChunk or the retry count.
    void MarkSent() { m_sentMark = true; }
    void ClearSentMark() { m_sentMark = false; }

private:
    std::vector<std::uint8_t> m_frame;
    int m_length = 0;
    int m_retryCount = 0;
    int m_progressIndex = 0;
    int m_lastOfReadBatch = 0;
    int m_lastOfWriteBatch = 0;
    int m_cursor = 0;
    unsigned m_command = 0;
    int m_longCommand = 0;
    int m_resend = 0;
    bool m_sentMark = false;
};
