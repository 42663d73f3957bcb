// The byte layout of the parameter image and the codecs of its records.

#include "model/ParamImage.h"
#include "model/Globals.h"
#include "model/InitAllData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The blocks follow one another after 32 leading bytes: the effect ends at 32 + 152 = 184, the
// microphone at 296, the four music inputs at 296 + 4 * 288 = 1448 and the twelve outputs at 1448
// + 12 * 296 = 5000.
TEST(ParamImage, EveryBlockSitsAtItsOffsetAndTheLastEndsAt5000)
{
    struct Case {
        int blockType, channel, offset, size;
    };
    const Case cases[] = {
        { kBlockTypeEffect, 0, 32, 152 },
        { kBlockTypeMic, 0, 184, 112 },
        { kBlockTypeMusic, 0, 296, 288 },
        { kBlockTypeMusic, 3, 1160, 288 },
        { kBlockTypeOutput, 0, 1448, 296 },
        { kBlockTypeOutput, 5, 2928, 296 },
        { kBlockTypeOutput, 11, 4704, 296 },
    };
    ParamImage image;
    for (const Case& c : cases) {
        const std::uint8_t* block = image.blockOf(c.blockType, c.channel);
        // A null block ends the test here, before the pointer subtraction.
        ASSERT_NE(block, nullptr) << c.blockType << "/" << c.channel;
        EXPECT_EQ(block - image.data(), c.offset) << c.blockType << "/" << c.channel;
        EXPECT_EQ(BlockSizeOf(c.blockType), c.size);
    }
    EXPECT_EQ(sizeof(ParamImage), 5000u);
    EXPECT_EQ(image.output(11) + kOutputBlockSize, image.data() + 5000);
    EXPECT_EQ(image.music(3) + kMusicBlockSize, image.output(0));
    // The named blocks of the live image are the same bytes.
    EXPECT_EQ(g_imageEffect, g_deviceImage.data() + 32);
    // These are pointers into g_deviceImage, so a write through either name is seen through the
    // other.
    EXPECT_EQ(g_imageMic, g_deviceImage.data() + 184);
    for (int k = 0; k < kMusicInputs; ++k)
        EXPECT_EQ(g_imageMusicInputs[k], g_deviceImage.data() + 296 + 288 * k);
    for (int j = 0; j < kOutputs; ++j)
        EXPECT_EQ(g_imageOutputs[j], g_deviceImage.data() + 1448 + 296 * j);
}

// itemOf returns null instead of a pointer outside the block. The last item is block size / 8 - 1:
// 36 for an output, 35 for music, 13 for the microphone, 18 for the effect. Item 37 of output 11
// would start at 4704 + 296 = 5000, past the image.
TEST(ParamImage, AddressesOutsideTheBlocksAreRefused)
{
    struct Case {
        int blockType, channel, item;
        bool exists;
    };
    const Case cases[] = {
        { kBlockTypeOutput, 11, 36, true },
        { kBlockTypeOutput, 11, 37, false },
        { kBlockTypeOutput, 12, 0, false },
        { kBlockTypeOutput, -1, 0, false },
        { kBlockTypeMusic, 3, 35, true },
        { kBlockTypeMusic, 3, 36, false },
        { kBlockTypeMusic, 4, 0, false },
        { kBlockTypeMic, 0, 13, true },
        { kBlockTypeMic, 0, 14, false },
        { kBlockTypeMic, 1, 0, false },
        { kBlockTypeEffect, 0, 18, true },
        { kBlockTypeEffect, 0, 19, false },
        { kBlockTypeSystem, 0, 0, false },
        { 7, 0, 0, false },
        { kBlockTypeOutput, 0, -1, false },
    };
    ParamImage image;
    for (const Case& c : cases) {
        const std::uint8_t* p = image.itemOf(c.blockType, c.channel, c.item);
        EXPECT_EQ(p != nullptr, c.exists) << c.blockType << "/" << c.channel << "/" << c.item;
        if (p != nullptr) {
            EXPECT_EQ(p, image.blockOf(c.blockType, c.channel) + 8 * c.item);
        }
    }
    // The lock record shares the name item of output 0: 1448 + 36 * 8 = 1736.
    EXPECT_EQ(image.itemOf(kBlockTypeOutput, 0, 36) - image.data(), kLockRecordOffset);
    EXPECT_EQ(kLockRecordOffset, 1736);
}

TEST(BandRecordCodec, GainCodesAtTheirBoundaries)
{
    struct Case {
        double dB;
        bool flat;
        int code;
    };
    // The code is 600 + 10 * dB, rounded to the nearest and held within 400 to 800: 12.34 gives
    // 723.4 and so 723, 19.96 gives 799.6 and so 800. A flat band is 600 whatever its dB, and NaN,
    // which has no place in the range, is 600 too.
    const Case cases[] = {
        { 20.0, false, 800 },
        { -20.0, false, 400 },
        { 0.0, false, 600 },
        { 0.0, true, 600 },
        { 12.0, true, 600 },
        { 0.1, false, 601 },
        { -0.1, false, 599 },
        { 12.34, false, 723 },
        { 19.96, false, 800 },
        { 35.0, false, 800 },
        { -35.0, false, 400 },
        { std::numeric_limits<double>::quiet_NaN(), false, 600 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandGainCode(c.dB, c.flat), c.code) << c.dB << (c.flat ? " flat" : "");
    EXPECT_DOUBLE_EQ(BandGainCodeToDb(800), 20.0);
    EXPECT_DOUBLE_EQ(BandGainCodeToDb(400), -20.0);
    EXPECT_NEAR(BandGainCodeToDb(600), 0.0, 1e-9);
    // The index is code - 400, held within 0 to 400, so 399 gives 0 and 65535 gives 400.
    EXPECT_EQ(BandGainIndexOfCode(600), 200);
    EXPECT_EQ(BandGainIndexOfCode(800), 400);
    EXPECT_EQ(BandGainIndexOfCode(399), 0);
    EXPECT_EQ(BandGainIndexOfCode(65535), 400);
}

TEST(BandRecordCodec, BandwidthIndexAtTheEnds)
{
    struct Case {
        double octaves;
        int index;
    };
    // The index is octaves * 100 - 5, held within 0 to 295: 1.17 gives 112. 0.57 has no exact
    // binary form, so cutting off instead of rounding could give 51.
    const Case cases[] = { { 3.00, 295 }, { 0.05, 0 }, { 1.17, 112 }, { 0.57, 52 }, { 0.06, 1 }, { 5.0, 295 },
        { 0.0, 0 }, { -1.0, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(BandwidthIndexOfOctaves(c.octaves), c.index) << c.octaves;
    for (int i : { 0, 1, 52, 112, 294, 295 })
        EXPECT_EQ(BandwidthIndexOfOctaves(BandwidthOctavesOfIndex(i)), i) << "round trip " << i;
}

TEST(BandRecordCodec, BytesAreLittleEndianInFieldOrder)
{
    // 1000 is 0x03E8 and is written E8 03, 600 becomes 58 02 and 52 becomes 34 00; the last two
    // fields take one byte each.
    const BandRecord r { 1000, 600, 52, 3, 2 };
    std::uint8_t bytes[8] {};
    r.ToBytes(bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 8), (Bytes { 0xE8, 0x03, 0x58, 0x02, 0x34, 0x00, 0x03, 0x02 }));
    EXPECT_EQ(BandRecord::FromBytes(bytes), r);
    const BandRecord top { 20000, 800, 295, 8, 2 };
    top.ToBytes(bytes);
    EXPECT_EQ(BandRecord::FromBytes(bytes), top);
}

TEST(BandRecordCodec, OutsideCodesAreBroughtIntoTheirTables)
{
    struct Case {
        BandRecord in, out;
    };
    // The fields are corrected in different ways. A gain outside 400 to 800 becomes 600, not the
    // nearer end; the bandwidth and the fourth field are held at their tops, 295 and 8; a fifth
    // field above 2 becomes 0. The frequency passes unchanged, even 0. So 399, 296, 9, 3 turns
    // into 600, 295, 8, 0.
    const Case cases[] = {
        { { 1000, 400, 295, 8, 2 }, { 1000, 400, 295, 8, 2 } }, // every field at its top
        { { 1000, 800, 0, 0, 0 }, { 1000, 800, 0, 0, 0 } },
        { { 1000, 399, 296, 9, 3 }, { 1000, 600, 295, 8, 0 } },
        { { 1000, 801, 65535, 255, 255 }, { 1000, 600, 295, 8, 0 } },
        { { 0, 0, 0, 0, 0 }, { 0, 600, 0, 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in.Checked(), c.out) << c.in.gainCode << "/" << c.in.bandwidthIndex;
}

TEST(CrossoverRecordCodec, BytesAndBoundaryCodes)
{
    const CrossoverRecord r { 20, 1, 6, 20000, 2, 8 };
    std::uint8_t bytes[8] {};
    r.ToBytes(bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 8), (Bytes { 0x14, 0x00, 0x01, 0x06, 0x20, 0x4E, 0x02, 0x08 }));
    EXPECT_EQ(CrossoverRecord::FromBytes(bytes), r);
    EXPECT_EQ(r.Checked(), r) << "family 2 and slope 8 are valid codes";

    // Family codes above 2 fall back to 0 and slopes above 8 to kSlopeCodeOff, while the
    // frequencies are left alone.
    const CrossoverRecord bad { 20, 3, 9, 20000, 255, 200 };
    const CrossoverRecord fixed = bad.Checked();
    EXPECT_EQ(fixed.highPassFamily, 0);
    EXPECT_EQ(fixed.highPassSlope, kSlopeCodeOff);
    EXPECT_EQ(fixed.lowPassFamily, 0);
    EXPECT_EQ(fixed.lowPassSlope, kSlopeCodeOff);
    EXPECT_EQ(fixed.highPassFreq, 20);
    EXPECT_EQ(fixed.lowPassFreq, 20000);
}

TEST(LimiterRecordCodec, ThreeWordsInOrder)
{
    const LimiterRecord r { 420, 200, 20000 };
    // The record is six bytes, not a whole item: it ends at 280 + 6 = 286 in an output block,
    // short of the link-group byte at 287.
    std::uint8_t bytes[6] {};
    r.ToBytes(bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 6), (Bytes { 0xA4, 0x01, 0xC8, 0x00, 0x20, 0x4E }));
    EXPECT_EQ(LimiterRecord::FromBytes(bytes), r);
}

TEST(LockRecord, MarkerAndPasswordInOutputZeroNameItem)
{
    ParamImage image;
    // The fill with 0x77 shows that the writer sets all eight bytes, the zero after the marker
    // included. Only the first six characters of the password fit.
    std::memset(image.output(0) + 288, 0x77, 8);
    WriteLockRecord(image, true, "12345678");
    const std::uint8_t* rec = image.output(0) + 288;
    EXPECT_EQ(Bytes(rec, rec + 8), (Bytes { 0x21, 0, '1', '2', '3', '4', '5', '6' }));
    EXPECT_TRUE(IsImageLocked(image));
    char pw[6] {};
    // The buffer has no room for a terminator after six characters, so the length comes from the
    // return value.
    EXPECT_EQ(ReadLockPassword(image, pw), 6u);
    EXPECT_EQ(std::string(pw, 6), "123456");

    // A shorter password is filled up with zeros, which removes the rest of the earlier one and
    // lets the length read back as 2.
    WriteLockRecord(image, false, "ab");
    EXPECT_EQ(Bytes(rec, rec + 8), (Bytes { 0x20, 0, 'a', 'b', 0, 0, 0, 0 }));
    EXPECT_FALSE(IsImageLocked(image));
    EXPECT_EQ(ReadLockPassword(image, pw), 2u);

    WriteLockRecord(image, false, nullptr);
    EXPECT_EQ(ReadLockPassword(image, pw), 0u);
}

// Only 0x20 means unlocked. Even a zero byte counts as locked, so an image has to be given its
// marker explicitly.
TEST(LockRecord, AnyMarkerButASpaceIsLocked)
{
    ParamImage image;
    for (int marker : { 0x00, 0x21, 0x41, 0xFF, 0x1F }) {
        image.output(0)[288] = static_cast<std::uint8_t>(marker);
        EXPECT_TRUE(IsImageLocked(image)) << marker;
    }
    WriteLockMarker(image, false);
    EXPECT_EQ(image.output(0)[288], 0x20);
    EXPECT_FALSE(IsImageLocked(image));
    // WriteLockMarker changes a single byte, so what is stored behind the marker outlives locking;
    // WriteLockRecord rewrites the whole item.
    image.output(0)[289] = 0x55;
    WriteLockMarker(image, true);
    EXPECT_EQ(image.output(0)[288], 0x21);
    EXPECT_EQ(image.output(0)[289], 0x55) << "the marker alone leaves the rest of the item";
}

TEST(LockRecord, TheStartUpImageIsUnlocked)
{
    InitAllData();
    EXPECT_FALSE(IsImageLocked(g_deviceImage));
    // The first name byte is the marker: a space, which is no name at all.
    EXPECT_EQ(g_imageOutputs[0][288], 0x20);
    EXPECT_EQ(g_imageOutputs[0][289], 0);
    // The default record that unlocking restores carries the same marker.
    EXPECT_EQ(g_defaultOutputRecords[0][288], 0x20);
}

TEST(SharedState, TransferFlagsResetAndStartValues)
{
    // Each flag is set to 7 first, so that a zero can only come from the reset.
    for (auto& f : g_transferFlags)
        f = 7;
    ResetTransferFlags();
    for (const auto& f : g_transferFlags)
        EXPECT_EQ(f.load(), 0);
    // These are process-wide globals, so the checks hold only as long as no test run before has
    // changed them.
    EXPECT_EQ(g_devicePort, 8899);
    EXPECT_EQ(g_comPortName, "NULL");
    EXPECT_EQ(g_textCustom, "Custom");
    EXPECT_TRUE(g_enteredPassword.empty()) << "no built-in password";
    EXPECT_TRUE(g_panelPassword.empty()) << "the panel password comes from the settings";
    // Addresses are compared here, not values: g_modeIndex is element 96 of the field under
    // another name, so a write to one changes the other.
    EXPECT_EQ(&g_modeIndex, &g_soundDelayField[96]);
    EXPECT_EQ(&g_advByteB, &g_advSettings[5]);
    EXPECT_EQ(&g_advByteD, &g_advSettings[7]);
    EXPECT_EQ(g_outColour11, (Argb { 150, 50, 0, 255 }));
    EXPECT_EQ(g_musicCurveColour2, (Argb { 255, 223, 18, 123 }));
}

} // namespace
