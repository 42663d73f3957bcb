#pragma once
// Byte helpers the channel objects share to move their values in and out of the
// 8-byte item slots of a parameter-image block. Every access names its slot and
// offset inside the block, so nothing is written outside the block it belongs to.

#include "model/CurveGeometry.h"
#include "model/DataDefine.h"
#include "model/ParamImage.h"

#include <array>
#include <cstdint>

class CFilter;
class CKTVEQ;
struct Argb;

// 0xAARRGGBB of a colour, the form the channel objects keep their curve colour in.
std::uint32_t ArgbValue(const Argb& c);

namespace chimage {

// A 16-bit field read as the signed value some channel fields keep.
inline std::int16_t getS16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(ReadLe16(p));
}
inline std::uint8_t* slot(std::uint8_t* block, int item)
{
    return block + item * kParamItemSize;
}
inline const std::uint8_t* slot(const std::uint8_t* block, int item)
{
    return block + item * kParamItemSize;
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

// The x positions of a channel's curve for a plot of width x height (integer
// points at mid height); the y values come from copyCurveY.
void layoutCurve(std::array<curve::Point, kCurvePoints>& points, std::array<curve::PointF, kCurvePoints>& pointsF,
    int width, int height);
// The equaliser's summed curve (CKTVEQ::SumResponse) into the channel's points.
void copyCurveY(const CKTVEQ& eq, std::array<curve::Point, kCurvePoints>& points,
    std::array<curve::PointF, kCurvePoints>& pointsF);

} // namespace chimage
