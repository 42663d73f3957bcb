#pragma once
// The main view's connection management: opening the USB HID device or the TCP
// link, closing either, the connect button with its device popup, the transport
// menu, USB arrival and removal, link loss, the network watch's "reachable",
// a device without firmware and the end of a firmware update. It keeps
// g_connectionKind, the view's connected flag and the connection display in step.
//
// The view forwards its messages and commands here (HandleMessage, OnCommand)
// and shows what ConnectionUi asks; message boxes go out as plat::requestNotice.
//
// Threads: everything runs on the user-interface thread, except the USB open
// operations (OpenUsbDevice, FindAndOpenUsbDevice, ReopenUsbDevice, the in-use
// marks), which the worker and the firmware poll thread use as well; they are
// serialised by one lock that is never held while the worker is stopped.
//
// Lifetime: make it after the link objects it is given and let it go before them;
// its end stops the worker, drops the in-use mark and ends the network watch.

#include "link/BulkTransfer.h"
#include "link/CNet_Socket.h"
#include "link/ConnectionUi.h"
#include "link/DeviceLink.h"
#include "link/HidDiscovery.h"
#include "link/UsbDeviceHandle.h"
#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

class CKTV_Data;

namespace dsplink {

class CClientSocket;
class CSerialPort;
class HidArrivalWatch;

// Commands.
constexpr int kConnectButtonId = 1413;
constexpr int kMenuUsb = 732;
constexpr int kMenuNetwork = 733;
constexpr int kMenuFirmwareUpgrade = 727;
constexpr int kDevicePickFirst = 6600;
constexpr int kDevicePickLast = 6700;

// Messages handled here besides WM_LINK_LOST (+154), kMsgTransferDone (+150),
// kMsgFirmwareRequired (+160), WM_DEVICE_REACHABLE (+500) and WM_DEVICECHANGE.
constexpr unsigned WM_FIRMWARE_UPDATE_DONE = plat::WM_USER + 151;
constexpr plat::LParam kFirmwareUpdateDoneCode = 57;
constexpr unsigned WM_NETWORK_RETRY = plat::WM_USER + 153;
constexpr unsigned WM_REOPEN_USB = plat::WM_USER + 155;
constexpr unsigned WM_FIRST_CONNECT = plat::WM_USER + 156;
constexpr unsigned WM_NETWORK_CONNECTED = plat::WM_USER + 157;
constexpr unsigned WM_FIRMWARE_UPDATE_FAILED = plat::WM_USER + 158;

// Firmware packets whose answer makes the device restart (it leaves the bus for a
// while) or that probe it; a removal right after them is expected.
constexpr int kFirmwareStartPacket = 0x36;
constexpr int kFirmwareProbePacket = 0xFF;

constexpr std::chrono::milliseconds kDisconnectPause { 500 };
constexpr std::chrono::milliseconds kNetworkRetryPause { 500 };
// The third retry message in a row gives up.
constexpr int kNetworkRetryLimit = 3;

// Serial line of the COM transport.
constexpr int kComBaud = 57600;
constexpr char kComParity = 'N';
constexpr int kComDataBits = 8;
constexpr int kComStopBits = 1;

// Connect button 1413 bitmaps (normal, hover, pressed).
struct ConnectButtonBitmaps {
    int normal, hover, pressed;
    bool operator==(const ConnectButtonBitmaps&) const = default;
};
constexpr ConnectButtonBitmaps kBitmapsConnectedCn { 8741, 8750, 8750 };
constexpr ConnectButtonBitmaps kBitmapsNotConnectedCn { 8751, 8740, 8740 };
constexpr ConnectButtonBitmaps kBitmapsConnectedEn { 8743, 8752, 8752 };
constexpr ConnectButtonBitmaps kBitmapsNotConnectedEn { 8753, 8742, 8742 };

// Texts (Chinese, English).
extern const char* const kTextNothingToOpenCn;
extern const char* const kTextNothingToOpenEn;
extern const char* const kTextFirmwareFailedCn;
extern const char* const kTextFirmwareFailedEn;
extern const char* const kTextFirmwareDoneCn;
extern const char* const kTextFirmwareDoneEn;
extern const char* const kTextNeedsFirmwareCn;
extern const char* const kTextNeedsFirmwareEn;

// The link's pending-reconnect flag: set when a view's connection management ends
// while its link is up (the main frame's work-mode commands replace the view), the
// connection kind staying as it was; the main frame then has the new view reconnect
// by that kind (ReconnectByState) and clears the flag.
extern std::atomic<int> g_linkReconnectPending;

class ConnectionManager {
public:
    // `view` is the view's message target: it must be the one `link` posts to and
    // the command queue's owner.
    ConnectionManager(DeviceLink& link, BulkTransfer& bulk, HidDiscovery& discovery, CNet_Socket& net, ConnectionUi& ui,
        plat::MessageTarget* view);
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // ---- wiring ----
    void SetDataSet(CKTV_Data* data) { m_data = data; }
    void SetSerialPort(CSerialPort* port) { m_serial = port; }
    // The view's framework socket: closed with the network link, its send hook
    // called by the firmware write.
    void SetClientSocket(CClientSocket* socket) { m_clientSocket = socket; }
    CClientSocket* ClientSocket() const { return m_clientSocket; }
    void SetFirmwareHooks(FirmwareUpgradeHooks* hooks) { m_firmware = hooks; }
    // The source of WM_DEVICECHANGE: the messages carry only the event, the paths
    // are taken from the watch.
    void SetArrivalWatch(HidArrivalWatch* watch) { m_arrivals = watch; }
    // The waits on the user-interface thread (500 ms before a close, before a
    // reconnect); tests shorten them.
    void SetPause(std::function<void(std::chrono::milliseconds)> pause) { m_pause = std::move(pause); }

    // ---- dispatch from the view ----
    // True when the message is one of connection management's.
    bool HandleMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam);
    // True when the command is one of connection management's.
    bool OnCommand(int id);

    // ---- USB ----
    int OpenUsbDevice();
    int FindAndOpenUsbDevice();
    int ConnectUsbPath(const std::string& path);
    int CloseUsbDevice();
    int ReopenUsbDevice();
    int UnmarkDeviceInUse();
    // Discovery under the same lock as the opens (the upgrade calls these too).
    int EnumerateHidDevices();
    int IsDeviceFree(const std::string& path);
    // ---- TCP ----
    int ConnectNetwork();
    int DisconnectNetwork();
    int ReconnectNetwork();
    // ---- serial ----
    int OpenComPort();
    int CloseComPort();

    void DisconnectByKind();
    void UpdateConnectionUi(int connected);

    // ---- handlers ----
    void OnFirstConnect();
    void OnConnectButton();
    // OnConnectButton, then the connected flag.
    int ToggleConnection();
    void OnDeviceMenuPick(int id);
    void OnUsbMenu();
    void OnNetworkMenu();
    int OnDeviceChange(plat::WParam event, const std::string& path);
    void OnLinkLost(plat::LParam lParam);
    void OnNetworkRetry();
    void OnReopenUsb();
    // quiet: an offer after a lost link or a failed connect (kReachableRetry); its
    // failure tells nobody. A connect that fails has the device offered again.
    void OnDeviceReachable(bool quiet = false);
    void OnNetworkConnected();
    void OnFirmwareRequired();
    void OnTransferDone();
    void OnFirmwareUpdateDone(plat::LParam lParam);
    void OnFirmwareUpdateFailed();
    void DisconnectOnRemoval();
    void OnFirmwareUpgradeMenu();
    // The close button and the view's end: worker stopped, mark removed, watch ended.
    // A link that was up leaves the pending-reconnect flag set.
    void OnCloseButton();
    // Reconnects by the remembered connection kind: USB opens a free device and
    // queues the handshake; TCP starts the network watch, whose first look connects
    // as soon as the device answers. Either starts the worker once a link is up.
    // Returns 1 when a link is up on return (nothing is done while one is up).
    int ReconnectByState();

    // The device's preset has been loaded after a connect: edits are no longer kept
    // and the worker may send changes again.
    void OnDeviceRead();
    // True from a connect until its read of the device is loaded: nothing from the
    // model is sent meanwhile (the worker only asks for the status).
    bool DeviceReadPending() const { return m_readPending.load(); }

    int IsConnected() const { return m_link.state().m_connected.load(); }
    int NetRetryCount() const { return m_netRetryCount; }
    UsbDeviceHandle& usbHandle() { return m_usb; }

private:
    // Steps 2..4 of a USB connect once the device is open.
    void beginUsbSession();
    // On a close: the change marks go unless the link was lost (then the edits are
    // kept for the device's next read).
    void clearChangedFlags();
    // On a connect: the start of its read. Marks left from an offline session go
    // (the device is read as at start), those kept since a lost link stay.
    void beginDeviceRead();
    // A lost link (not one the user closed): edits are kept until the device is read.
    void keepEditsAfterLoss();
    void publishKeepEdits();
    void clearHandleLocked();
    void pause(std::chrono::milliseconds d);
    void showFirmwareFailed();
    void showConnectFailed(int kind);
    int connectNetwork(bool quiet);
    // The watch offers the device again about once a second while its address answers.
    void retryWhileTheAddressAnswers();

    DeviceLink& m_link;
    BulkTransfer& m_bulk;
    HidDiscovery& m_discovery;
    CNet_Socket& m_net;
    ConnectionUi& m_ui;
    plat::MessageTarget* m_view;
    CKTV_Data* m_data = nullptr;
    CSerialPort* m_serial = nullptr;
    CClientSocket* m_clientSocket = nullptr;
    FirmwareUpgradeHooks* m_firmware = nullptr;
    HidArrivalWatch* m_arrivals = nullptr;
    std::function<void(std::chrono::milliseconds)> m_pause;

    UsbDeviceHandle m_usb;
    // Guards the USB handle, g_currentHidPath, g_hidDevicePaths and g_freeHidPaths.
    std::recursive_mutex m_usbMutex;
    bool m_closed = false;
    std::atomic<int> m_netRetryCount { 0 };
    // Edits kept since a lost link; a connect's read under way (see g_keepEdits).
    bool m_keepAfterLoss = false;
    std::atomic<bool> m_readPending { false };
};

} // namespace dsplink
