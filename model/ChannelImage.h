#pragma once
// Byte helpers the channel objects share to move their values in and out of the
// 8-byte item slots of a parameter-image block. Every access names its slot and
// offset inside the block, so nothing is written outside the block it belongs to.

#include <cstdint>
#include <cstring>

class CFilter;
struct Argb;

// 0xAARRGGBB of a colour, the form the channel objects keep their curve colour in.
std::uint32_t ArgbValue(const Argb& c);

namespace chimage {

constexpr int kItemSize = 8;

inline std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t getS16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(get16(p));
}
inline void put16(std::uint8_t* p, int v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline std::uint8_t* slot(std::uint8_t* block, int item)
{
    return block + item * kItemSize;
}
inline const std::uint8_t* slot(const std::uint8_t* block, int item)
{
    return block + item * kItemSize;
}

// The live image's block at `offset` (g_deviceImage).
std::uint8_t* liveBlock(int offset);

// Crossover record: high-pass reference frequency, family, slope; then the same
// of the low-pass.
void writeCrossover(std::uint8_t* item, const CFilter& highPass, const CFilter& lowPass);
// Loads both filters from a crossover record without marking them: frequency
// (as set and reference), family and slope (limited to their tables), then one
// SyncRefFreq(0) each.
void loadCrossover(const std::uint8_t* item, CFilter& highPass, CFilter& lowPass);

} // namespace chimage
