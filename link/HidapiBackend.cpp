#include "link/HidapiBackend.h"

#include "link/Transport.h"

#include <hidapi/hidapi.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace dsplink {
namespace {

// hidapi reads in short slices so a close from another thread is noticed quickly.
constexpr std::chrono::milliseconds kReadSlice{50};

bool initHidapi()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = hid_init() == 0; });
    return ok;
}

class HidapiDevice : public HidDevice {
public:
    explicit HidapiDevice(hid_device* dev) : m_dev(dev) {}
    ~HidapiDevice() override { hid_close(m_dev); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    int writeReport(std::span<const std::uint8_t> report) override
    {
        if (m_interrupted.load())
            return -1;
        return hid_write(m_dev, report.data(), report.size());
    }

    int readReport(std::span<std::uint8_t> report, std::chrono::milliseconds timeout) override
    {
        if (report.size() < 2)
            return -1;
        // The device uses no numbered reports: hidapi hands the payload without the
        // report id byte, the link expects it first as the device sent it.
        report[0] = 0;
        auto left = timeout;
        for (;;) {
            if (m_interrupted.load())
                return -1;
            const auto slice = std::min(left, kReadSlice);
            const int n = hid_read_timeout(m_dev, report.data() + 1, report.size() - 1,
                                           static_cast<int>(slice.count()));
            if (n < 0)
                return -1;
            if (n > 0)
                return n + 1;
            left -= slice;
            if (left.count() <= 0)
                return 0;
        }
    }

    void interrupt() override { m_interrupted.store(true); }

private:
    hid_device* m_dev;
    std::atomic<bool> m_interrupted{false};
};

// hidraw nodes coming and going. With the device manager running, its own events
// come after its rules have run (permissions set, database filled); without it the
// kernel's events are all there is.
class UdevHidMonitor : public HidChangeMonitor {
public:
    static std::unique_ptr<UdevHidMonitor> create()
    {
        udev* u = udev_new();
        if (u == nullptr)
            return nullptr;
        const char* source = ::access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
        udev_monitor* m = udev_monitor_new_from_netlink(u, source);
        if (m == nullptr || udev_monitor_filter_add_match_subsystem_devtype(m, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(m) < 0 || udev_monitor_get_fd(m) < 0) {
            if (m != nullptr)
                udev_monitor_unref(m);
            udev_unref(u);
            return nullptr;
        }
        return std::unique_ptr<UdevHidMonitor>(new UdevHidMonitor(u, m));
    }
    ~UdevHidMonitor() override
    {
        udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
    }
    UdevHidMonitor(const UdevHidMonitor&) = delete;
    UdevHidMonitor& operator=(const UdevHidMonitor&) = delete;

    int fd() const override { return udev_monitor_get_fd(m_monitor); }

    bool drain() override
    {
        // The monitor's socket does not block: this ends when nothing waits.
        bool any = false;
        while (udev_device* d = udev_monitor_receive_device(m_monitor)) {
            any = true;
            udev_device_unref(d);
        }
        return any;
    }

private:
    UdevHidMonitor(udev* u, udev_monitor* m) : m_udev(u), m_monitor(m) {}
    udev* m_udev;
    udev_monitor* m_monitor;
};

} // namespace

std::unique_ptr<HidChangeMonitor> HidapiBackend::changeMonitor() { return UdevHidMonitor::create(); }

std::vector<HidDeviceInfo> HidapiBackend::enumerate()
{
    std::vector<HidDeviceInfo> out;
    if (!initHidapi())
        return out;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* it = list; it != nullptr; it = it->next) {
        if (it->path == nullptr)
            continue;
        out.push_back({it->path, it->vendor_id, it->product_id, it->release_number});
    }
    hid_free_enumeration(list);
    return out;
}

std::unique_ptr<HidDevice> HidapiBackend::open(const std::string& path)
{
    if (!initHidapi())
        return nullptr;
    hid_device* dev = hid_open_path(path.c_str());
    if (dev == nullptr)
        return nullptr;
    return std::make_unique<HidapiDevice>(dev);
}

} // namespace dsplink
