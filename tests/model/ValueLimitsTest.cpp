// Values from outside (files, the device) are limited where they enter: filler a
// device may hold, codes past their tables, the tweeter protection on such codes,
// and the writers that put values back on the wire.

#include "model/ValueLimits.h"
#include "model/InitAllData.h"
#include "model/SpeakerRules.h"
#include "tests/model/ChannelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int s16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}
int u16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}
const std::uint8_t* itemOf(const std::uint8_t* block, int n)
{
    return block + 8 * n;
}

// The ranges the device takes, field by field, written out apart from the code.
void expectBandInRange(const std::uint8_t* p)
{
    const int freq = u16(p), gain = u16(p + 2), bw = u16(p + 4);
    EXPECT_TRUE(freq >= 20 && freq <= 20000) << freq;
    EXPECT_TRUE(gain == 600 || (gain >= 400 && gain <= 800)) << gain;
    EXPECT_LE(bw, 295);
    EXPECT_LE(p[6], 8);
    EXPECT_LE(p[7], 2);
}
void expectCrossoverInRange(const std::uint8_t* p)
{
    EXPECT_TRUE(u16(p) >= 20 && u16(p) <= 20000) << u16(p);
    EXPECT_LE(p[2], 2);
    EXPECT_LE(p[3], 8);
    EXPECT_TRUE(u16(p + 4) >= 20 && u16(p + 4) <= 20000) << u16(p + 4);
    EXPECT_LE(p[6], 2);
    EXPECT_LE(p[7], 8);
}
// The link-group byte is only written when the groups are reset, so a fill leaves
// it as it was.
void expectOutputInRange(const std::uint8_t* block, bool withLinkGroup = true)
{
    for (int b = 0; b < 31; ++b)
        expectBandInRange(itemOf(block, b));
    const std::uint8_t* basic = itemOf(block, 31);
    EXPECT_LE(basic[0], 1);
    EXPECT_LE(basic[1], 1);
    EXPECT_TRUE(s16(basic + 2) >= 0 && s16(basic + 2) <= 600) << s16(basic + 2);
    EXPECT_TRUE(s16(basic + 4) >= 0 && s16(basic + 4) <= 960) << s16(basic + 4);
    EXPECT_LE(basic[6], 1);
    EXPECT_LE(basic[7], 24);
    expectCrossoverInRange(itemOf(block, 32));
    for (int i = 0; i < 16; ++i)
        EXPECT_LE(itemOf(block, 33)[i], 100);
    const std::uint8_t* lim = itemOf(block, 35);
    EXPECT_TRUE(s16(lim) >= 0 && s16(lim) <= 420);
    EXPECT_TRUE(s16(lim + 2) >= 20 && s16(lim + 2) <= 200);
    EXPECT_TRUE(s16(lim + 4) >= 20 && s16(lim + 4) <= 20000);
    if (withLinkGroup) {
        EXPECT_LT(lim[7], 12);
    }
}

class ValueLimits : public ChannelFixture { };

} // namespace

TEST_F(ValueLimits, FillerBecomesValuesTheDeviceTakesAndValidImagesStayAsTheyAre)
{
    // What the program writes itself is within every limit: limiting must not
    // touch it.
    data->FillImage();
    const ParamImage defaults = g_deviceImage;
    ParamImage copy = defaults;
    limits::Image(copy);
    EXPECT_EQ(std::memcmp(copy.data(), defaults.data(), ParamImage::size()), 0);

    for (std::uint8_t filler : { std::uint8_t { 0x00 }, std::uint8_t { 0xA5 }, std::uint8_t { 0xFF } }) {
        SCOPED_TRACE(static_cast<int>(filler));
        ParamImage image;
        std::memset(image.data(), filler, ParamImage::size());
        limits::Image(image);
        for (int j = 0; j < kOutputs; ++j)
            expectOutputInRange(image.output(j));
        for (int k = 0; k < kMusicInputs; ++k) {
            for (int b = 0; b < 31; ++b)
                expectBandInRange(itemOf(image.music(k), b));
            EXPECT_LE(u16(itemOf(image.music(k), 31) + 6), 600);
            expectCrossoverInRange(itemOf(image.music(k), 32));
        }
        // Names and the lock record are the device's own business.
        EXPECT_EQ(image.output(0)[288], filler);
        EXPECT_EQ(image.bytes[0], filler);
        // Once limited, limiting again changes nothing.
        ParamImage again = image;
        limits::Image(again);
        EXPECT_EQ(std::memcmp(again.data(), image.data(), ParamImage::size()), 0);
    }
}

TEST_F(ValueLimits, ADataSetLoadedFromFillerHoldsAndSendsOnlyLimitedValues)
{
    // A device whose image is unscrambled filler: 0xA5A5 reads as gain -23131 and
    // as a band at 42405 Hz.
    ParamImage filler;
    std::memset(filler.data(), 0xA5, ParamImage::size());
    data->LoadFromImage(filler, CKTV_Data::kLoadKindLive);
    for (int j = 0; j < kOutputs; ++j) {
        const CKTV_OutData* out = data->GetOutData(j);
        EXPECT_TRUE(out->GetGain() >= 0 && out->GetGain() <= 600) << out->GetGain();
        EXPECT_TRUE(out->GetDelay() >= 0 && out->GetDelay() <= 960) << out->GetDelay();
        EXPECT_LE(out->GetSpeakerType(), 24);
    }
    EXPECT_EQ(data->GetOutData(3)->GetBand(0)->GetFreq(), 20000);
    EXPECT_EQ(data->GetOutData(3)->GetGain(), 0);

    // What goes back to the device is what the objects hold.
    std::memset(g_deviceImage.data(), 0xA5, ParamImage::size());
    data->FillImage();
    for (int j = 0; j < kOutputs; ++j) {
        SCOPED_TRACE(j);
        expectOutputInRange(g_deviceImage.output(j), false);
    }
}

TEST_F(ValueLimits, WritersNeverSendAValueTheDeviceCannotTake)
{
    CKTV_OutData* out = data->GetOutData(2);
    out->SetGain(-23131);
    out->SetDelay(5000);
    out->SetLimiterThreshold(-5);
    out->SetLimiterAttack(999);
    out->SetLimiterRelease(0);
    out->SetMixLevel1(250);
    out->WriteBasicItem();
    out->WriteLimiterItem();
    out->WriteMixLowItem();
    const std::uint8_t* block = g_deviceImage.output(2);
    EXPECT_EQ(s16(itemOf(block, 31) + 2), 0);
    EXPECT_EQ(s16(itemOf(block, 31) + 4), 960);
    EXPECT_EQ(s16(itemOf(block, 35)), 0);
    EXPECT_EQ(s16(itemOf(block, 35) + 2), 200);
    EXPECT_EQ(s16(itemOf(block, 35) + 4), 20);
    EXPECT_EQ(itemOf(block, 33)[0], 100);
}

TEST_F(ValueLimits, TweeterKeepsItsHighPassWhateverSlopeCodeArrives)
{
    // Output 4 is a high-frequency unit in the defaults.
    const int tweeter = 4;
    ASSERT_TRUE(IsHighUnitSpeakerType(g_outputSpeakerType[tweeter]));
    for (int code : { 8, 9, 10, 127, 200, 255 }) {
        SCOPED_TRACE(code);
        std::uint8_t* x = g_imageOutputs[tweeter] + 8 * kOutItemCrossover;
        CrossoverRecord r = CrossoverRecord::FromBytes(x);
        r.highPassSlope = static_cast<std::uint8_t>(code);
        r.ToBytes(x);

        // Either order of limiting and fix-up leaves the high-pass on.
        ParamImage fixFirst = g_deviceImage;
        FixHighUnitFilters();
        limits::Image(g_deviceImage);
        EXPECT_EQ(CrossoverRecord::FromBytes(x).highPassSlope, 7);
        g_deviceImage = fixFirst;
        limits::Image(g_deviceImage);
        FixHighUnitFilters();
        EXPECT_EQ(CrossoverRecord::FromBytes(x).highPassSlope, 7);

        data->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
        EXPECT_EQ(data->GetOutData(tweeter)->GetHighPass()->GetSlope(), 7);
    }
}

TEST_F(ValueLimits, AWholePresetFollowsThePositionsItIsGivenNotTheCurrentOnes)
{
    // A stored preset is judged by the positions that come with it: here output 0
    // becomes a tweeter and output 4 (a tweeter now) a woofer.
    std::uint8_t positions[kOutputs] = {};
    std::copy_n(g_outputSpeakerType, kOutputs, positions);
    ASSERT_FALSE(IsHighUnitSpeakerType(positions[0]));
    ASSERT_TRUE(IsHighUnitSpeakerType(positions[4]));
    positions[0] = kSpFlTweeter;
    positions[4] = kSpFlWoofer;

    ParamImage image;
    std::memset(image.data(), 0xA5, ParamImage::size());
    for (int j : { 0, 4 }) {
        CrossoverRecord off;
        off.highPassFreq = 5;
        off.highPassSlope = 0xEE;
        off.lowPassFreq = 3;
        off.ToBytes(image.output(j) + 8 * kOutItemCrossover);
    }
    const ParamImage liveBefore = g_deviceImage;
    limits::Preset(image, positions);

    const CrossoverRecord tweeter = CrossoverRecord::FromBytes(image.output(0) + 8 * kOutItemCrossover);
    EXPECT_EQ(tweeter.highPassSlope, 7);
    EXPECT_EQ(tweeter.highPassFreq, 20);
    EXPECT_EQ(tweeter.lowPassFreq, 20000);
    const CrossoverRecord woofer = CrossoverRecord::FromBytes(image.output(4) + 8 * kOutItemCrossover);
    EXPECT_EQ(woofer.highPassSlope, kSlopeCodeOff);
    for (int j = 0; j < kOutputs; ++j)
        expectOutputInRange(image.output(j));
    // Only the image given changes.
    EXPECT_EQ(std::memcmp(g_deviceImage.data(), liveBefore.data(), ParamImage::size()), 0);

    ParamImage again = image;
    limits::Preset(again, positions);
    EXPECT_EQ(std::memcmp(again.data(), image.data(), ParamImage::size()), 0);
}

TEST(ValueLimitsMaster, AVolumeTheStripCannotShowIsTakenAsZeroDecibels)
{
    const struct {
        int stored;
        int taken;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 60, 60 }, { 66, 66 }, { 67, 60 }, { 200, 60 }, { 0xFFFF, 60 }, { -1, 60 } };
    for (const auto& c : cases)
        EXPECT_EQ(limits::MasterVolume(c.stored), c.taken) << c.stored;
}

TEST(ValueLimitsMaster, SystemBytesKeepWhatTheProgramsOwnControlsSet)
{
    // Byte by byte of the system block: the edges the dialogs allow stay, values
    // past them come down to the edge, the two switches read as set when not 0.
    const struct {
        int at;
        std::uint8_t stored;
        std::uint8_t taken;
    } cases[] = {
        { kSystemSettingByte2, 100, 100 },
        { kSystemSettingByte2, 101, 100 },
        { kSystemNoiseThresholdByte, 0, 0 },
        { kSystemNoiseThresholdByte, 80, 80 },
        { kSystemNoiseThresholdByte, 81, 80 },
        { kSystemNoiseThresholdByte, 200, 80 },
        { kSystemSourcePickedByte, 1, 1 },
        { kSystemSourcePickedByte, 9, 1 },
        { kSystemNoiseValueByte, 100, 100 },
        { kSystemNoiseValueByte, 250, 100 },
        { kSystemMasterOnByte, 0, 0 },
        { kSystemMasterOnByte, 1, 1 },
        { kSystemMasterOnByte, 7, 1 },
        { kSystemMasterOnByte, 255, 1 },
        { kSystemSettingByte7, 100, 100 },
        { kSystemSettingByte7, 255, 100 },
    };
    const std::uint8_t valid[kSystemDataSize] = { 66, 0, 100, 80, 0, 100, 1, 100 };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.at << " = " << int(c.stored));
        std::uint8_t block[kSystemDataSize];
        std::copy(std::begin(valid), std::end(valid), block);
        block[c.at] = c.stored;
        limits::SystemData(block);
        for (int i = 0; i < kSystemDataSize; ++i)
            EXPECT_EQ(block[i], i == c.at ? c.taken : valid[i]) << i;
    }
    // The master volume word goes as MasterVolume takes it.
    std::uint8_t block[kSystemDataSize] = { 200, 0, 0, 55, 0, 0, 1, 0 };
    limits::SystemData(block);
    EXPECT_EQ(u16(block), 60);
    EXPECT_EQ(block[kSystemNoiseThresholdByte], 55);

    // The advanced settings: g_advByteB 0..120, g_advByteD 2..30, the reserved
    // bytes as they stand.
    const std::uint8_t adv[kAdvSettingsSize] = { 0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 200, 0xAA, 0 };
    std::uint8_t limited[kAdvSettingsSize];
    std::copy(std::begin(adv), std::end(adv), limited);
    limits::AdvSettings(limited);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(limited), std::end(limited)),
        (std::vector<std::uint8_t> { 0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 120, 0xAA, 2 }));
    limited[kAdvByteDIndex] = 31;
    limits::AdvSettings(limited);
    EXPECT_EQ(limited[kAdvByteDIndex], 30);
    limited[kAdvByteDIndex] = 30;
    limited[kAdvByteBIndex] = 120;
    limits::AdvSettings(limited);
    EXPECT_EQ(limited[kAdvByteDIndex], 30);
    EXPECT_EQ(limited[kAdvByteBIndex], 120);
}
