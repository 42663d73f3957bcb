/*
 * Cuts a byte stream into whole request frames, one byte at a time. Progress is kept in the
 * members between calls, so a frame may be split across feeds at any point, and one feed may
 * complete several.
 */
#include "tests/support/RequestAssembler.h"

#include "link/DeviceFrame.h"

namespace dsptest {

namespace fr = dsplink::frame;

void RequestAssembler::reset()
{
    m_syncCount = 0;
    m_inFrame = false;
    m_frame.clear();
}

std::vector<std::vector<std::uint8_t>> RequestAssembler::feed(std::span<const std::uint8_t> bytes)
{
    std::vector<std::vector<std::uint8_t>> done;
    for (const std::uint8_t b : bytes) {
        if (!m_inFrame) {
            if (b == fr::kSyncByte) {
                ++m_syncCount;
            } else if (b == fr::kStartByte && m_syncCount == fr::kSyncBytesNeeded) {
                m_inFrame = true;
                m_syncCount = 0;
                // The marker was consumed while hunting; it is put back because the length total
                // counts from the first sync byte.
                m_frame.assign({ fr::kSyncByte, fr::kSyncByte, fr::kSyncByte, fr::kStartByte });
            } else {
                m_syncCount = 0;
            }
            continue;
        }
        m_frame.push_back(b);
        if (m_frame.size() < fr::kHeaderSize)
            continue;
        const std::size_t total = fr::declaredLength(m_frame) + fr::kFrameOverhead;
        if (total > kMaxFrame) {
            reset();
            continue;
        }
        if (m_frame.size() == total) {
            done.push_back(std::move(m_frame));
            // A moved-from vector has unspecified contents, so it is cleared before the next
            // frame.
            reset();
        }
    }
    return done;
}

} // namespace dsptest
