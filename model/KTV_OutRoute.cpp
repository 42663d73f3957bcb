/*
 * Builds the twelve output channels as the container is constructed. CreateOutputs takes colours,
 * names, drag modes and speaker types from tables indexed by channel, sets up one output
 * completely, then moves it into m_items. The destructor empties the container through DeleteAll.
 */
#include "model/KTV_OutRoute.h"

#include "model/ChannelImage.h"
#include "model/Globals.h"
#include "model/SpeakerRules.h"

#include <array>

namespace {
constexpr int kOutLastBand = CKTV_OutData::kBands - 1;
constexpr int kOutCrossoverItem = CKTV_OutData::kItemCrossover;
constexpr int kHighPassHz = 20;
constexpr int kLowPassHz = 20000;
// COLORREF 0x00BBGGRR.
constexpr std::array<std::uint32_t, CKTV_OutRoute::kOutputs> kPen = {
    0x000000FFu, // RGB(255,0,0)
    0x0000C000u, // RGB(0,192,0)
    0x00C08080u, // RGB(128,128,192)
    0x00FF40FFu, // RGB(255,64,255)
    0x00C0C000u, // RGB(0,192,192)
    0x0000A8C0u, // RGB(192,168,0)
    0x0000807Du, // RGB(125,128,0)
    0x00FF0000u, // RGB(0,0,255)
    0x0000807Du, // RGB(125,128,0)
    0x00FF0000u, // RGB(0,0,255)
    0x00C82800u, // RGB(0,40,200)
    0x00960028u, // RGB(40,0,150)
};
// An empty entry skips SetName, so outputs 6 to 11 keep the name their constructor gave them.
constexpr std::array<const char*, CKTV_OutRoute::kOutputs> kNames
    = { "FL", "FR", "SL", "SR", "Center", "ULF", "", "", "", "", "", "" };
constexpr std::array<int, CKTV_OutRoute::kOutputs> kHighPassDragModes = { 11, 10, 9, 11, 10, 9, 9, 9, 9, 9, 9, 9 };
} // namespace

CKTV_OutRoute::CKTV_OutRoute()
{
    CreateOutputs();
}
CKTV_OutRoute::~CKTV_OutRoute()
{
    DeleteAll();
}

// Appends without clearing, so a second call on a filled container would add twelve more outputs.
void CKTV_OutRoute::CreateOutputs()
{
    for (int i = 0; i < CKTV_OutRoute::kOutputs; ++i) {
        auto out = std::make_unique<CKTV_OutData>();
        out->SetPenColor(kPen[i]);
        // Unlike the COLORREF pen, the curve colour is converted by ArgbValue first.
        out->SetCurveColor(ArgbValue(g_outColours[i]));
        if (kNames[i][0] != '\0')
            out->SetName(kNames[i]);
        out->InitEq(kOutLastBand, kOutCrossoverItem, kHighPassDragModes[i], kHighPassHz, kLowPassHz);
        out->SetSpeakerType(g_outputSpeakerType[i]);
        out->SetChannelIndex(i);
        m_items.push_back(std::move(out));
    }
}
