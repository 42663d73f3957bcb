// Preset files as a hostile writer would make them: codes past their tables on a
// tweeter, filler where values should be, and a magic stored as 16-bit characters.

#include "DocumentFixture.h"

#include "link/OutputScramble.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "model/ValueLimits.h"
#include "platform/ByteArchive.h"

#include <cstring>
#include <string>

using namespace doctest;

namespace {

constexpr std::size_t kPresetLiveAt = 17; // after the counted magic
constexpr std::size_t kAllPresetsLiveAt = 20 + kMachinePresets * kParamImageSize;
constexpr std::size_t kAllPresetsMasterVolumeAt = 35028;
constexpr std::size_t kAllPresetsPositionsAt = 35036;

// Where stored preset p (1..6) of an all-presets file starts.
constexpr std::size_t storedAt(int p)
{
    return 20 + static_cast<std::size_t>(p - 1) * kParamImageSize;
}
std::uint8_t* itemIn(std::uint8_t* block, int item)
{
    return block + item * kParamItemSize;
}
void scrambleOutputs(ParamImage& image)
{
    for (int j = 0; j < kOutputs; ++j)
        dsplink::scrambleBytes(
            std::span<std::uint8_t>(image.output(j), kLockMarkerInBlock), dsplink::outputScrambleMask());
}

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

TEST_F(DocumentTest, AnAllPresetsFileGivesTheStoredPresetsAndTheMasterVolumeOnlyLimitedValues)
{
    setKnownModelState();
    std::vector<std::uint8_t> f = saved(*m_doc, true);
    ParamImage valid;
    std::memcpy(valid.data(), f.data() + kAllPresetsLiveAt, kParamImageSize);
    for (int p = 1; p <= kMachinePresets; ++p)
        std::memcpy(f.data() + storedAt(p), valid.data(), kParamImageSize);

    // The master volume the strip cannot show.
    f[kAllPresetsMasterVolumeAt] = 200;
    f[kAllPresetsMasterVolumeAt + 1] = 0;
    // The file makes output 1 a front-left tweeter; output 5 holds that position
    // now and, coming later, loses it.
    ASSERT_TRUE(IsHighUnitSpeakerType(g_outputSpeakerType[4]));
    f[kAllPresetsPositionsAt + 0] = kSpFlTweeter;
    f[kAllPresetsPositionsAt + 4] = kSpFlTweeter;

    // Stored preset 3, edited by hand: a band at 42405 Hz, a gain and slope codes
    // out of range, and both outputs' high-pass switched off below 20 Hz.
    ParamImage edited = valid;
    WriteLe16(itemIn(edited.output(2), 5), 42405);
    WriteLe16(itemIn(edited.output(2), kOutItemBasic) + 2, 0xA5A5);
    itemIn(edited.output(2), 7)[6] = 99; // band slope code
    itemIn(edited.output(7), kOutItemCrossover)[7] = 200; // low-pass slope
    WriteLe16(itemIn(edited.music(1), kMusicItemBasic) + 6, 5000);
    for (int j : { 0, 4 }) {
        std::uint8_t* x = itemIn(edited.output(j), kOutItemCrossover);
        WriteLe16(x, 10);
        x[3] = kSlopeCodeOff;
    }
    std::memcpy(f.data() + storedAt(3), edited.data(), kParamImageSize);

    // Stored preset 5 was locked on the device: its output blocks are scrambled,
    // and one gain in them is out of range once unscrambled.
    ParamImage locked = valid;
    WriteLe16(itemIn(locked.output(1), kOutItemBasic) + 2, 0x7000);
    scrambleOutputs(locked);
    locked.bytes[kLockRecordOffset] = kLockMarkerLocked;
    std::memcpy(f.data() + storedAt(5), locked.data(), kParamImageSize);

    ASSERT_EQ(load(*m_doc, true, f), 1);

    EXPECT_EQ(ReadLe16(g_systemData + kSystemMasterVolumeByte), 60);
    // Untouched presets stay byte for byte.
    for (int p : { 1, 2, 4, 6 })
        EXPECT_EQ(std::memcmp(g_machinePresets[p - 1].data(), valid.data(), kParamImageSize), 0) << p;

    ParamImage three = g_machinePresets[2];
    EXPECT_EQ(ReadLe16(itemIn(three.output(2), 5)), 20000);
    EXPECT_EQ(static_cast<std::int16_t>(ReadLe16(itemIn(three.output(2), kOutItemBasic) + 2)), 0);
    EXPECT_LE(itemIn(three.output(2), 7)[6], kSlopeCodeMax);
    EXPECT_LE(itemIn(three.output(7), kOutItemCrossover)[7], kSlopeCodeMax);
    EXPECT_EQ(ReadLe16(itemIn(three.music(1), kMusicItemBasic) + 6), 600);
    const CrossoverRecord tweeter = CrossoverRecord::FromBytes(itemIn(three.output(0), kOutItemCrossover));
    EXPECT_EQ(tweeter.highPassSlope, 7);
    EXPECT_EQ(tweeter.highPassFreq, 20);
    // Output 5 is no tweeter with this file's positions: its high-pass stays off.
    EXPECT_EQ(CrossoverRecord::FromBytes(itemIn(three.output(4), kOutItemCrossover)).highPassSlope, kSlopeCodeOff);
    // What the device gets back is what limiting it once more leaves as it is.
    ParamImage again = three;
    limits::Image(again);
    EXPECT_EQ(std::memcmp(again.data(), three.data(), kParamImageSize), 0);

    // The locked preset keeps its marker and stays scrambled, with the gain limited.
    ParamImage five = g_machinePresets[4];
    EXPECT_EQ(five.bytes[kLockRecordOffset], kLockMarkerLocked);
    scrambleOutputs(five);
    five.bytes[kLockRecordOffset] = valid.bytes[kLockRecordOffset];
    ParamImage expected = valid;
    WriteLe16(itemIn(expected.output(1), kOutItemBasic) + 2, 600);
    EXPECT_EQ(std::memcmp(five.data(), expected.data(), kParamImageSize), 0);

    // The next file carries what was kept.
    const std::vector<std::uint8_t> next = saved(*m_doc, true);
    EXPECT_EQ(next[kAllPresetsMasterVolumeAt], 60);
    EXPECT_EQ(next[kAllPresetsMasterVolumeAt + 1], 0);
    EXPECT_EQ(std::memcmp(next.data() + storedAt(3), g_machinePresets[2].data(), kParamImageSize), 0);
}
