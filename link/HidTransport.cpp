/*
 * Carries fixed-size reports over one HID device that a worker may be reading while another thread
 * closes the link. The mutex guards only the m_device pointer: write and read copy the shared
 * pointer and do their I/O unlocked, so close does not wait for a read.
 */
#include "link/HidTransport.h"

namespace dsplink {

HidTransport::HidTransport(HidBackend& backend, std::string path)
    : m_backend(backend), m_path(std::move(path))
{
}

HidTransport::~HidTransport() { close(); }

bool HidTransport::open()
{
    std::lock_guard lock(m_mutex);
    if (m_device)
        return true;
    std::unique_ptr<HidDevice> dev = m_backend.open(m_path);
    if (!dev)
        return false;
    m_device = std::move(dev);
    return true;
}

bool HidTransport::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_device != nullptr;
}

void HidTransport::close()
{
    // The pointer leaves m_device under the lock and is interrupted after it. isOpen is therefore
    // already false when the blocked read fails, which lets read report Closed instead of Error.
    std::shared_ptr<HidDevice> dev;
    {
        std::lock_guard lock(m_mutex);
        dev.swap(m_device);
    }
    if (dev)
        dev->interrupt();
}

std::shared_ptr<HidDevice> HidTransport::device() const
{
    std::lock_guard lock(m_mutex);
    return m_device;
}

bool HidTransport::write(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kHidReportSize)
        return false;
    const std::shared_ptr<HidDevice> dev = device();
    if (!dev)
        return false;
    return dev->writeReport(bytes) == static_cast<int>(kHidReportSize);
}

ReadResult HidTransport::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    if (buffer.size() < kHidReportSize)
        return {ReadStatus::Error, 0};
    const std::shared_ptr<HidDevice> dev = device();
    if (!dev)
        return {ReadStatus::Closed, 0};
    const int n = dev->readReport(buffer.first(kHidReportSize), timeout);
    if (n > 0)
        return {ReadStatus::Data, static_cast<std::size_t>(n)};
    if (n == 0)
        return {ReadStatus::Timeout, 0};
    // A read that failed because the link was closed under it is a close, not a fault.
    return {isOpen() ? ReadStatus::Error : ReadStatus::Closed, 0};
}

} // namespace dsplink
