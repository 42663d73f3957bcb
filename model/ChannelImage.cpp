#include "model/ChannelImage.h"

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/ParamImage.h"

std::uint32_t ArgbValue(const Argb& c)
{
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

} // namespace chimage
