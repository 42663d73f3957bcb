/*
 * Keeps one HID device that can be swapped or dropped on one thread while another is reading or
 * writing through it. The mutex covers just the device pointer and the path. The I/O methods take
 * a shared copy through device() and then work on it unlocked, so a blocking read does not hold up
 * close().
 */
#include "link/UsbDeviceHandle.h"

#include <array>
#include <chrono>

namespace dsplink {
namespace {

// Bounds the purge: a device that never stops talking must not hang the open.
constexpr int kPurgeMaxReports = 64;

} // namespace

UsbDeviceHandle::UsbDeviceHandle(HidBackend& backend)
    : m_backend(backend)
{
}

UsbDeviceHandle::~UsbDeviceHandle()
{
    close();
}

bool UsbDeviceHandle::openPath(const std::string& path)
{
    close();
    // Opened outside the lock, so a slow backend does not block calls from other threads.
    std::unique_ptr<HidDevice> dev = m_backend.open(path);
    std::lock_guard lock(m_mutex);
    // Stored before the result is tested, so open() can retry a path that failed.
    m_path = path;
    if (!dev)
        return false;
    m_device = std::move(dev);
    return true;
}

void UsbDeviceHandle::purge()
{
    const std::shared_ptr<HidDevice> dev = device();
    if (!dev)
        return;
    std::array<std::uint8_t, kHidReportSize> report {};
    // The zero timeout keeps a read from waiting; 0 (nothing queued) or a negative result
    // (failure) ends the loop early.
    for (int i = 0; i < kPurgeMaxReports; ++i)
        if (dev->readReport(report, std::chrono::milliseconds(0)) <= 0)
            return;
}

std::string UsbDeviceHandle::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

bool UsbDeviceHandle::open()
{
    if (isOpen())
        return true;
    const std::string p = path();
    return !p.empty() && openPath(p);
}

bool UsbDeviceHandle::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_device != nullptr;
}

void UsbDeviceHandle::close()
{
    std::shared_ptr<HidDevice> dev;
    {
        std::lock_guard lock(m_mutex);
        dev.swap(m_device);
    }
    // Done after unlocking: a read that ends because of this calls isOpen(), which needs the
    // mutex.
    if (dev)
        dev->interrupt();
}

std::shared_ptr<HidDevice> UsbDeviceHandle::device() const
{
    std::lock_guard lock(m_mutex);
    return m_device;
}

bool UsbDeviceHandle::write(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kHidReportSize)
        return false;
    const std::shared_ptr<HidDevice> dev = device();
    return dev && dev->writeReport(bytes) == static_cast<int>(kHidReportSize);
}

ReadResult UsbDeviceHandle::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    if (buffer.size() < kHidReportSize)
        return { ReadStatus::Error, 0 };
    const std::shared_ptr<HidDevice> dev = device();
    if (!dev)
        return { ReadStatus::Closed, 0 };
    const int n = dev->readReport(buffer.first(kHidReportSize), timeout);
    if (n > 0)
        return { ReadStatus::Data, static_cast<std::size_t>(n) };
    if (n == 0)
        return { ReadStatus::Timeout, 0 };
    // Closed under the read (a close, not a fault) or the device failed.
    return { isOpen() ? ReadStatus::Error : ReadStatus::Closed, 0 };
}

} // namespace dsplink
