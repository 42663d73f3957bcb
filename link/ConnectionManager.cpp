#include "link/ConnectionManager.h"

#include "link/CClientSocket.h"
#include "link/CSerialPort.h"
#include "link/HidArrivalWatch.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

namespace dsplink {

const char* const kTextNothingToOpenCn = "没有连接可以打开";
const char* const kTextNothingToOpenEn = "No connection can be opened";
const char* const kTextFirmwareFailedCn = "固件更新失败";
const char* const kTextFirmwareFailedEn = "The firmware update failed";
const char* const kTextFirmwareDoneCn = "更新完成";
const char* const kTextFirmwareDoneEn = "Update successfully";
const char* const kTextNeedsFirmwareCn = "设备异常 请更新固件!";
const char* const kTextNeedsFirmwareEn = "Please Update the Firmware!";

std::atomic<int> g_linkReconnectPending { 0 };

namespace {

bool samePathIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

void notice(const char* cn, const char* en, int code)
{
    plat::requestNotice(UiText(cn, en), plat::MB_OK, code);
}

} // namespace

ConnectionManager::ConnectionManager(DeviceLink& link, BulkTransfer& bulk, HidDiscovery& discovery, CNet_Socket& net,
    ConnectionUi& ui, plat::MessageTarget* view)
    : m_link(link)
    , m_bulk(bulk)
    , m_discovery(discovery)
    , m_net(net)
    , m_ui(ui)
    , m_view(view)
    , m_usb(discovery.backend())
{
    m_link.SetUsbTransport(&m_usb);
    // A new view keeps no edits of an older one's link.
    publishKeepEdits();
    // A worker that finds the handle closed opens the current device again.
    m_link.SetUsbReopen([this] { return OpenUsbDevice() == 1; });
}

ConnectionManager::~ConnectionManager()
{
    OnCloseButton();
    m_link.SetUsbReopen({});
    m_link.SetUsbTransport(nullptr);
}

void ConnectionManager::pause(std::chrono::milliseconds d)
{
    if (m_pause)
        m_pause(d);
    else
        std::this_thread::sleep_for(d);
}

void ConnectionManager::publishKeepEdits()
{
    g_keepEdits = (m_keepAfterLoss || m_readPending.load()) ? 1 : 0;
}

void ConnectionManager::clearChangedFlags()
{
    m_readPending = false;
    if (m_data != nullptr && !m_keepAfterLoss)
        m_data->ClearChangedFlags(0);
    publishKeepEdits();
}

void ConnectionManager::beginDeviceRead()
{
    if (m_data != nullptr && !m_keepAfterLoss)
        m_data->ClearChangedFlags(0);
    // A name left from an offline session (a file saved or read) is not the
    // device's: after the read nothing goes out until the user changes something.
    g_presetNameChanged = 0;
    m_readPending = true;
    publishKeepEdits();
}

void ConnectionManager::keepEditsAfterLoss()
{
    // A firmware link mirrors no preset.
    if (g_firmwareMode != 0)
        return;
    m_keepAfterLoss = true;
    publishKeepEdits();
}

void ConnectionManager::OnDeviceRead()
{
    m_keepAfterLoss = false;
    m_readPending = false;
    publishKeepEdits();
}

void ConnectionManager::showConnectFailed(int kind)
{
    if (kind == kConnectionUsb)
        notice(g_usbConnectFailText, g_connectFailTextEn, plat::kCodePromptTimed);
    else if (kind == kConnectionTcp)
        notice(g_wifiConnectFailText, g_wifiConnectFailTextEn, plat::kCodePromptTimed);
}

void ConnectionManager::showFirmwareFailed()
{
    notice(kTextFirmwareFailedCn, kTextFirmwareFailedEn, plat::kCodeWarningTimed);
    if (m_firmware != nullptr)
        m_firmware->SetUpgradeStatusText(UiText(kTextFirmwareFailedCn, kTextFirmwareFailedEn));
}

// ---- dispatch -------------------------------------------------------------------

bool ConnectionManager::HandleMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    switch (msg) {
    case WM_DEVICECHANGE:
        if (m_arrivals != nullptr) {
            for (const HidChange& c : m_arrivals->TakeChanges())
                OnDeviceChange(c.event, c.path);
        }
        return true;
    case kMsgTransferDone:
        OnTransferDone();
        return true;
    case WM_FIRMWARE_UPDATE_DONE:
        OnFirmwareUpdateDone(lParam);
        return true;
    case WM_NETWORK_RETRY:
        OnNetworkRetry();
        return true;
    case WM_LINK_LOST:
        OnLinkLost(lParam);
        return true;
    case WM_REOPEN_USB:
        OnReopenUsb();
        return true;
    case WM_FIRST_CONNECT:
        OnFirstConnect();
        return true;
    case WM_NETWORK_CONNECTED:
        OnNetworkConnected();
        return true;
    case WM_FIRMWARE_UPDATE_FAILED:
        OnFirmwareUpdateFailed();
        return true;
    case kMsgFirmwareRequired:
        OnFirmwareRequired();
        return true;
    case WM_DEVICE_REACHABLE:
        OnDeviceReachable(wParam == kReachableRetry);
        return true;
    case plat::WM_COMMAND:
        return OnCommand(static_cast<int>(wParam & 0xFFFF));
    default:
        return false;
    }
}

bool ConnectionManager::OnCommand(int id)
{
    if (id == kConnectButtonId) {
        OnConnectButton();
    } else if (id == kMenuUsb) {
        OnUsbMenu();
    } else if (id == kMenuNetwork) {
        OnNetworkMenu();
    } else if (id == kMenuFirmwareUpgrade) {
        OnFirmwareUpgradeMenu();
    } else if (id >= kDevicePickFirst && id <= kDevicePickLast) {
        OnDeviceMenuPick(id);
    } else {
        return false;
    }
    return true;
}

// ---- USB --------------------------------------------------------------------------

void ConnectionManager::clearHandleLocked()
{
    m_usb.close();
    g_hidReadHandle = nullptr;
    g_hidWriteHandle = nullptr;
    std::memset(g_hidInReport, 0, sizeof g_hidInReport);
    std::memset(g_hidOutReport, 0, sizeof g_hidOutReport);
}

int ConnectionManager::OpenUsbDevice()
{
    std::lock_guard lock(m_usbMutex);
    const std::string path = g_currentHidPath;
    if (path.empty())
        return 0;
    // A handle still open on another device gives that device up first, mark too.
    const std::string previous = m_usb.path();
    if (m_usb.isOpen() && previous != path) {
        clearHandleLocked();
        m_discovery.marks().UnmarkDeviceInUse(previous);
    }
    // The claim is checked and set in one step: another instance that took the
    // device meanwhile keeps it.
    if (m_discovery.MarkDeviceInUse() == 0) {
        plat::trace("USB device %s is in use by another instance\n", path.c_str());
        return 0;
    }
    if (!m_usb.openPath(path)) {
        m_discovery.UnmarkDeviceInUse();
        return 0;
    }
    m_usb.purge();
    g_hidReadHandle = &m_usb;
    g_hidWriteHandle = &m_usb;
    g_usbOpen = 1;
    if (m_link.state().m_connected.load() == 0)
        m_netRetryCount = 0;
    return 1;
}

int ConnectionManager::FindAndOpenUsbDevice()
{
    std::lock_guard lock(m_usbMutex);
    if (m_discovery.FindFreeDevice() == 1 && OpenUsbDevice() == 1) {
        g_connectionKind = kConnectionUsb;
        return 1;
    }
    const std::vector<std::string> paths = g_hidDevicePaths;
    for (const std::string& path : paths) {
        if (m_discovery.IsDeviceFree(path) == 0)
            continue;
        g_currentHidPath = path;
        if (OpenUsbDevice() == 1) {
            g_connectionKind = kConnectionUsb;
            return 1;
        }
    }
    g_currentHidPath.clear();
    return 0;
}

void ConnectionManager::beginUsbSession()
{
    LinkState& s = m_link.state();
    m_link.command().RemoveAllCommands();
    beginDeviceRead();
    s.m_packetCounter = 0;
    s.m_connected.store(1);
    g_connectionKind = kConnectionUsb;
    {
        std::lock_guard lock(g_sendLock);
        m_bulk.RequestDeviceState(0);
    }
    std::memset(g_hidInReport, 0, sizeof g_hidInReport);
    UpdateConnectionUi(1);
    m_link.StartIoThread();
}

int ConnectionManager::ConnectUsbPath(const std::string& path)
{
    // A link that is up is never replaced under the worker: its handle and its mark
    // would be lost.
    if (IsConnected() != 0)
        return 0;
    {
        std::lock_guard lock(m_usbMutex);
        if (m_discovery.IsDeviceFree(path) == 0)
            return 0;
        g_currentHidPath = path;
        if (OpenUsbDevice() == 0)
            return 0;
    }
    beginUsbSession();
    return 1;
}

int ConnectionManager::CloseUsbDevice()
{
    {
        std::lock_guard lock(m_usbMutex);
        if (m_usb.isOpen())
            clearHandleLocked();
    }
    m_link.state().m_connected.store(0);
    g_transferActive = 0;
    g_deviceSynced = 0;
    m_ui.ResetHiddenControls();
    g_modeTableChanged = 0;
    g_masterDirty = 0;
    g_systemDirty = 0;
    clearChangedFlags();
    m_ui.HideTransferProgress();
    UpdateConnectionUi(0);
    UnmarkDeviceInUse();
    g_connectionKind = kConnectionNone;
    return 1;
}

int ConnectionManager::UnmarkDeviceInUse()
{
    std::lock_guard lock(m_usbMutex);
    return m_discovery.UnmarkDeviceInUse();
}

int ConnectionManager::EnumerateHidDevices()
{
    std::lock_guard lock(m_usbMutex);
    return m_discovery.EnumerateHidDevices();
}

int ConnectionManager::IsDeviceFree(const std::string& path)
{
    std::lock_guard lock(m_usbMutex);
    return m_discovery.IsDeviceFree(path);
}

int ConnectionManager::ReopenUsbDevice()
{
    std::lock_guard lock(m_usbMutex);
    if (m_usb.isOpen()) {
        clearHandleLocked();
        // Our own mark would make the device we just let go count as taken.
        m_discovery.UnmarkDeviceInUse();
    }
    return FindAndOpenUsbDevice();
}

// ---- TCP ---------------------------------------------------------------------------

int ConnectionManager::ConnectNetwork()
{
    return connectNetwork(false);
}

int ConnectionManager::connectNetwork(bool quiet)
{
    if (g_connectionKind != kConnectionNone)
        return 0;
    g_connectionKind = kConnectionTcp;
    if (m_net.CheckSubnet2() == 1 && m_net.Connect() == 1) {
        LinkState& s = m_link.state();
        m_netRetryCount = 0;
        if (m_view != nullptr)
            m_link.command().SetOwner(m_view);
        m_link.command().RemoveAllCommands();
        beginDeviceRead();
        s.m_packetCounter = 0;
        s.m_connected.store(1);
        {
            std::lock_guard lock(g_sendLock);
            g_netOpen = 1;
            m_bulk.RequestDeviceState(0);
        }
        m_link.StartIoThread();
        UpdateConnectionUi(1);
        return 1;
    }
    if (!quiet)
        showConnectFailed(kConnectionTcp);
    g_connectionKind = kConnectionNone;
    return 0;
}

int ConnectionManager::DisconnectNetwork()
{
    m_net.Close();
    if (m_clientSocket != nullptr)
        m_clientSocket->Close();
    m_link.state().m_connected.store(0);
    g_transferActive = 0;
    g_deviceSynced = 0;
    m_ui.ResetHiddenControls();
    // A pending mode-table write belongs to the device that is gone; sent on the
    // next connect it would overwrite that device's table before it was read.
    g_modeTableChanged = 0;
    clearChangedFlags();
    UpdateConnectionUi(0);
    m_ui.HideTransferProgress();
    g_connectionKind = kConnectionNone;
    g_netOpen = 0;
    return 1;
}

int ConnectionManager::ReconnectNetwork()
{
    m_net.Close();
    pause(kNetworkRetryPause);
    if (m_net.Connect() != 1)
        return 0;
    m_ui.HideTransferProgress();
    return 1;
}

// ---- serial -----------------------------------------------------------------------

int ConnectionManager::OpenComPort()
{
    if (m_serial == nullptr)
        return 0;
    if (m_serial->OpenPort(nullptr, g_comPortName, kComBaud, kComParity, kComDataBits, kComStopBits, EV_CTS | EV_RXCHAR,
            kSerialWriteBufferSize)
        == 0)
        return 0;
    m_serial->StartMonitoring();
    m_link.state().m_connected.store(1);
    return 1;
}

int ConnectionManager::CloseComPort()
{
    if (m_serial == nullptr)
        return 0;
    const int closed = m_serial->ClosePort();
    if (closed != 0) {
        m_link.state().m_connected.store(0);
        g_deviceSynced = 0;
        m_ui.ResetHiddenControls();
        clearChangedFlags();
        g_transferActive = 0;
    }
    return closed;
}

// ---- state ---------------------------------------------------------------------------

void ConnectionManager::DisconnectByKind()
{
    switch (g_connectionKind.load()) {
    case kConnectionUsb:
        CloseUsbDevice();
        break;
    case kConnectionTcp:
        DisconnectNetwork();
        break;
    case kConnectionCom:
        CloseComPort();
        break;
    default:
        break;
    }
}

void ConnectionManager::UpdateConnectionUi(int connected)
{
    const bool cn = g_chineseUi != 0;
    const ConnectButtonBitmaps b = connected != 0 ? (cn ? kBitmapsConnectedCn : kBitmapsConnectedEn)
                                                  : (cn ? kBitmapsNotConnectedCn : kBitmapsNotConnectedEn);
    m_ui.SetConnectButtonBitmaps(b.normal, b.hover, b.pressed);
    if (connected != 0)
        m_ui.SetConnectionLabel(UiText(g_textConnectedCn, g_textConnectedEn), false);
    else
        m_ui.SetConnectionLabel(UiText(g_textNotConnectedCn, g_textNotConnectedEn), true);
}

// ---- handlers -----------------------------------------------------------------------

void ConnectionManager::OnFirstConnect()
{
    if (IsConnected() == 0 && FindAndOpenUsbDevice() == 1)
        beginUsbSession();
    m_net.StartWatch();
}

void ConnectionManager::OnConnectButton()
{
    g_handshakeMode = 0;
    // The user decides now: a device lost earlier is no longer tried in the background.
    m_net.SetRetryAfterLoss(false);
    if (IsConnected() != 0) {
        m_link.StopIoThread(1);
        pause(kDisconnectPause);
        DisconnectByKind();
        return;
    }
    std::vector<std::string> freePaths;
    {
        std::lock_guard lock(m_usbMutex);
        g_freeHidPaths.clear();
        m_discovery.EnumerateHidDevices();
        for (const std::string& path : g_hidDevicePaths)
            if (m_discovery.IsDeviceFree(path) == 1)
                g_freeHidPaths.push_back(path);
        freePaths = g_freeHidPaths;
    }
    const std::size_t f = freePaths.size();
    const bool reachable = m_net.IsReachable() != 0;
    std::vector<PopupItem> devices;
    for (std::size_t i = 0; i < f; ++i)
        devices.push_back({ kDevicePickFirst + static_cast<int>(i), "USB" + std::to_string(i + 1) });
    if (f >= 1 && reachable) {
        if (f == 1) {
            m_ui.TrackConnectPopup({ { kMenuUsb, "USB" }, { kMenuNetwork, g_textWifi } });
        } else {
            devices.push_back({ kMenuNetwork, m_net.DeviceIp() });
            m_ui.TrackConnectPopup(devices);
        }
    } else if (f == 1) {
        if (ConnectUsbPath(freePaths.front()) == 0)
            showConnectFailed(kConnectionUsb);
    } else if (f > 1) {
        m_ui.TrackConnectPopup(devices);
    } else if (reachable) {
        ConnectNetwork();
    } else {
        notice(kTextNothingToOpenCn, kTextNothingToOpenEn, plat::kCodePromptTimed);
    }
}

int ConnectionManager::ToggleConnection()
{
    OnConnectButton();
    return IsConnected();
}

void ConnectionManager::OnDeviceMenuPick(int id)
{
    const int index = id - kDevicePickFirst;
    if (index < 0)
        return;
    std::string path;
    {
        std::lock_guard lock(m_usbMutex);
        // The list may have been rebuilt since the popup was shown.
        if (static_cast<std::size_t>(index) >= g_freeHidPaths.size())
            return;
        path = g_freeHidPaths[static_cast<std::size_t>(index)];
    }
    if (ConnectUsbPath(path) == 0)
        showConnectFailed(kConnectionUsb);
}

void ConnectionManager::OnUsbMenu()
{
    // The popup's command arrives after the popup closed; a link that came up
    // meanwhile (an arrival) is kept.
    if (IsConnected() != 0)
        return;
    g_connectionKind = kConnectionUsb;
    if (FindAndOpenUsbDevice() == 1) {
        beginUsbSession();
        return;
    }
    showConnectFailed(kConnectionUsb);
    g_connectionKind = kConnectionNone;
}

void ConnectionManager::OnNetworkMenu()
{
    ConnectNetwork();
}

int ConnectionManager::OnDeviceChange(plat::WParam event, const std::string& path)
{
    if (event == kDeviceArrival) {
        if (IsConnected() != 0 || g_upgradeAwaitingReply != 0)
            return 1;
        // Every HID device is announced; only the amplifier is connected to.
        bool amplifier = false;
        {
            std::lock_guard lock(m_usbMutex);
            m_discovery.EnumerateHidDevices();
            amplifier = std::find(g_hidDevicePaths.begin(), g_hidDevicePaths.end(), path) != g_hidDevicePaths.end();
        }
        if (amplifier)
            ConnectUsbPath(path);
        return 1;
    }
    if (event != kDeviceRemoveComplete)
        return 1;
    bool ours = false;
    {
        std::lock_guard lock(m_usbMutex);
        ours = g_connectionKind == kConnectionUsb && samePathIgnoringCase(path, g_currentHidPath);
        if (!ours) {
            m_discovery.EnumerateHidDevices();
            return 1;
        }
    }
    if (g_usbOpen != 1 || IsConnected() == 0)
        return 1;
    // The packet last written tells a restart only while an update runs; outside
    // one, a value left from an earlier update must not keep a dead link.
    const int command = g_firmwareMode != 0 ? g_firmwareCommand.load() : 0;
    if (command == kFirmwareStartPacket) {
        g_usbOpen = 0; // the firmware read reopens the device
        return 1;
    }
    if (command == kFirmwareProbePacket)
        return 1;
    g_usbOpen = 0;
    DisconnectOnRemoval();
    if (g_firmwareMode == 0)
        showConnectFailed(kConnectionUsb);
    {
        std::lock_guard lock(m_usbMutex);
        m_discovery.UnmarkDeviceInUse();
        m_discovery.EnumerateHidDevices();
        g_firmwareMode = 0;
        g_currentHidPath.clear();
    }
    return 1;
}

void ConnectionManager::DisconnectOnRemoval()
{
    if (IsConnected() == 0)
        return;
    m_link.StopIoThread(1);
    keepEditsAfterLoss();
    DisconnectByKind();
    if (g_firmwareMode != 0)
        showFirmwareFailed();
}

void ConnectionManager::OnLinkLost(plat::LParam /*lParam*/)
{
    if (IsConnected() == 0)
        return;
    m_link.StopIoThread(1);
    keepEditsAfterLoss();
    if (g_firmwareMode != 0) {
        g_firmwareMode = 0;
        showFirmwareFailed();
    }
    g_firmwareMode = 0;
    const int kind = g_connectionKind.load();
    if (kind == kConnectionTcp) {
        // Told once; then the watch tries the device quietly while its address
        // answers, and a device that accepts is read again as at start.
        if (!m_net.RetryAfterLoss())
            showConnectFailed(kind);
        m_net.SetRetryAfterLoss(true);
    } else {
        showConnectFailed(kind);
    }
    DisconnectByKind();
    m_link.command().RemoveAllCommands();
}

void ConnectionManager::OnNetworkRetry()
{
    const int attempt = ++m_netRetryCount;
    if (attempt < kNetworkRetryLimit && ReconnectNetwork() == 1) {
        m_link.command().ResetReceive();
        m_link.StartIoThread();
        return;
    }
    m_link.StopIoThread(1);
    DisconnectNetwork();
    m_netRetryCount = 0;
    showConnectFailed(kConnectionTcp);
}

void ConnectionManager::OnReopenUsb()
{
    if (ReopenUsbDevice() == 1)
        m_link.StartIoThread();
}

void ConnectionManager::OnDeviceReachable(bool quiet)
{
    // A link of another kind is up: the offer is not taken.
    if (g_connectionKind != kConnectionNone)
        return;
    if (connectNetwork(quiet) == 1) {
        if (m_view != nullptr)
            m_view->post(WM_NETWORK_CONNECTED, 0, 0);
        return;
    }
    // The address answers but the device does not take the connection (yet): it is
    // tried again as after a loss, quietly, until it does.
    retryWhileTheAddressAnswers();
}

void ConnectionManager::retryWhileTheAddressAnswers()
{
    if (!m_net.RetryAfterLoss())
        m_net.SetRetryAfterLoss(true);
}

void ConnectionManager::OnNetworkConnected()
{
    m_net.StopWatch(1);
}

void ConnectionManager::OnFirmwareRequired()
{
    if (IsConnected() != 0) {
        m_link.StopIoThread(1);
        DisconnectByKind();
    }
    notice(kTextNeedsFirmwareCn, kTextNeedsFirmwareEn, plat::kCodeWarningTimed);
}

void ConnectionManager::OnTransferDone()
{
    g_transferActive = 0;
}

void ConnectionManager::OnFirmwareUpdateDone(plat::LParam lParam)
{
    if (lParam != kFirmwareUpdateDoneCode)
        return;
    m_link.StopIoThread(1);
    g_firmwareMode = 0;
    DisconnectByKind();
    notice(kTextFirmwareDoneCn, kTextFirmwareDoneEn, plat::kCodePromptTimed);
}

void ConnectionManager::OnFirmwareUpdateFailed()
{
    showConnectFailed(g_connectionKind.load());
    notice(kTextFirmwareFailedCn, kTextFirmwareFailedEn, plat::kCodeWarningTimed);
    // The update chose a transport but no link came up: a kind left set would turn
    // every later connect away.
    if (IsConnected() == 0)
        g_connectionKind = kConnectionNone;
}

void ConnectionManager::OnFirmwareUpgradeMenu()
{
    g_upgradeAwaitingReply = 0;
    if (m_firmware != nullptr)
        m_firmware->RunUpgradeDialog();
    g_upgradeAwaitingReply = 0;
    g_upgradeProgress = nullptr;
    g_upgradeStatusText = nullptr;
    g_firmwareMode = 0;
    // A dialog closed without a link (update abandoned or failed) leaves no kind.
    if (IsConnected() == 0)
        g_connectionKind = kConnectionNone;
}

void ConnectionManager::OnCloseButton()
{
    if (m_closed)
        return;
    m_closed = true;
    if (IsConnected() != 0)
        g_linkReconnectPending = 1;
    m_link.StopIoThread(1);
    // The device is let go at once: a view that replaces this one opens it again
    // while this one may still be waiting for its deletion.
    {
        std::lock_guard lock(m_usbMutex);
        if (m_usb.isOpen())
            clearHandleLocked();
    }
    m_net.Close();
    UnmarkDeviceInUse();
    m_net.StopWatch(0);
    // A read or transfer cut short leaves no window of it behind (the program ends
    // with its last window).
    m_ui.HideTransferProgress();
}

int ConnectionManager::ReconnectByState()
{
    if (IsConnected() != 0)
        return 1;
    const int kind = g_connectionKind.load();
    // The kind is remembered, not open: the connect operations refuse a kind already set.
    g_connectionKind = kConnectionNone;
    switch (kind) {
    case kConnectionUsb:
        OnUsbMenu(); // as the USB menu item: open a free device, or say it failed
        return IsConnected() != 0 ? 1 : 0;
    case kConnectionTcp:
        // A new watch knows nothing yet; its first look (at once) finds the device.
        if (m_net.IsReachable() != 0) {
            if (connectNetwork(false) == 1) {
                if (m_view != nullptr)
                    m_view->post(WM_NETWORK_CONNECTED, 0, 0);
                return 1;
            }
            retryWhileTheAddressAnswers();
        }
        m_net.StartWatch();
        return 0;
    default:
        return 0;
    }
}

} // namespace dsplink
