#pragma once
// The real HID access through hidapi (hidraw backend); arrivals and removals come
// from libudev's monitor.

#include "link/HidBackend.h"

namespace dsplink {

class HidapiBackend : public HidBackend {
public:
    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
    // libudev's monitor of the hidraw subsystem.
    std::unique_ptr<HidChangeMonitor> changeMonitor() override;
};

} // namespace dsplink
