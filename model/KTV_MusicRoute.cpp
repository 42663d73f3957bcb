#include "model/KTV_MusicRoute.h"

#include "model/Globals.h"

#include <array>

namespace {
constexpr int kMusicLastBand = CMusic_InData::kBands - 1;
constexpr int kFirstMusicGain = 450;
// COLORREF 0x00BBGGRR and ARGB 0xAARRGGBB.
constexpr std::array<std::uint32_t, CKTV_MusicRoute::kInputs> kPen = {
    0x00FFFF00u, // RGB(0,255,255)
    0x007B12DFu, // RGB(223,18,123)
    0x00C07B02u, // RGB(2,123,192)
    0x0000FFFFu, // RGB(255,255,0)
};
constexpr std::array<std::uint32_t, CKTV_MusicRoute::kInputs> kCurve = {
    0xFF00FFFFu,
    0xFFDF127Bu,
    0xFF027BC0u,
    0xFFFFFF00u,
};
constexpr std::array<const char*, CKTV_MusicRoute::kInputs> kNames = { "Music 1", "Music 2", "Music 3", "Music 4" };
} // namespace

CKTV_MusicRoute::CKTV_MusicRoute()
{
    CreateInputs();
}
CKTV_MusicRoute::~CKTV_MusicRoute()
{
    DeleteAll();
}

void CKTV_MusicRoute::CreateInputs()
{
    for (int k = 0; k < kInputs; ++k) {
        auto in = std::make_unique<CMusic_InData>();
        in->SetPenColor(kPen[k]);
        in->SetCurveColor(kCurve[k]);
        in->SetName(kNames[k]);
        if (k == 0)
            in->SetGain(kFirstMusicGain);
        in->SetChannel(k);
        in->InitEq(kMusicLastBand, CMusic_InData::kCrossoverItem);
        m_items.push_back(std::move(in));
    }
}
