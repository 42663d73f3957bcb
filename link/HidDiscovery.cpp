/*
 * Filters the backend's HID interfaces by vendor, product and release into g_hidDevicePaths and
 * picks the first path the in-use marks report as free. The choice lands in g_currentHidPath,
 * which marking and unmarking read, so choosing has to come before them.
 */
#include "link/HidDiscovery.h"

#include "model/Globals.h"

namespace dsplink {

HidDiscovery::HidDiscovery(HidBackend& backend, UsbInUseMarks& marks) : m_backend(backend), m_marks(marks) {}

int HidDiscovery::EnumerateHidDevices()
{
    g_hidDevicePaths.clear();
    for (const HidDeviceInfo& info : m_backend.enumerate()) {
        if (info.path.empty())
            continue;
        if (info.vendorId == kHidVendorId && info.productId == kHidProductId && info.release == kHidVersion)
            g_hidDevicePaths.push_back(info.path);
    }
    if (!g_hidDevicePaths.empty())
        return 1;
    // No device present, so no mark can be valid.
    m_marks.ResetUsbKey();
    g_usbOpen = 0;
    return 0;
}

int HidDiscovery::IsDeviceFree(const std::string& path) { return m_marks.IsDeviceFree(path) ? 1 : 0; }

int HidDiscovery::FindFreeDevice()
{
    // A remembered path that is still free wins without a new enumeration, so g_hidDevicePaths
    // keeps its older content on this way out.
    if (!g_currentHidPath.empty() && IsDeviceFree(g_currentHidPath))
        return 1;
    if (EnumerateHidDevices() == 0)
        return 0;
    for (const std::string& path : g_hidDevicePaths) {
        if (IsDeviceFree(path)) {
            g_currentHidPath = path;
            return 1;
        }
    }
    g_currentHidPath.clear();
    return 0;
}

int HidDiscovery::MarkDeviceInUse() { return m_marks.MarkDeviceInUse(g_currentHidPath) ? 1 : 0; }

int HidDiscovery::UnmarkDeviceInUse()
{
    m_marks.UnmarkDeviceInUse(g_currentHidPath);
    return 1;
}

} // namespace dsplink
