#pragma once
// The main view's connection operations that the firmware upgrade uses. The view
// (connection management) implements them; tests use a scripted host. Each says
// on which thread the upgrade calls it.

#include <cstdint>
#include <span>
#include <string>

namespace dsplink {

class Transport;

class UpgradeHost {
public:
    virtual ~UpgradeHost() = default;

    // User-interface thread. Closes the transport of g_connectionKind (the worker
    // has been stopped already) and leaves g_connectionKind 0.
    virtual void DisconnectByKind() = 0;
    // User-interface thread. Rebuilds g_hidDevicePaths; the number found.
    virtual int EnumerateHidDevices() = 0;
    // User-interface thread. No other running instance has the path open.
    virtual bool IsDeviceFree(const std::string& path) = 0;
    // User-interface thread. Opens g_currentHidPath for the worker (g_usbOpen := 1,
    // marked in use); true on success.
    virtual bool OpenUsbDevice() = 0;
    // Poll thread. Finds a free matching device and opens it as OpenUsbDevice does.
    virtual bool FindAndOpenUsbDevice() = 0;
    // Worker. The device restarted after the start packet: close the old handle and
    // open the device again (FindAndOpenUsbDevice).
    virtual bool ReopenUsbDevice() = 0;
    // Worker or poll thread. Drops the in-use mark of g_currentHidPath.
    virtual void UnmarkDeviceInUse() = 0;
    // Worker. The HID handle is valid.
    virtual bool IsUsbHandleValid() = 0;
    // Poll thread, last attempt of a serial update only.
    virtual bool OpenComPort() { return false; }
    // Worker: every report or frame the firmware write sends, before it goes out.
    virtual void OnSendHook(std::span<const std::uint8_t> /*report*/) { }
};

} // namespace dsplink
