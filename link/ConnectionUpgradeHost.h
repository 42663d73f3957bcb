/*
 * Adapts the manager's int results to the upgrade's bools by comparing them with 1, so any other
 * value counts as failure; the calls run straight through on the caller's thread and no connection
 * state is kept here.
 */
#pragma once
// Connection management as the firmware upgrade sees it: the UpgradeHost
// operations, each forwarded to the view's ConnectionManager.

#include "link/CClientSocket.h"
#include "link/ConnectionManager.h"
#include "link/UpgradeHost.h"

namespace dsplink {

class ConnectionUpgradeHost : public UpgradeHost {
public:
    // Only a reference is stored, so the manager has to outlive this object.
    explicit ConnectionUpgradeHost(ConnectionManager& connection)
        : m_connection(connection)
    {
    }

    void DisconnectByKind() override { m_connection.DisconnectByKind(); }
    int EnumerateHidDevices() override { return m_connection.EnumerateHidDevices(); }
    bool IsDeviceFree(const std::string& path) override { return m_connection.IsDeviceFree(path) == 1; }
    bool OpenUsbDevice() override { return m_connection.OpenUsbDevice() == 1; }
    bool FindAndOpenUsbDevice() override { return m_connection.FindAndOpenUsbDevice() == 1; }
    bool ReopenUsbDevice() override { return m_connection.ReopenUsbDevice() == 1; }
    void UnmarkDeviceInUse() override { m_connection.UnmarkDeviceInUse(); }
    bool IsUsbHandleValid() override { return m_connection.usbHandle().isOpen(); }
    bool OpenComPort() override { return m_connection.OpenComPort() == 1; }
    void OnSendHook(std::span<const std::uint8_t> report) override
    {
        // Looked up on each call because SetClientSocket can change it; with no socket set the
        // report goes nowhere and the caller isn't told.
        if (CClientSocket* socket = m_connection.ClientSocket())
            socket->OnSendHook(report.data(), static_cast<int>(report.size()));
    }

private:
    ConnectionManager& m_connection;
};

} // namespace dsplink
