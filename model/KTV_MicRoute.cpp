#include "model/KTV_MicRoute.h"

#include "model/Globals.h"

namespace {
constexpr std::uint32_t kMicPen = 0x003380FFu; // RGB(255,128,51)
constexpr std::uint32_t kMicCurve = 0xFFFF8033u; // ARGB(255,255,128,51)
constexpr int kMicLastBand = CMIC_InData::kBands - 1;
} // namespace

CKTV_MicRoute::CKTV_MicRoute()
{
    CreateInputs();
}
CKTV_MicRoute::~CKTV_MicRoute()
{
    DeleteAll();
}

void CKTV_MicRoute::CreateInputs()
{
    auto mic = std::make_unique<CMIC_InData>();
    mic->SetPenColor(kMicPen);
    mic->SetCurveColor(kMicCurve);
    mic->SetName("Mic 1");
    mic->SetChannel(0);
    mic->InitEq(kMicLastBand, CMIC_InData::kCrossoverItem);
    m_items.push_back(std::move(mic));
}
