#pragma once
// The TCP client of the device's Wi-Fi module and the network watch that finds
// out in the background whether the device can be reached at all.
//
// The watch runs on its own thread. It looks at once when it is started, then every
// tick (500 ms; ticks that fall inside a running step are dropped): it checks whether
// a local adapter lies in the device's subnet and, while the device is not yet known
// to be reachable, pings it. On the first answer it posts WM_USER+500 to the main
// view, which then connects.
//
// After a lost link, or a connect that failed while the address answered
// (SetRetryAfterLoss), the device is offered again while its address answers: about
// once a second the watch pings it and, on an answer, posts WM_USER+500 with wParam
// kReachableRetry, which the view connects quietly.
//
// Stopping the watch never waits for a running step: the step's pauses are
// interruptible and it re-checks the enable flag before it posts, so nothing
// reaches the view after StopWatch returned.

#include "link/NetProbe.h"
#include "link/TcpTransport.h"
#include "platform/Messages.h"
#include "platform/Settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace dsplink {

constexpr unsigned WM_DEVICE_REACHABLE = plat::WM_USER + 500;

// Receive results besides a byte count (the callers switch on these numbers).
constexpr int kNetWouldBlock = 10035;
constexpr int kNetConnAborted = 10053;
constexpr int kNetConnReset = 10054;
constexpr int kNetTimedOut = 10060;

// Where the endpoint is kept in the settings.
constexpr const char* kNetSettingsKey = "Net";
constexpr const char* kNetSettingIp = "DeviceIp";
constexpr const char* kNetSettingPort = "DevicePort";

constexpr std::size_t kNetReceiveMax = 400;
constexpr std::size_t kNetReceiveShortMax = 16;

constexpr std::chrono::milliseconds kWatchTick{500};
// How often a device whose link was lost is offered again (never faster than a tick).
constexpr std::chrono::milliseconds kRetryOfferPeriod{1000};
// wParam of WM_USER+500: the first answer (0) or an offer after a lost link.
constexpr plat::WParam kReachableFirst = 0;
constexpr plat::WParam kReachableRetry = 1;
constexpr std::chrono::milliseconds kAfterFirmwarePause{5000};

class CNet_Socket {
public:
    // `view` receives WM_USER+500; `firmwareDone` is the flag a finished firmware
    // update leaves set (the device restarts, so the first answer is waited on).
    CNet_Socket(NetProbe& probe, plat::MessageTarget* view, std::atomic<int>* firmwareDone = nullptr);
    ~CNet_Socket();
    CNet_Socket(const CNet_Socket&) = delete;
    CNet_Socket& operator=(const CNet_Socket&) = delete;

    // The device endpoint (dotted IPv4 text and port). It starts as g_deviceIp and
    // g_devicePort.
    void SetDevice(const std::string& ip, std::uint16_t port);
    // Reads the endpoint settings into g_deviceIp and g_devicePort; a value that is
    // not a dotted IPv4 address or a port keeps the default, with a trace.
    static void LoadDeviceSettings(const plat::Settings& settings);
    std::string DeviceIp() const;
    std::uint16_t DevicePort() const;

    // 1 when a TCP connection to the device is up.
    int Connect();
    int Close();
    // 1 on success, 0 when the send failed.
    int Send(const std::uint8_t* buffer, int length, int flags = 0);
    // Up to 400 bytes into `out` (count := bytes, -1 on error). Returns the byte
    // count, or one of the kNet... codes, or 0 for any other error.
    int Receive(int& count, std::uint8_t* out);
    int ReceiveShort(int& count, std::uint8_t* out);
    int SetReceiveTimeout(int ms);
    bool IsConnected() const { return m_transport.isOpen(); }
    // A flag that, once set, makes a waiting receive return early (as a time-out),
    // so a worker that is being stopped never sits out the whole receive time-out.
    void SetAbort(const std::atomic<bool>* flag) { m_abort.store(flag); }

    int CheckSubnet();
    int CheckSubnet2() { return CheckSubnet(); }
    int PingDevice();

    // The watch.
    void StartWatch();
    void StopWatch(int keepThread);
    int WatchStep(std::atomic<int>& enable);
    int IsReachable() const { return m_reachable.load(); }
    // After the Wi-Fi module was reset the device must be found again before a connect.
    void ClearReachable() { m_reachable.store(0); }
    bool IsWatchEnabled() const { return m_enable.load() != 0; }
    // On: the link to the device was lost, or a connect failed while its address
    // answered; the watch offers it again while the address answers. Off: the user
    // chose (connect button) or the device answered.
    void SetRetryAfterLoss(bool on);
    bool RetryAfterLoss() const { return m_retry.load(); }

    Transport& transport() { return m_transport; }

private:
    int receiveInto(int& count, std::uint8_t* out, std::size_t max);
    void watchLoop();
    // Sleeps up to `d`; returns false early when the watch was disabled or is ending.
    bool pause(std::chrono::milliseconds d);

    NetProbe& m_probe;
    plat::MessageTarget* m_view;
    std::atomic<int>* m_firmwareDone;

    TcpTransport m_transport;
    std::atomic<const std::atomic<bool>*> m_abort{nullptr};
    std::atomic<int> m_receiveTimeoutMs{static_cast<int>(kNetReceiveTimeout.count())};

    std::atomic<int> m_reachable{0};
    std::atomic<int> m_enable{0};
    std::atomic<int> m_busy{0};
    std::atomic<int> m_lastPing{0};
    std::atomic<bool> m_retry{false};
    // When the last offer after a loss was posted (steady clock, ns); 0 = none yet.
    std::atomic<std::chrono::steady_clock::rep> m_lastOffer{0};

    std::mutex m_watchMutex; // guards the watch's wake-ups and its post
    std::condition_variable m_watchCv;
    bool m_quit = false;
    std::thread m_watchThread;
};

} // namespace dsplink
