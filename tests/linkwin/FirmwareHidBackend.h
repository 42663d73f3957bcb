#pragma once
// The amplifier in firmware mode behind the HID backend, so the upgrade runs
// through the program's own discovery, in-use marks and device handle: one
// interface with the amplifier's numbers whose open devices answer firmware
// packets as a FirmwareScript says. Unplugging makes every open device fail, as a
// device that left the bus.

#include "link/HidBackend.h"
#include "tests/link/FirmwarePeer.h"

#include <atomic>
#include <memory>
#include <string>

namespace fwtest {

constexpr const char* kFirmwareHidPath = "fw-hid:1";

class FirmwareHidBackend : public dsplink::HidBackend {
public:
    explicit FirmwareHidBackend(FirmwareScript& script);
    ~FirmwareHidBackend() override;

    void setPresent(bool present);
    // The next `n` opens fail although the device is listed (another program has it,
    // or it is still starting up).
    void refuseOpens(int n);
    bool present() const;
    int opens() const;

    std::vector<dsplink::HidDeviceInfo> enumerate() override;
    std::unique_ptr<dsplink::HidDevice> open(const std::string& path) override;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace fwtest
