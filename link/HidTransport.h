#pragma once
// The USB HID link: one open device path, 65-byte reports both ways.

#include "link/HidBackend.h"
#include "link/Transport.h"

#include <memory>
#include <mutex>
#include <string>

namespace dsplink {

class HidTransport : public Transport {
public:
    HidTransport(HidBackend& backend, std::string path);
    ~HidTransport() override;

    TransportKind kind() const override { return TransportKind::UsbHid; }
    bool open() override;
    bool isOpen() const override;
    void close() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;

    const std::string& path() const { return m_path; }

private:
    std::shared_ptr<HidDevice> device() const;

    HidBackend& m_backend;
    std::string m_path;
    mutable std::mutex m_mutex;
    // Shared so a read running in the worker keeps the device alive while the
    // user-interface thread closes the link; the last holder closes it.
    std::shared_ptr<HidDevice> m_device;
};

} // namespace dsplink
