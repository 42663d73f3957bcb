#pragma once
// Finding the amplifier among the HID devices and choosing one that no other
// running instance has open (the in-use marks). Opening and closing the device
// belong to connection management, which calls MarkDeviceInUse after it opened a
// path and UnmarkDeviceInUse when it closes it.
//
// User-interface thread only. The results go to g_hidDevicePaths and
// g_currentHidPath.

#include "link/HidBackend.h"
#include "link/UsbInUseMarks.h"

#include <cstdint>
#include <string>

namespace dsplink {

// The device's HID identity; all three must match.
constexpr std::uint16_t kHidVendorId = 0x0483;
constexpr std::uint16_t kHidProductId = 0x5750;
constexpr std::uint16_t kHidVersion = 0x0200;

class HidDiscovery {
public:
    HidDiscovery(HidBackend& backend, UsbInUseMarks& marks);

    // Rebuilds g_hidDevicePaths; 1 when a matching device was found. With none
    // present every mark is dropped and g_usbOpen cleared.
    int EnumerateHidDevices();
    int IsDeviceFree(const std::string& path);
    // Chooses a free matching device into g_currentHidPath; 1 on success.
    int FindFreeDevice();
    // Claims g_currentHidPath for this instance; 0 when another live instance has
    // claimed it meanwhile (the caller then gives the device up again).
    int MarkDeviceInUse();
    int UnmarkDeviceInUse();

    HidBackend& backend() { return m_backend; }
    UsbInUseMarks& marks() { return m_marks; }

private:
    HidBackend& m_backend;
    UsbInUseMarks& m_marks;
};

} // namespace dsplink
