#pragma once
// The one open HID device of the link (what the view kept in both HID handle
// slots). Unlike HidTransport it outlives the device it has open: connection
// management opens a path into it and closes it again, while the worker keeps the
// same Transport pointer for the whole life of the view. Thread-safe: the worker
// reads and writes through it while the user-interface thread (or, during a
// firmware restart, the worker itself) reopens it.

#include "link/HidBackend.h"
#include "link/Transport.h"

#include <memory>
#include <mutex>
#include <string>

namespace dsplink {

class UsbDeviceHandle : public Transport {
public:
    explicit UsbDeviceHandle(HidBackend& backend);
    ~UsbDeviceHandle() override;
    UsbDeviceHandle(const UsbDeviceHandle&) = delete;
    UsbDeviceHandle& operator=(const UsbDeviceHandle&) = delete;

    // Opens `path`, closing whatever was open before. False when it cannot be
    // opened (the handle is closed then).
    bool openPath(const std::string& path);
    // Throws away input reports the device queued before we looked.
    void purge();
    // The path last opened (kept after a close).
    std::string path() const;

    TransportKind kind() const override { return TransportKind::UsbHid; }
    // Reopens the path last opened.
    bool open() override;
    bool isOpen() const override;
    void close() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;

private:
    std::shared_ptr<HidDevice> device() const;

    HidBackend& m_backend;
    mutable std::mutex m_mutex;
    std::string m_path;
    // Shared so a read running in the worker keeps the device alive while another
    // thread closes the handle; the last holder closes it.
    std::shared_ptr<HidDevice> m_device;
};

} // namespace dsplink
