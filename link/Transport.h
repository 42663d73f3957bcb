#pragma once
// One frame-level interface for every link to the device. The worker, the parser
// feed and the firmware sequence only ever see this; which wire lies behind it
// matters only where the protocol itself differs (HID moves 65-byte reports, TCP
// and serial move the frame bytes as they stand).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dsplink {

// Numbering as g_connectionKind: 0 none, 1 USB HID, 2 TCP, 3 serial.
enum class TransportKind : int { None = 0, UsbHid = 1, Tcp = 2, Serial = 3 };

// One HID report on the wire: report id byte 0 followed by 64 payload bytes.
constexpr std::size_t kHidReportSize = 65;

enum class ReadStatus {
    Data,    // `count` bytes arrived (HID: one whole report)
    Timeout, // nothing within the time-out; the link may still be fine
    Closed,  // the peer closed the link or the transport was closed meanwhile
    Error,   // the wait or the read failed
};

struct ReadResult {
    ReadStatus status = ReadStatus::Timeout;
    std::size_t count = 0;
};

class Transport {
public:
    virtual ~Transport() = default;

    virtual TransportKind kind() const = 0;

    // Opens the link to the device this transport was made for. Returns false when
    // it cannot be opened (closed state stays).
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Closes the link. Safe from any thread: a read blocked in another thread
    // returns Closed soon after.
    virtual void close() = 0;

    // Writes bytes as one unit: for HID exactly one kHidReportSize report, for TCP
    // and serial a whole frame. Returns false when the link refused or failed.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;

    // Waits up to `timeout` for data and reads it into `buffer`: for HID one whole
    // report (buffer at least kHidReportSize), for TCP and serial whatever has
    // arrived, at most buffer.size() bytes.
    virtual ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
};

} // namespace dsplink
