/*
 * Cuts a frame into HID reports: GetFrame bounds the bytes by the set length, and NextChunk
 * resumes at m_cursor until they run out.
 */
#include "link/CSendData.h"

#include <algorithm>

std::span<const std::uint8_t> CSendData::GetFrame() const
{
    // A length beyond the buffer would hand out bytes that are not there.
    const std::size_t n = std::min<std::size_t>(m_length > 0 ? static_cast<std::size_t>(m_length) : 0, m_frame.size());
    // A view into m_frame, valid only until SetData replaces the buffer.
    return { m_frame.data(), n };
}

int CSendData::NextChunk(std::span<std::uint8_t, dsplink::frame::kHidReportBytes> report)
{
    const std::span<const std::uint8_t> frame = GetFrame();
    if (m_cursor < 0 || static_cast<std::size_t>(m_cursor) >= frame.size())
        return 0;
    // Clears what a reused report still holds, so a 100-byte frame gives 64 bytes, then 36 and 28
    // zeros.
    std::fill(report.begin(), report.end(), std::uint8_t { 0 });
    report[0] = dsplink::frame::kHidReportId;
    std::size_t out = 1;
    while (out < report.size() && static_cast<std::size_t>(m_cursor) < frame.size())
        report[out++] = frame[static_cast<std::size_t>(m_cursor++)];
    return 1;
}
