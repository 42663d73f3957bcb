/*
 * Supplies the XOR mask for output data and applies it in place. The mask is read from the
 * settings on first use and then served from an atomic cache until a reload replaces it.
 */
#include "link/OutputScramble.h"

#include "platform/Settings.h"
#include "platform/Trace.h"

#include <atomic>

namespace dsplink {

namespace {

// Lies outside 0..255, so it cannot be mistaken for a cached mask, not even for mask 0.
constexpr int kNotRead = -1;
std::atomic<int> g_maskCache { kNotRead };

int readMaskSetting()
{
    const plat::Settings settings;
    const std::optional<long long> v = settings.readInt(kScrambleMaskKey, kScrambleMaskValue);
    if (!v) {
        // A value that exists as text but not as a number is traced; a missing one falls back
        // silently.
        if (settings.readString(kScrambleMaskKey, kScrambleMaskValue))
            plat::trace("ScrambleMask is not a number; using 0x%02X", kOutputScrambleMask);
        return kOutputScrambleMask;
    }
    if (*v < 0 || *v > 0xFF) {
        plat::trace("ScrambleMask %lld is not a byte value; using 0x%02X", *v, kOutputScrambleMask);
        return kOutputScrambleMask;
    }
    return static_cast<int>(*v);
}

} // namespace

std::uint8_t outputScrambleMask()
{
    int m = g_maskCache.load(std::memory_order_acquire);
    if (m == kNotRead) {
        m = readMaskSetting();
        g_maskCache.store(m, std::memory_order_release);
    }
    return static_cast<std::uint8_t>(m);
}

void reloadOutputScrambleMask()
{
    g_maskCache.store(readMaskSetting(), std::memory_order_release);
}

void scrambleBytes(std::span<std::uint8_t> bytes, std::uint8_t mask)
{
    for (std::uint8_t& b : bytes)
        b ^= mask;
}

} // namespace dsplink
