#pragma once
// The in-process fake HID device: a HidBackend whose enumeration lists fake
// interfaces (by default one with the amplifier's vendor, product and release
// numbers) and whose open devices carry the protocol of a FakeDevice in 65-byte
// reports: report id 0, then 64 frame bytes, the last piece zero padded.

#include "link/HidBackend.h"
#include "tests/support/FakeDevice.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsptest {

constexpr std::uint16_t kFakeVendorId = 0x0483;
constexpr std::uint16_t kFakeProductId = 0x5750;
constexpr std::uint16_t kFakeRelease = 0x0200;
constexpr const char* kFakeHidPath = "fake-hid:1";

class FakeHidBackend : public dsplink::HidBackend {
public:
    // Lists one interface, kFakeHidPath, served by `device`.
    explicit FakeHidBackend(FakeDevice& device);
    ~FakeHidBackend() override;

    // Adds an interface; a nullptr device makes one that lists but cannot be opened.
    void addInterface(const dsplink::HidDeviceInfo& info, FakeDevice* device);
    void removeAllInterfaces();
    // Unplugs (false) or plugs in (true) every interface: unplugged ones are not
    // listed and their open devices fail every call.
    void setPresent(bool present);
    // From now on the backend hands out change monitors that tell of every
    // addInterface, removeAllInterfaces and setPresent, as libudev's does of real
    // plugging. Without this it has none (the watch looks every period).
    void enableChangeNotes();
    // Enumerations so far.
    int enumerateCount() const;
    // Open devices at the moment.
    int openCount() const;
    // Reports written by the program, in order.
    std::vector<std::vector<std::uint8_t>> writtenReports() const;

    std::vector<dsplink::HidDeviceInfo> enumerate() override;
    std::unique_ptr<dsplink::HidDevice> open(const std::string& path) override;
    std::unique_ptr<dsplink::HidChangeMonitor> changeMonitor() override;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace dsptest
