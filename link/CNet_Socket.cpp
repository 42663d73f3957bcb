#include "link/CNet_Socket.h"

#include "model/Globals.h"
#include "platform/Trace.h"

#include <algorithm>

namespace dsplink {
namespace {

constexpr std::chrono::milliseconds kReceiveSlice{50};

} // namespace

CNet_Socket::CNet_Socket(NetProbe& probe, plat::MessageTarget* view, std::atomic<int>* firmwareDone)
    : m_probe(probe), m_view(view), m_firmwareDone(firmwareDone),
      m_transport(g_deviceIp, static_cast<std::uint16_t>(g_devicePort))
{
    m_watchThread = std::thread([this] { watchLoop(); });
}

CNet_Socket::~CNet_Socket()
{
    StopWatch(0);
    Close();
}

void CNet_Socket::LoadDeviceSettings(const plat::Settings& settings)
{
    g_deviceIp = kDefaultDeviceIp;
    g_devicePort = kDefaultDevicePort;
    const std::string ip = settings.readString(kNetSettingsKey, kNetSettingIp, kDefaultDeviceIp);
    if (isDottedIPv4(ip))
        g_deviceIp = ip;
    else
        plat::trace("device address setting \"%s\" is not an IPv4 address; using %s\n", ip.c_str(), kDefaultDeviceIp);
    const long long port = settings.readInt(kNetSettingsKey, kNetSettingPort, kDefaultDevicePort);
    if (port > 0 && port <= 65535)
        g_devicePort = static_cast<int>(port);
    else
        plat::trace("device port setting %lld is out of range; using %d\n", port, kDefaultDevicePort);
}

void CNet_Socket::SetDevice(const std::string& ip, std::uint16_t port) { m_transport.setEndpoint(ip, port); }

std::string CNet_Socket::DeviceIp() const { return m_transport.address(); }

std::uint16_t CNet_Socket::DevicePort() const { return m_transport.port(); }

int CNet_Socket::Connect()
{
    // The watch's answer is required; the connect itself (bounded by the send
    // time-out) is the fresh proof that the device is there.
    if (m_reachable.load() == 0)
        return 0;
    if (m_transport.isOpen())
        m_transport.close();
    m_transport.setTimeouts(kNetSendTimeout, std::chrono::milliseconds(m_receiveTimeoutMs.load()));
    return m_transport.open() ? 1 : 0;
}

int CNet_Socket::Close()
{
    m_transport.close();
    return 1;
}

int CNet_Socket::Send(const std::uint8_t* buffer, int length, int /*flags*/)
{
    if (buffer == nullptr || length < 0)
        return 0;
    return m_transport.write({buffer, static_cast<std::size_t>(length)}) ? 1 : 0;
}

int CNet_Socket::receiveInto(int& count, std::uint8_t* out, std::size_t max)
{
    count = -1;
    if (!m_transport.isOpen())
        return 0;
    const auto limit = std::chrono::milliseconds(m_receiveTimeoutMs.load());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::atomic<bool>* abort = m_abort.load();
        if (abort != nullptr && abort->load())
            return kNetTimedOut;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return kNetTimedOut;
        const ReadResult r = m_transport.read({out, max}, std::min(left, kReceiveSlice));
        switch (r.status) {
        case ReadStatus::Data:
            count = static_cast<int>(r.count);
            return count;
        case ReadStatus::Timeout:
            continue;
        case ReadStatus::Closed:
            return kNetConnReset;
        case ReadStatus::Error:
            return 0;
        }
    }
}

int CNet_Socket::Receive(int& count, std::uint8_t* out) { return receiveInto(count, out, kNetReceiveMax); }

int CNet_Socket::ReceiveShort(int& count, std::uint8_t* out) { return receiveInto(count, out, kNetReceiveShortMax); }

int CNet_Socket::SetReceiveTimeout(int ms)
{
    if (ms <= 0) {
        Close();
        return 0;
    }
    m_receiveTimeoutMs.store(ms);
    return 1;
}

int CNet_Socket::CheckSubnet() { return m_probe.subnetReachable(DeviceIp()) ? 1 : 0; }

int CNet_Socket::PingDevice()
{
    const int answered = m_probe.ping(DeviceIp()) ? 1 : 0;
    m_lastPing.store(answered);
    return answered;
}

void CNet_Socket::StartWatch()
{
    {
        std::lock_guard lock(m_watchMutex);
        m_enable.store(1);
    }
    m_watchCv.notify_all();
}

void CNet_Socket::StopWatch(int keepThread)
{
    {
        std::lock_guard lock(m_watchMutex);
        m_enable.store(0);
        if (keepThread == 0)
            m_quit = true;
    }
    m_watchCv.notify_all();
    // A running step sees the cleared flag at its next pause or before it posts;
    // the user-interface thread does not wait for it.
    if (keepThread == 0 && m_watchThread.joinable() && m_watchThread.get_id() != std::this_thread::get_id())
        m_watchThread.join();
}

bool CNet_Socket::pause(std::chrono::milliseconds d)
{
    std::unique_lock lock(m_watchMutex);
    return !m_watchCv.wait_for(lock, d, [this] { return m_quit || m_enable.load() == 0; });
}

void CNet_Socket::SetRetryAfterLoss(bool on)
{
    std::lock_guard lock(m_watchMutex);
    m_retry.store(on);
    // The first offer after a loss goes out at the watch's next look.
    m_lastOffer.store(0);
}

int CNet_Socket::WatchStep(std::atomic<int>& enable)
{
    if (CheckSubnet() == 0) {
        if (enable.load() != 0)
            m_reachable.store(0);
        return m_reachable.load();
    }
    if (enable.load() == 0)
        return 0;
    const bool retry = m_retry.load();
    if (m_reachable.load() != 0 && !retry)
        return 1; // known reachable: not pinged again until the subnet test fails
    // An offer after a lost link at most about once a second (a tick's jitter allowed).
    const auto now = std::chrono::steady_clock::now();
    const auto last = m_lastOffer.load();
    if (retry && last != 0
        && now - std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(last))
            < kRetryOfferPeriod - kWatchTick / 5)
        return m_reachable.load();
    if (PingDevice() == 0) {
        // A ping that fails while the subnet test holds leaves the device unreachable.
        m_reachable.store(0);
        return 0;
    }
    if (m_reachable.load() == 0 && m_firmwareDone != nullptr && m_firmwareDone->load() != 0) {
        // The device restarts after an update; give it time before the view connects.
        if (!pause(kAfterFirmwarePause))
            return 0;
        m_firmwareDone->store(0);
    }
    std::lock_guard lock(m_watchMutex);
    if (enable.load() == 0)
        return 0;
    // Set before the post, so the view's connect finds it set.
    m_reachable.store(1);
    m_lastOffer.store(now.time_since_epoch().count());
    if (m_view != nullptr)
        m_view->post(WM_DEVICE_REACHABLE, m_retry.load() ? kReachableRetry : kReachableFirst, 0);
    return 1;
}

void CNet_Socket::watchLoop()
{
    std::unique_lock lock(m_watchMutex);
    for (;;) {
        m_watchCv.wait(lock, [this] { return m_quit || m_enable.load() != 0; });
        if (m_quit)
            return;
        // The first look at once; then one step per tick, ticks that fell inside a
        // step dropped.
        auto next = std::chrono::steady_clock::now();
        while (!m_quit && m_enable.load() != 0) {
            if (m_watchCv.wait_until(lock, next, [this] { return m_quit || m_enable.load() == 0; }))
                break;
            lock.unlock();
            m_busy.store(1);
            WatchStep(m_enable);
            m_busy.store(0);
            lock.lock();
            const auto now = std::chrono::steady_clock::now();
            next += kWatchTick;
            if (next <= now)
                next = now + kWatchTick - (now - next) % kWatchTick;
        }
    }
}

} // namespace dsplink
