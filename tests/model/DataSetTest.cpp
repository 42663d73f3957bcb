// The data set as a whole: image fill and load, preset-file bodies, hostile bytes.

#include "ChannelFixture.h"

#include "model/DataDefine.h"
#include "platform/ByteArchive.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

class DataSet : public ChannelFixture {
protected:
    // Changes something in every object without a device, so nothing is marked.
    void editEverything(CKTV_Data& d)
    {
        for (int j = 0; j < 12; ++j) {
            CKTV_OutData* o = d.GetOutData(j);
            o->SetGain(100 + j);
            o->SetDelay(10 * j);
            o->SetPolarity(j & 1);
            o->SetEnable(j % 3 != 0);
            o->SetEqMode(j & 1);
            o->SetSpeakerTypeOnly(j + 2);
            o->SetLimiterThreshold(400 - j);
            o->SetLimiterAttack(30 + j);
            o->SetLimiterRelease(1000 + j);
            for (int m = 1; m <= 16; ++m)
                o->SetMixLevel(m, (m * 7 + j) % 101);
            o->GetBand(j)->SetGainIndex(300);
            o->GetBand(j + 1)->SetFreq(1234 + j, 1);
            o->GetBand(j + 2)->SetBandwidthIndex(j * 10);
            o->GetHighPass()->SetFreq(40 + j, 1);
            o->GetLowPass()->SetSlope(5, 1);
            if (j > 0)
                o->SetName("Out" + std::to_string(j));
        }
        for (int k = 0; k < 4; ++k) {
            CMusic_InData* m = d.GetMusicIn(k);
            m->SetGain(200 + k);
            m->SetDelay(k);
            m->SetEnable(k & 1);
            m->SetPolarity(1);
            m->SetEqMode(0);
            m->SetThreshold(20 + k);
            m->SetItem34Level(333);
            m->SetItem34Byte1(4);
            m->SetItem34Byte2(5);
            m->GetBand(k * 3)->SetGainIndex(111);
            m->GetLowPass()->SetFreq(9000 + k, 1);
        }
        CMIC_InData* mic = d.GetMicIn(0);
        mic->SetLevel(3);
        mic->SetGain(77);
        mic->SetDelay(5);
        mic->SetThreshold(9);
        mic->SetBasicByte(2);
        mic->SetItem12Level(480);
        mic->GetBand(2)->SetGainIndex(260);
        CEffect_Data* e = d.GetEffect();
        e->SetName("Hall");
        e->SetBalance(150);
        e->SetDelay1(12);
        e->SetTime(30);
        e->SetLevel5(77);
        e->GetBand(1)->SetGainIndex(250);
    }

    static std::vector<std::uint8_t> serialize(CKTV_Data& d)
    {
        plat::ArchiveWriter w;
        d.Serialize(w);
        return w.take();
    }

    ParamImage imageCopy() const { return g_deviceImage; }
};

TEST_F(DataSet, FillThenLoadRestoresEveryObject)
{
    editEverything(*data);
    data->FillImage();
    const ParamImage filled = imageCopy();

    auto other = std::make_unique<CKTV_Data>();
    other->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindLive);
    // Filling the image again from the loaded set gives the same bytes; the values
    // themselves are compared one by one.
    other->FillImage();
    EXPECT_EQ(std::memcmp(filled.data(), g_deviceImage.data(), kParamImageSize), 0);
    for (int j = 0; j < 12; ++j) {
        CKTV_OutData* a = data->GetOutData(j);
        CKTV_OutData* b = other->GetOutData(j);
        EXPECT_EQ(a->GetGain(), b->GetGain());
        EXPECT_EQ(a->GetDelay(), b->GetDelay());
        EXPECT_EQ(a->GetEqMode(), b->GetEqMode());
        EXPECT_EQ(a->GetSpeakerType(), b->GetSpeakerType());
        EXPECT_EQ(a->GetMixHigh(), b->GetMixHigh());
        EXPECT_EQ(a->GetLimiterRelease(), b->GetLimiterRelease());
        EXPECT_EQ(a->GetHighPass()->GetFreq(), b->GetHighPass()->GetFreq());
        EXPECT_EQ(a->GetBand(j + 1)->GetFreq(), b->GetBand(j + 1)->GetFreq());
        EXPECT_FALSE(b->IsBasicChanged());
        for (int f = 0; f < b->GetFilterCount(); ++f)
            EXPECT_FALSE(b->GetBand(f)->IsChanged());
    }
    EXPECT_EQ(other->GetEffect()->GetName(), "Hall");
    EXPECT_EQ(other->GetEffect()->GetLevel5(), 77);
    EXPECT_EQ(other->GetMicIn(0)->GetItem12Level(), 480);
    EXPECT_EQ(other->GetMusicIn(3)->GetItem34Byte2(), 5);
}

TEST_F(DataSet, LoadKindDecidesAboutTheEffectBlock)
{
    editEverything(*data);
    data->FillImage();
    auto other = std::make_unique<CKTV_Data>();
    other->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
    EXPECT_EQ(other->GetEffect()->GetName(), "Effect");
    EXPECT_EQ(other->GetEffect()->GetBalance(), 20);
    other->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindAll);
    EXPECT_EQ(other->GetEffect()->GetBalance(), 150);
}

TEST_F(DataSet, PresetFileEffectBlockSurvivesASave)
{
    // A preset file's image lands in the live image and is loaded without its
    // effect block; saving it again must not replace that block with defaults.
    std::uint8_t* effect = g_deviceImage.data() + kEffectBlockOffset;
    for (int i = 0; i < CEffect_Data::kBlockSize; ++i)
        effect[i] = static_cast<std::uint8_t>(i * 3 + 1);
    CopyStringToFixedBuffer(effect + 144, 8, "Room");
    std::vector<std::uint8_t> fileEffect(effect, effect + CEffect_Data::kBlockSize);
    data->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
    data->FillImage();
    EXPECT_TRUE(std::equal(fileEffect.begin(), fileEffect.end(), effect));

    // Once the effect block is loaded, the object owns it again.
    data->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindLive);
    EXPECT_EQ(data->GetEffect()->GetName(), "Room");
    data->GetEffect()->SetBalance(101);
    data->FillImage();
    EXPECT_EQ(effect[128], 101);
}

TEST_F(DataSet, LockMarkerIsWrittenByEveryFill)
{
    std::uint8_t* marker = outBlock(0) + 288;
    *marker = 0; // what the start-up defaults leave there
    data->FillImage();
    EXPECT_EQ(*marker, 0x20);
    g_presetLocked = 1;
    data->GetOutData(0)->FillImage();
    EXPECT_EQ(*marker, 0x21);
    g_presetLocked = 0;
    data->FillImage();
    EXPECT_EQ(*marker, 0x20);
    // The name of output 0 never lands in the lock record, nor comes out of it.
    outBlock(0)[290] = '1';
    data->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
    EXPECT_EQ(data->GetOutData(0)->GetName(), "FL");
}

TEST_F(DataSet, MicrophoneNameOfEightCharactersGoesBackUnchanged)
{
    std::uint8_t* name = g_deviceImage.data() + kMicBlockOffset + 104;
    std::memcpy(name, "MICROPHN", 8);
    data->LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
    EXPECT_EQ(data->GetMicIn(0)->GetName(), "MICROPHN");
    std::memset(name, 0, 8);
    data->FillImage();
    EXPECT_EQ(std::memcmp(name, "MICROPHN", 8), 0);
    EXPECT_EQ(noticeCount(), 0u);
    data->GetMicIn(0)->SetName("0123456789");
    EXPECT_EQ(data->GetMicIn(0)->GetName(), "01234567");
}

TEST_F(DataSet, FileBodyLayoutAndRoundTrip)
{
    const auto bytes = serialize(*data);
    // effect: name, 11 ints, 5 filters; mic: name, 7 ints, a word, 3 ints, 11 filters;
    // music: name, 8 ints, 33 filters; output: name, 7 + 4 + 6 + 4 bytes, 33 filters.
    const std::size_t filter = CFilter::kSerializedSize;
    const std::size_t effect = 1 + 6 + 11 * 4 + 5 * filter;
    const std::size_t mic = 1 + 5 + 7 * 4 + 2 + 3 * 4 + 11 * filter;
    const std::size_t music = 1 + 7 + 8 * 4 + 33 * filter;
    std::size_t outputs = 0;
    for (int j = 0; j < 12; ++j)
        outputs += 1 + data->GetOutData(j)->GetName().size() + 21 + 33 * filter;
    EXPECT_EQ(bytes.size(), effect + mic + 4 * music + outputs);

    // The effect block opens the body: "Effect", balance 20, delay1 84, level1 50 ...
    const std::vector<std::uint8_t> golden
        = { 6, 'E', 'f', 'f', 'e', 'c', 't', 20, 0, 0, 0, 84, 0, 0, 0, 50, 0, 0, 0, 68, 0, 0, 0 };
    ASSERT_GE(bytes.size(), golden.size());
    EXPECT_TRUE(std::equal(golden.begin(), golden.end(), bytes.begin()));

    // First output: "FL", on 1, polarity 0, gain 600, delay 0, speaker type,
    // source left 1 (channel 0), right 50, third 80, ratio 50, phase angle 20,
    // threshold 420, phase frequency 20, all flat 0.
    const std::size_t at = effect + mic + 4 * music;
    const std::uint8_t type = static_cast<std::uint8_t>(data->GetOutData(0)->GetSpeakerType());
    const std::vector<std::uint8_t> out0
        = { 2, 'F', 'L', 1, 0, 0x58, 0x02, 0, 0, type, 1, 50, 80, 50, 20, 0, 0xA4, 0x01, 20, 0, 0, 0, 0, 0 };
    EXPECT_TRUE(std::equal(out0.begin(), out0.end(), bytes.begin() + static_cast<long>(at)));

    editEverything(*data);
    const auto edited = serialize(*data);
    auto other = std::make_unique<CKTV_Data>();
    plat::ArchiveReader r(edited);
    other->Serialize(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(serialize(*other), edited);
    EXPECT_EQ(other->GetOutData(3)->GetName(), "Out3");
    EXPECT_EQ(other->GetEffect()->GetLevel5(), 50); // level5 is not in the file
}

// The inputs' and the filters' fields in the order the preset files have always
// carried them: a file written here must read back in the old program and the
// other way round.
TEST_F(DataSet, InputAndFilterFieldsInFileOrder)
{
    std::vector<std::uint8_t> want;
    const auto i32 = [&want](std::int32_t v) {
        for (int b = 0; b < 4; ++b)
            want.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xFF));
    };
    const auto name = [&want](const std::string& n) {
        want.push_back(static_cast<std::uint8_t>(n.size()));
        want.insert(want.end(), n.begin(), n.end());
    };
    const auto f64 = [&want](double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        for (int b = 0; b < 8; ++b)
            want.push_back(static_cast<std::uint8_t>((bits >> (8 * b)) & 0xFF));
    };
    const auto head = [](const std::vector<std::uint8_t>& all, std::size_t n) {
        return std::vector<std::uint8_t>(all.begin(), all.begin() + static_cast<long>(std::min(n, all.size())));
    };

    // Music input: name, on, polarity, gain, delay, threshold, item-34 level, first
    // and second byte, then the equaliser.
    CMusic_InData* music = data->GetMusicIn(1);
    music->SetEnable(0);
    music->SetPolarity(1);
    music->SetGain(451);
    music->SetDelay(7);
    music->SetThreshold(41);
    music->SetItem34Level(502);
    music->SetItem34Byte1(3);
    music->SetItem34Byte2(4);
    {
        plat::ArchiveWriter w;
        music->Serialize(w);
        want.clear();
        name("Music 2");
        for (int v : { 0, 1, 451, 7, 41, 502, 3, 4 })
            i32(v);
        EXPECT_EQ(head(w.data(), want.size()), want);
        EXPECT_EQ(w.data().size(), want.size() + 33 * CFilter::kSerializedSize);
    }

    // Microphone: name, level, on, polarity, basic byte, gain, delay, threshold, the
    // item-12 level as a 2-byte word, its two bytes, all flat, then the equaliser.
    CMIC_InData* mic = data->GetMicIn(0);
    mic->SetLevel(3);
    mic->SetPolarity(1);
    mic->SetBasicByte(2);
    mic->SetGain(77);
    mic->SetDelay(5);
    mic->SetThreshold(9);
    mic->SetItem12Level(480);
    mic->SetItem12Byte1(6);
    mic->SetItem12Byte2(8);
    {
        plat::ArchiveWriter w;
        mic->Serialize(w);
        want.clear();
        name("Mic 1");
        for (int v : { 3, 1, 1, 2, 77, 5, 9 })
            i32(v);
        want.push_back(480 & 0xFF);
        want.push_back(480 >> 8);
        for (int v : { 6, 8, 0 })
            i32(v);
        EXPECT_EQ(head(w.data(), want.size()), want);
        EXPECT_EQ(w.data().size(), want.size() + 11 * CFilter::kSerializedSize);
    }

    // One filter: type, frequency, reference, gain (double), bypass, off, bandwidth
    // (double), family, slope, band index.
    CFilter* band = data->GetOutData(0)->GetBand(4);
    band->SetType(CFilter::kTypeHighShelf);
    band->SetGainIndex(260); // +6 dB, no longer off
    band->SetBandwidthIndex(40); // 0.45 octaves
    band->SetSlope(1, 0);
    band->SetFreq(3000, 0);
    {
        plat::ArchiveWriter w;
        band->Serialize(w);
        want.clear();
        i32(CFilter::kTypeHighShelf);
        i32(3000);
        i32(3000);
        f64(band->GetGain());
        i32(0);
        i32(0);
        f64(band->GetBandwidth());
        i32(band->GetFamily());
        i32(1);
        i32(4);
        EXPECT_EQ(w.data(), want);
        EXPECT_NEAR(band->GetGain(), 6.0, 1e-9);
        EXPECT_NEAR(band->GetBandwidth(), 0.45, 1e-9);
    }
}

TEST_F(DataSet, ShortFileChangesNothing)
{
    editEverything(*data);
    const auto full = serialize(*data);
    auto fresh = std::make_unique<CKTV_Data>();
    const auto freshBytes = serialize(*fresh);
    for (std::size_t cut : { std::size_t { 0 }, std::size_t { 10 }, full.size() / 2, full.size() - 1 }) {
        std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        plat::ArchiveReader r(part);
        EXPECT_THROW(fresh->Serialize(r), plat::ArchiveError) << cut;
        EXPECT_EQ(serialize(*fresh), freshBytes) << cut;
    }
}

TEST_F(DataSet, HostileFileBytesAreRefusedOrLimited)
{
    // A name that claims 2 GB is refused before anything is allocated or changed.
    const auto freshBytes = serialize(*data);
    const std::vector<std::uint8_t> huge = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x' };
    plat::ArchiveReader r(huge);
    EXPECT_THROW(data->Serialize(r), plat::ArchiveError);
    EXPECT_EQ(serialize(*data), freshBytes);

    // A speaker code beyond the table comes in as no speaker.
    auto bytes = freshBytes;
    const std::size_t filter = CFilter::kSerializedSize;
    const std::size_t out0
        = (1 + 6 + 11 * 4 + 5 * filter) + (1 + 5 + 7 * 4 + 2 + 3 * 4 + 11 * filter) + 4 * (1 + 7 + 8 * 4 + 33 * filter);
    const std::size_t typeByte = out0 + 1 + 2 + 6; // "FL", on, polarity, gain, delay
    ASSERT_EQ(bytes[typeByte], data->GetOutData(0)->GetSpeakerType());
    bytes[typeByte] = 200;
    plat::ArchiveReader r2(bytes);
    data->Serialize(r2);
    EXPECT_EQ(data->GetOutData(0)->GetSpeakerType(), 0);
}

TEST_F(DataSet, HostileImageBytesStayInTheirFields)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 6; ++round) {
        for (auto& b : g_deviceImage.bytes)
            b = round == 0 ? 0xFF : static_cast<std::uint8_t>(rng());
        ParamImage hostile = g_deviceImage;
        data->LoadFromImage(hostile, CKTV_Data::kLoadKindLive);
        for (int j = 0; j < 12; ++j) {
            CKTV_OutData* o = data->GetOutData(j);
            EXPECT_LE(o->GetSpeakerType(), CKTV_OutData::kSpeakerTypeMax);
            EXPECT_LE(o->GetName().size(), 24u);
            (void)o->GetGainText();
            (void)o->GetDelayText();
            (void)o->GetLimiterReleaseText();
            o->UpdateCurve();
        }
        EXPECT_LE(data->GetMicIn(0)->GetName().size(), 16u);
        g_deviceSynced = 1;
        data->GetOutData(0)->SetGain(5);
        data->FillImage();
        (void)pollAll(8);
        g_deviceSynced = 0;
        // Bytes outside every block are never written by a fill.
        for (int i = 16; i < 32; ++i)
            EXPECT_EQ(g_deviceImage.bytes[static_cast<std::size_t>(i)], hostile.bytes[static_cast<std::size_t>(i)]);
    }
}

TEST_F(DataSet, CurveRectsReachEveryChannel)
{
    const curve::Rect rect { 0, 0, 600, 240 };
    data->SetOutputCurveRect(rect);
    data->SetMusicCurveRect(rect);
    CKTV_OutData* o = data->GetOutData(11);
    EXPECT_EQ(o->GetPlotWidth(), 600);
    EXPECT_EQ(o->GetGainLineY(), 130);
    EXPECT_EQ(o->GetCurvePoints()[0].x, FreqToGraphX(g_curveFreqs[0], 600) + 40);
    EXPECT_EQ(o->GetCurvePoints()[0].y, 120);
    EXPECT_EQ(data->GetMusicIn(3)->GetZeroLine(), 130);
}

} // namespace
