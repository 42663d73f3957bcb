// Byte layout of the four PC file kinds and the document's serializers.

#include "DocumentFixture.h"

#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "platform/ByteArchive.h"

#include <cstring>
#include <string>

using namespace doctest;

namespace {

// Checks the exact bytes that the document's serializers write and accept for presets, all
// presets, the output map and the mode table. The save tests put recognisable values into the
// shared globals or the model, serialize into an in-memory archive and compare slices at fixed
// offsets, so a moved field shows up as a wrong offset. The load tests feed an archive, often with
// bytes changed by hand, back through the same serializer and look at the globals afterwards. The
// direction depends only on whether a writer or a reader is passed in. No disk file is involved.
std::vector<std::uint8_t> bytesOf(const char* text)
{
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

// Copies n bytes starting at offset at. The range is not checked, so callers assert the file size
// first or use offsets known to lie inside the data.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t at, std::size_t n)
{
    return std::vector<std::uint8_t>(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
}

// Copies the image into a vector so that it can be compared with a slice of the file.
std::vector<std::uint8_t> imageBytes(const ParamImage& image)
{
    return std::vector<std::uint8_t>(image.bytes, image.bytes + kParamImageSize);
}

} // namespace

TEST_F(DocumentTest, PresetFileHoldsMagicAndTheFilledLiveImage)
{
    setKnownModelState();
    // This byte lies between the marker and the password. Giving it a value of its own shows that
    // saving rewrites the marker but keeps this byte.
    g_deviceImage.bytes[kLockRecordOffset + 1] = 0x5A; // never touched by the lock
    plat::ArchiveWriter ar;
    ASSERT_EQ(m_doc->SerializePreset(ar), 1);
    const std::vector<std::uint8_t>& f = ar.data();

    ASSERT_EQ(f.size(), kPresetFileSize);
    // The magic is a counted string: one length byte, then the characters without a terminator. 1
    // + 16 puts the image at offset 17.
    EXPECT_EQ(f[0], 16);
    EXPECT_EQ(slice(f, 1, 16), bytesOf(kPresetFileMagic));
    EXPECT_EQ(slice(f, 17, kParamImageSize), imageBytes(g_deviceImage));
    // The model was written into the image: gain of output 4 in its basic item.
    const std::uint8_t* basic = g_deviceImage.output(4) + kOutItemBasic * kParamItemSize;
    // The gain is the little-endian word at byte 2 of the basic item. Finding 340 here shows that
    // saving first copies the model into the live image, so a save also changes g_deviceImage.
    EXPECT_EQ(ReadLe16(basic + 2), 340);
    // The lock record starts at image offset 1736, and 17 + 1736 = 1753.
    EXPECT_EQ(f[1753], kLockMarkerUnlocked);
    EXPECT_EQ(f[1754], 0x5A);
}

TEST_F(DocumentTest, LockedPresetCarriesMarkerAndPasswordInFileAndLiveImage)
{
    // Only the globals are set here. The serializer has to carry the lock flag and the password
    // into the image itself.
    g_presetLocked = 1;
    g_presetPassword = "ab12cd";
    g_deviceImage.bytes[kLockRecordOffset + 1] = 0x5A;
    plat::ArchiveWriter ar;
    ASSERT_EQ(m_doc->SerializePreset(ar), 1);
    const std::vector<std::uint8_t>& f = ar.data();
    EXPECT_EQ(f[1753], kLockMarkerLocked);
    EXPECT_EQ(f[1754], 0x5A);
    // The password follows the marker and the untouched byte, so its six characters fill 1755 to
    // 1760.
    EXPECT_EQ(slice(f, 1755, 6), bytesOf("ab12cd"));
    EXPECT_EQ(g_deviceImage.bytes[kLockRecordOffset], kLockMarkerLocked);
    EXPECT_EQ(std::memcmp(g_deviceImage.bytes + kLockRecordOffset + 2, "ab12cd", 6), 0);
    // Files hold the output blocks in clear: the file image is the live image.
    EXPECT_EQ(slice(f, 17, kParamImageSize), imageBytes(g_deviceImage));
}

TEST_F(DocumentTest, AllPresetsFileLayout)
{
    // Each stored preset gets its own fill byte, 0x10 for the first and 0x11 for the next, so
    // swapped or shifted slots cannot compare equal.
    for (int i = 0; i < kMachinePresets; ++i)
        std::memset(g_machinePresets[i].bytes, 0x10 + i, kParamImageSize);
    for (int i = 0; i < kPcSourceSetSize; ++i)
        g_pcSourceSet[i] = static_cast<std::uint8_t>(i == 0 ? 3 : (i == 1 ? 2 : 0x40 + i));
    // The first two system bytes form a word, 0x0132. The file must hold it low byte first, as
    // 0x32 and then 0x01.
    WriteLe16(g_systemData, 0x0132);
    for (int i = 2; i < kSystemDataSize; ++i)
        g_systemData[i] = static_cast<std::uint8_t>(0x50 + i);
    for (int i = 0; i < kSystemSpkTypeSize; ++i)
        g_systemSpkType[i] = static_cast<std::uint8_t>(i + 1);
    for (int i = 0; i < kAdvSettingsSize; ++i)
        g_advSettings[i] = static_cast<std::uint8_t>(0x70 + i);
    // These two values differ from the 0x75 and 0x77 that the loop above put into g_advSettings,
    // which makes it visible which source the file takes them from.
    g_advByteB = 0x0B;
    g_advByteD = 0x0D;

    plat::ArchiveWriter ar;
    ASSERT_EQ(m_doc->SerializeAllPresets(ar), 1);
    const std::vector<std::uint8_t>& f = ar.data();
    ASSERT_EQ(f.size(), kAllPresetsFileSize);
    // 1 length byte + 19 characters put the first stored preset at offset 20. The presets are 5000
    // bytes apart, so the live image follows at 20 + 6 x 5000 = 30020.
    EXPECT_EQ(f[0], 19);
    EXPECT_EQ(slice(f, 1, 19), bytesOf(kAllPresetsFileMagic));
    for (int i = 0; i < kMachinePresets; ++i)
        EXPECT_EQ(slice(f, 20 + 5000 * i, kParamImageSize), imageBytes(g_machinePresets[i])) << i;
    EXPECT_EQ(slice(f, 30020, kParamImageSize), imageBytes(g_deviceImage));
    // The same lock record offset as in a single preset: 30020 + 1736 = 31756.
    EXPECT_EQ(f[31756], kLockMarkerUnlocked);
    EXPECT_EQ(slice(f, 35020, 8), std::vector<std::uint8_t>(g_pcSourceSet, g_pcSourceSet + 8));
    EXPECT_EQ(f[35028], 0x32);
    EXPECT_EQ(f[35029], 0x01);
    EXPECT_EQ(slice(f, 35030, 6), std::vector<std::uint8_t>(g_systemData + 2, g_systemData + 8));
    EXPECT_EQ(slice(f, 35036, 12), std::vector<std::uint8_t>(g_systemSpkType, g_systemSpkType + 12));
    EXPECT_EQ(slice(f, 35048, 5), (std::vector<std::uint8_t> { 0x70, 0x71, 0x72, 0x73, 0x74 }));
    // Bytes 5 and 7 of the advanced settings come from g_advByteB and g_advByteD, while byte 6
    // between them still comes from the array (0x76).
    EXPECT_EQ(f[35053], 0x0B);
    EXPECT_EQ(f[35054], 0x76);
    EXPECT_EQ(f[35055], 0x0D);
}

TEST_F(DocumentTest, OutputMapPutsSlopeBeforeFamily)
{
    CrossoverRecord x;
    x.highPassFreq = 100;
    x.highPassFamily = 1;
    x.highPassSlope = 4;
    x.lowPassFreq = 8000;
    x.lowPassFamily = 2;
    x.lowPassSlope = 3;
    // The record goes into the model and not into g_savedCrossovers, because saving collects the
    // crossovers from the model.
    m_doc->GetData().GetOutData(0)->LoadCrossoverItem(x);
    for (int i = 0; i < kSystemSpkTypeSize; ++i)
        g_systemSpkType[i] = static_cast<std::uint8_t>(24 - i);

    plat::ArchiveWriter ar;
    ASSERT_EQ(m_doc->SerializeOutputMap(ar), 1);
    const std::vector<std::uint8_t>& f = ar.data();
    ASSERT_EQ(f.size(), kOutputMapFileSize);
    EXPECT_EQ(f[0], 11);
    EXPECT_EQ(slice(f, 1, 11), bytesOf(kOutputMapFileMagic));
    EXPECT_EQ(slice(f, 12, 12), std::vector<std::uint8_t>(g_systemSpkType, g_systemSpkType + 12));
    // Eight bytes for each output: 0x0064 = 100 Hz, slope 4, family 1, then 0x1F40 = 8000 Hz,
    // slope 3, family 2. The struct names family before slope, so both directions must swap the
    // pair.
    EXPECT_EQ(slice(f, 24, 8), (std::vector<std::uint8_t> { 0x64, 0x00, 0x04, 0x01, 0x40, 0x1F, 0x03, 0x02 }));
    EXPECT_EQ(g_savedCrossovers[0], x);

    // The loader swaps them back and leaves the model alone.
    g_savedCrossovers = {};
    // Gives the model other values than the file, so a loader that wrote to the model would change
    // the 50 Hz checked below.
    m_doc->GetData().GetOutData(0)->LoadCrossoverItem(CrossoverRecord { 50, 0, 0, 5000, 0, 0 });
    plat::ArchiveReader in(f);
    ASSERT_EQ(m_doc->SerializeOutputMap(in), 1);
    EXPECT_EQ(g_savedCrossovers[0], x);
    EXPECT_EQ(m_doc->GetData().GetOutData(0)->GetCrossover().highPassFreq, 50);
}

TEST_F(DocumentTest, ModeFileHoldsOneRowAndLoadsIntoThatRow)
{
    for (int i = 0; i < kModeTableRows * kModeRowBytes; ++i)
        g_soundDelayField[i] = static_cast<std::uint8_t>(i);
    // With 24 bytes in a row, row 2 covers table bytes 48 to 71. Each table byte holds its own
    // index, so the values prove which row was taken.
    g_modeIndex = 2;
    plat::ArchiveWriter ar;
    ASSERT_EQ(m_doc->SerializeModeTable(ar), 1);
    const std::vector<std::uint8_t> f = ar.data();
    ASSERT_EQ(f.size(), kModeFileSize);
    EXPECT_EQ(f[0], 9);
    EXPECT_EQ(slice(f, 1, 9), bytesOf(kModeFileMagic));
    EXPECT_EQ(f[10], 2);
    EXPECT_EQ(slice(f, 11, 24), std::vector<std::uint8_t>(g_soundDelayField + 48, g_soundDelayField + 72));

    std::memset(g_soundDelayField + 48, 0, kModeRowBytes);
    // The current index now differs from the one in the file. The row must go where the file says,
    // to row 2, and not to row 0.
    g_modeIndex = 0;
    plat::ArchiveReader in(f);
    ASSERT_EQ(m_doc->SerializeModeTable(in), 1);
    EXPECT_EQ(g_soundDelayField[48], 48);
    EXPECT_EQ(g_soundDelayField[71], 71);
    EXPECT_EQ(g_modeIndex, 0); // the current index is not changed
}

TEST_F(DocumentTest, ModeRowIndexOutsideTheTableWritesNothing)
{
    std::vector<std::uint8_t> f { 9 };
    for (const char* c = kModeFileMagic; *c != '\0'; ++c)
        f.push_back(static_cast<std::uint8_t>(*c));
    // The row index follows the magic. 4 lies outside the table, and the 0xEE filler would show up
    // in the snapshot if the row were copied anyway.
    f.push_back(4);
    f.resize(kModeFileSize, 0xEE);
    const SharedSnapshot before = SharedSnapshot::take();
    plat::ArchiveReader in(f);
    EXPECT_EQ(m_doc->SerializeModeTable(in), 0);
    EXPECT_TRUE(SharedSnapshot::take() == before);

    g_modeIndex = 7;
    plat::ArchiveWriter out;
    EXPECT_EQ(m_doc->SerializeModeTable(out), 0);
    // The index is tested before the magic is written, so a refused save leaves an empty archive
    // and not a lone header.
    EXPECT_TRUE(out.data().empty());
}

TEST_F(DocumentTest, AnyMarkerButBlankLoadsAsLocked)
{
    for (std::uint8_t marker : { std::uint8_t { 0x21 }, std::uint8_t { 0x00 }, std::uint8_t { 0x7F } }) {
        plat::ArchiveWriter ar;
        ar.writeString(kPresetFileMagic);
        // The marker is changed in a copy, so the locked state can only come from the loaded file.
        ParamImage image = g_deviceImage;
        image.bytes[kLockRecordOffset] = marker;
        ar.writeBytes(std::span<const std::uint8_t>(image.bytes, kParamImageSize));
        plat::ArchiveReader in(ar.data());
        ASSERT_EQ(m_doc->SerializePreset(in), 1);
        EXPECT_EQ(g_presetLocked, 1) << int(marker);
    }
}

TEST_F(DocumentTest, FileValuesOutsideTheirTablesAreLimitedOnTheWayIn)
{
    // Output map: speaker code, families, slopes and frequencies.
    plat::ArchiveWriter map;
    map.writeString(kOutputMapFileMagic);
    for (int i = 0; i < 12; ++i)
        map.writeU8(static_cast<std::uint8_t>(i == 0 ? 200 : i));
    // This record is written in file order, with the slope before the family. The high-pass half
    // is out of range throughout; the low-pass half has only its frequency too high.
    map.writeU16(0); // high-pass 0 Hz
    map.writeU8(99); // slope
    map.writeU8(9); // family
    map.writeU16(65535); // low-pass
    map.writeU8(8);
    map.writeU8(2);
    for (int i = 1; i < 12; ++i)
        map.writeBytes(std::vector<std::uint8_t> { 0x64, 0, 4, 1, 0x40, 0x1F, 3, 2 });
    plat::ArchiveReader mapIn(map.data());
    ASSERT_EQ(m_doc->SerializeOutputMap(mapIn), 1);
    // An unknown speaker code falls back to 0 and is not cut to the highest code. Frequencies are
    // treated differently: they move to the nearest limit.
    EXPECT_EQ(g_systemSpkType[0], 0);
    EXPECT_EQ(g_systemSpkType[1], 1);
    EXPECT_EQ(g_savedCrossovers[0].highPassFreq, kCrossoverMinHz);
    EXPECT_EQ(g_savedCrossovers[0].highPassSlope, kSlopeCodeOff);
    EXPECT_EQ(g_savedCrossovers[0].highPassFamily, 0);
    EXPECT_EQ(g_savedCrossovers[0].lowPassFreq, kCrossoverMaxHz);
    EXPECT_EQ(g_savedCrossovers[0].lowPassSlope, 8);
    EXPECT_EQ(g_savedCrossovers[0].lowPassFamily, 2);
    EXPECT_EQ(g_savedCrossovers[1], (CrossoverRecord { 100, 1, 4, 8000, 2, 3 }));

    // All presets: speaker codes and the source codes the view's lists index.
    plat::ArchiveWriter all;
    ASSERT_EQ(m_doc->SerializeAllPresets(all), 1);
    std::vector<std::uint8_t> f = all.data();
    // The file is a valid save with four bytes replaced. Codes 25 and 24 sit on both sides of the
    // speaker limit: 25 becomes 0 and 24 is kept.
    f[35020] = 77; // source
    f[35021] = 40; // source type
    f[35036] = 25;
    f[35037] = 24;
    plat::ArchiveReader allIn(f);
    ASSERT_EQ(m_doc->SerializeAllPresets(allIn), 1);
    // The two source bytes have different fallbacks: source 77 becomes 6, while source type 40
    // becomes 255.
    EXPECT_EQ(g_pcSourceSet[0], 6);
    EXPECT_EQ(g_pcSourceSet[1], 255);
    EXPECT_EQ(g_systemSpkType[0], 0);
    EXPECT_EQ(g_systemSpkType[1], 24);
}

TEST_F(DocumentTest, HighUnitCrossoverFixRunsOnBothPresetLoads)
{
    // Output 4 is a tweeter position (1) at start-up.
    ASSERT_EQ(g_outputSpeakerType[4], 1);
    for (bool all : { false, true }) {
        plat::ArchiveWriter ar;
        ASSERT_EQ(all ? m_doc->SerializeAllPresets(ar) : m_doc->SerializePreset(ar), 1);
        std::vector<std::uint8_t> f = ar.data();
        const std::size_t liveAt = all ? 30020 : 17;
        // Offset of output 4's crossover item within the live image. In the image the slope is
        // byte 3 of the item, whereas the output map file has it in byte 2.
        const std::size_t x = liveAt + ImageOutputOffset(4) + kOutItemCrossover * kParamItemSize;
        f[x] = 5; // high-pass 5 Hz
        f[x + 1] = 0;
        f[x + 3] = kSlopeCodeOff;
        plat::ArchiveReader in(f);
        ASSERT_EQ(all ? m_doc->SerializeAllPresets(in) : m_doc->SerializePreset(in), 1);
        const CrossoverRecord r = m_doc->GetData().GetOutData(4)->GetCrossover();
        // A tweeter output must not come back with its high-pass off at 5 Hz: both loaders have to
        // turn it into 20 Hz with slope code 7.
        EXPECT_EQ(r.highPassFreq, 20) << all;
        EXPECT_EQ(r.highPassSlope, 7) << all;
    }
}
