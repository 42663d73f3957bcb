// Preset files as a hostile writer would make them: codes past their tables on a
// tweeter, filler where values should be, and a magic stored as 16-bit characters.

#include "DocumentFixture.h"

#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "platform/ByteArchive.h"

#include <cstring>
#include <string>

using namespace doctest;

namespace {

constexpr std::size_t kPresetLiveAt = 17; // after the counted magic
constexpr std::size_t kAllPresetsLiveAt = 20 + kMachinePresets * kParamImageSize;

std::vector<std::uint8_t> saved(CKWM471Doc& doc, bool all)
{
    plat::ArchiveWriter ar;
    EXPECT_EQ(all ? doc.SerializeAllPresets(ar) : doc.SerializePreset(ar), 1);
    return ar.data();
}

int load(CKWM471Doc& doc, bool all, const std::vector<std::uint8_t>& f)
{
    plat::ArchiveReader in(f);
    return all ? doc.SerializeAllPresets(in) : doc.SerializePreset(in);
}

} // namespace

TEST_F(DocumentTest, TweeterHighPassStaysOnWhateverSlopeCodeAFileCarries)
{
    // Output 5 (index 4) is a tweeter position at start-up; a slope code past the
    // table used to pass the fix-up and then limit to "off".
    const int tweeter = 4;
    ASSERT_TRUE(IsHighUnitSpeakerType(g_outputSpeakerType[tweeter]));
    for (bool all : { false, true }) {
        for (int code : { 8, 9, 10, 64, 200, 255 }) {
            SCOPED_TRACE(std::string(all ? "all presets" : "preset") + ", slope code " + std::to_string(code));
            std::vector<std::uint8_t> f = saved(*m_doc, all);
            const std::size_t x = (all ? kAllPresetsLiveAt : kPresetLiveAt) + ImageOutputOffset(tweeter)
                + kOutItemCrossover * kParamItemSize;
            f[x + 3] = static_cast<std::uint8_t>(code);
            ASSERT_EQ(load(*m_doc, all, f), 1);
            EXPECT_EQ(m_doc->GetData().GetOutData(tweeter)->GetCrossover().highPassSlope, 7);
            EXPECT_EQ(
                CrossoverRecord::FromBytes(g_imageOutputs[tweeter] + kOutItemCrossover * kParamItemSize).highPassSlope,
                7);
            // Any other output keeps the limited code: off.
            f[x + 3] = 0;
            const std::size_t y
                = (all ? kAllPresetsLiveAt : kPresetLiveAt) + ImageOutputOffset(0) + kOutItemCrossover * kParamItemSize;
            ASSERT_FALSE(IsHighUnitSpeakerType(g_outputSpeakerType[0]));
            f[y + 3] = static_cast<std::uint8_t>(code);
            ASSERT_EQ(load(*m_doc, all, f), 1);
            EXPECT_EQ(m_doc->GetData().GetOutData(0)->GetCrossover().highPassSlope, kSlopeCodeOff);
        }
    }
}

TEST_F(DocumentTest, FillerFileLoadsWithinTheLimitsAndStoresBackStably)
{
    for (bool all : { false, true }) {
        SCOPED_TRACE(all ? "all presets" : "preset");
        std::vector<std::uint8_t> f = saved(*m_doc, all);
        const std::size_t at = all ? kAllPresetsLiveAt : kPresetLiveAt;
        std::memset(f.data() + at, 0xA5, kParamImageSize);
        f[at + kLockRecordOffset] = kLockMarkerUnlocked;
        ASSERT_EQ(load(*m_doc, all, f), 1);
        for (int j = 0; j < kOutputs; ++j) {
            const CKTV_OutData* out = m_doc->GetData().GetOutData(j);
            EXPECT_TRUE(out->GetGain() >= 0 && out->GetGain() <= 600) << j << ": " << out->GetGain();
            EXPECT_TRUE(out->GetDelay() >= 0 && out->GetDelay() <= 960) << j << ": " << out->GetDelay();
            for (int b = 0; b < out->GetFilterCount(); ++b) {
                const int hz = out->GetEq().GetAt(b)->GetFreq();
                EXPECT_TRUE(hz >= 20 && hz <= 20000) << j << "/" << b << ": " << hz;
            }
        }
        // What it stores now loads and stores again to the very same bytes.
        const std::vector<std::uint8_t> first = saved(*m_doc, all);
        ASSERT_EQ(load(*m_doc, all, first), 1);
        EXPECT_EQ(saved(*m_doc, all), first);
    }
}

TEST_F(DocumentTest, MagicStoredAsSixteenBitCharactersIsAccepted)
{
    // The files' writer read a 16-bit-character string into its own code page, so
    // the magic in that form names the same kind of file.
    std::vector<std::uint8_t> f = saved(*m_doc, false);
    const std::string magic = kPresetFileMagic;
    std::vector<std::uint8_t> wide = { 0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(magic.size()) };
    for (char c : magic) {
        wide.push_back(static_cast<std::uint8_t>(c));
        wide.push_back(0);
    }
    wide.insert(wide.end(), f.begin() + kPresetLiveAt, f.end());
    setKnownModelState();
    ASSERT_EQ(load(*m_doc, false, wide), 1);
    EXPECT_EQ(saved(*m_doc, false), f);

    // Another kind's magic in the same form is still another kind.
    wide[4] = 'X';
    EXPECT_EQ(load(*m_doc, false, wide), 0);
}
