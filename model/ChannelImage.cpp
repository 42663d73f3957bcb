/*
 * Moves crossover settings between a channel's two filters and their item slot, and fills the
 * points of a channel's response curve. Writing and loading both go through CrossoverRecord, so
 * the two directions share one byte layout. For a curve, layoutCurve sets the x positions and
 * copyCurveY later replaces only the heights; until then the float points keep whatever y they
 * had.
 */
#include "model/ChannelImage.h"

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/ParamImage.h"

std::uint32_t ArgbValue(const Argb& c)
{
    // Each byte is widened to 32 unsigned bits before its shift, so an alpha of 0x80 or more
    // cannot run into the sign bit of an int.
    return (std::uint32_t { c.a } << 24) | (std::uint32_t { c.r } << 16) | (std::uint32_t { c.g } << 8) | c.b;
}

namespace chimage {

std::uint8_t* liveBlock(int offset)
{
    return g_deviceImage.data() + offset;
}

void writeCrossover(std::uint8_t* item, const CFilter& highPass, const CFilter& lowPass)
{
    CrossoverRecord r;
    r.highPassFreq = static_cast<std::uint16_t>(highPass.GetRefFreq());
    r.highPassFamily = static_cast<std::uint8_t>(highPass.GetFamily());
    r.highPassSlope = static_cast<std::uint8_t>(highPass.GetSlope());
    r.lowPassFreq = static_cast<std::uint16_t>(lowPass.GetRefFreq());
    r.lowPassFamily = static_cast<std::uint8_t>(lowPass.GetFamily());
    r.lowPassSlope = static_cast<std::uint8_t>(lowPass.GetSlope());
    r.ToBytes(item);
}

void loadCrossover(const std::uint8_t* item, CFilter& highPass, CFilter& lowPass)
{
    // Family and slope index the response tables.
    const CrossoverRecord r = CrossoverRecord::FromBytes(item).Checked();
    highPass.SetFreq(r.highPassFreq, 0);
    highPass.SetFamily(r.highPassFamily, 0);
    highPass.SetSlope(r.highPassSlope, 0);
    highPass.SyncRefFreq(0);
    lowPass.SetFreq(r.lowPassFreq, 0);
    lowPass.SetFamily(r.lowPassFamily, 0);
    lowPass.SetSlope(r.lowPassSlope, 0);
    lowPass.SyncRefFreq(0);
}

void layoutCurve(std::array<curve::Point, kCurvePoints>& points, std::array<curve::PointF, kCurvePoints>& pointsF,
    int width, int height)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Truncation comes before the margin is added: at width 600 the 19.7 Hz point lies at
        // -1.31, which gives 39 here and about 38.69 in the float array.
        points[i] = { FreqToGraphX(g_curveFreqs[i], width) + curve::kPlotLeft, height / 2 };
        pointsF[i].x = FreqToGraphXF(g_curveFreqs[i], width) + curve::kPlotLeft;
    }
}

void copyCurveY(const CKTVEQ& eq, std::array<curve::Point, kCurvePoints>& points,
    std::array<curve::PointF, kCurvePoints>& pointsF)
{
    const auto& pts = eq.GetCurvePoints();
    const auto& ptsF = eq.GetCurvePointsF();
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].y = pts[i].y;
        pointsF[i].y = ptsF[i].y;
    }
}

} // namespace chimage
