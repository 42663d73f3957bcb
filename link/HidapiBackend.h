#pragma once
// The real HID access through hidapi (hidraw backend).

#include "link/HidBackend.h"

namespace dsplink {

class HidapiBackend : public HidBackend {
public:
    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
};

} // namespace dsplink
