#pragma once
// The device's side of frame assembly: finds 84 84 84 EE in a byte stream (HID
// pieces with their zero padding, or TCP chunks), collects header and payload by the
// declared length and hands out each complete request frame, sync bytes included.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dsptest {

class RequestAssembler {
public:
    // Longest frame accepted; a longer declared length sends the assembler back to
    // hunting.
    static constexpr std::size_t kMaxFrame = 4096;

    // Feeds bytes; returns every frame completed by them, in order.
    std::vector<std::vector<std::uint8_t>> feed(std::span<const std::uint8_t> bytes);
    void reset();

private:
    int m_syncCount = 0;
    bool m_inFrame = false;
    std::vector<std::uint8_t> m_frame;
};

} // namespace dsptest
