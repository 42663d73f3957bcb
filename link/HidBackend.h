#pragma once
// The operating system's HID access, reduced to what the link needs. The real one
// is hidapi (hidraw); tests plug in an in-process fake device instead.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dsplink {

struct HidDeviceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t release = 0; // the version number of the HID attributes (bcdDevice)
};

// An open HID device. Reports are kHidReportSize bytes with the report id first.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Returns the number of bytes written, or -1 on failure.
    virtual int writeReport(std::span<const std::uint8_t> report) = 0;
    // Waits up to `timeout` for one input report. Returns the number of bytes read
    // (report id included), 0 on time-out, -1 on failure (device gone).
    virtual int readReport(std::span<std::uint8_t> report, std::chrono::milliseconds timeout) = 0;
    // Makes a readReport blocked in another thread return soon (-1); used when the
    // link is closed under a waiting worker.
    virtual void interrupt() = 0;
};

// Says that HID interfaces may have come or gone, without looking at them: the
// watch enumerates only when this tells it to.
class HidChangeMonitor {
public:
    virtual ~HidChangeMonitor() = default;
    // A descriptor that turns readable while change notes wait.
    virtual int fd() const = 0;
    // Takes every waiting note; true when at least one was there.
    virtual bool drain() = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // All present HID interfaces, in the system's order.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Opens a device by path for exclusive use; nullptr when it cannot be opened.
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
    // The system's change notes for HID interfaces; nullptr when the backend has
    // none (the watch then looks now and then).
    virtual std::unique_ptr<HidChangeMonitor> changeMonitor() { return nullptr; }
};

} // namespace dsplink
