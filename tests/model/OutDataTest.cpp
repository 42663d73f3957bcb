// The output channel: marking, link groups, item bytes and report texts.

#include "ChannelFixture.h"

#include "model/DataDefine.h"
#include "platform/ByteArchive.h"

namespace {

class OutData : public ChannelFixture {
protected:
    // Outputs are linked when their entries in g_linkGroup hold the same number. Only this table
    // is set here, not the link byte in the image.
    void link(std::initializer_list<int> outputs, int group)
    {
        for (int i : outputs)
            g_linkGroup[i] = group;
    }
};

// The gain word is bytes 2 and 3 of item 31, at 248 + 2 = 250. A gain of 0 raises the gain-zero
// flag, and the next non-zero gain clears it.
TEST_F(OutData, GainZeroSendsZeroWhateverTheStoredGain)
{
    CKTV_OutData* out = data->GetOutData(1);
    out->SetGain(0);
    EXPECT_EQ(out->GetGain(), 0);
    EXPECT_TRUE(out->IsGainZero());
    out->WriteBasicItem();
    EXPECT_EQ(get16(outBlock(1) + 250), 0);
    out->SetGain(600);
    EXPECT_FALSE(out->IsGainZero());
    out->WriteBasicItem();
    EXPECT_EQ(get16(outBlock(1) + 250), 600);
}

// An edit is stored in either state, but marked only while g_deviceSynced is 1. The second value
// differs from the first, so the link state alone decides about the mark.
TEST_F(OutData, SetterMarksOnlyWhileSynchronised)
{
    CKTV_OutData* out = data->GetOutData(0);
    out->SetDelay(96);
    EXPECT_EQ(out->GetDelay(), 96);
    EXPECT_FALSE(out->IsBasicChanged());
    g_deviceSynced = 1;
    out->SetDelay(97);
    EXPECT_TRUE(out->IsBasicChanged());
}

// Writing back the present value must not cause a send. The mix levels span two items with a mark
// each, 1 to 8 in the low one and 9 to 16 in the high one, so level 5 marks only the low item.
TEST_F(OutData, UnchangedValuesMarkNothing)
{
    g_deviceSynced = 1;
    CKTV_OutData* out = data->GetOutData(2);
    out->SetMixLevel5(out->GetMixLevel5());
    out->SetMixLevel13(out->GetMixLevel13());
    out->SetLimiterThreshold(out->GetLimiterThreshold());
    out->SetLimiterRelease(out->GetLimiterRelease());
    EXPECT_FALSE(out->IsMixLowChanged());
    EXPECT_FALSE(out->IsMixHighChanged());
    EXPECT_FALSE(out->IsLimiterChanged());
    out->SetMixLevel5(3);
    EXPECT_TRUE(out->IsMixLowChanged());
    EXPECT_FALSE(out->IsMixHighChanged());
}

// Each output has its own basic item to send, so a partner needs its own mark along with the new
// gain. Output 1 is outside the group and keeps 600.
TEST_F(OutData, GainRepeatsOnEveryOutputOfTheGroup)
{
    g_deviceSynced = 1;
    link({ 0, 3, 7 }, 0);
    data->GetOutData(0)->SetGain(321);
    for (int i : { 3, 7 }) {
        EXPECT_EQ(data->GetOutData(i)->GetGain(), 321) << i;
        EXPECT_TRUE(data->GetOutData(i)->IsBasicChanged()) << i;
    }
    EXPECT_EQ(data->GetOutData(1)->GetGain(), 600);
    EXPECT_FALSE(data->GetOutData(1)->IsBasicChanged());

    // Delay is not passed on by the object (the pages do it).
    data->GetOutData(0)->SetDelay(50);
    EXPECT_EQ(data->GetOutData(3)->GetDelay(), 0);

    // Gain 0 reaches the partners as gain zero.
    data->GetOutData(7)->SetGain(0);
    EXPECT_TRUE(data->GetOutData(0)->IsGainZero());
    EXPECT_TRUE(data->GetOutData(3)->IsGainZero());
}

TEST_F(OutData, EqModeRepeatsOnTheGroupAndReachesItsBands)
{
    g_deviceSynced = 1;
    link({ 2, 9 }, 2);
    data->GetOutData(2)->SetEqMode(1);
    CKTV_OutData* partner = data->GetOutData(9);
    EXPECT_EQ(partner->GetEqMode(), 1);
    EXPECT_TRUE(partner->IsBasicChanged());
    for (int b = 0; b < CKTV_OutData::kBands; ++b)
        EXPECT_TRUE(partner->GetBand(b)->GetGeqMode()) << b;
    // The crossover filters are not among the kBands bands and stay out of graphic mode.
    EXPECT_FALSE(partner->GetHighPass()->GetGeqMode());

    // A partner already in graphic mode takes the gain only.
    partner->SetBasicChanged(0);
    // SetGain alone already brings 444 and the mark to output 9; repeating the mode must leave
    // both in place.
    data->GetOutData(2)->SetGain(444);
    data->GetOutData(2)->SetEqMode(1);
    EXPECT_EQ(partner->GetGain(), 444);
    EXPECT_EQ(partner->GetEqMode(), 1);
    EXPECT_TRUE(partner->IsBasicChanged());
}

TEST_F(OutData, ItemBytesOfTheBasicLimiterAndMixItems)
{
    CKTV_OutData* out = data->GetOutData(4);
    out->SetEnable(0);
    out->SetPolarity(1);
    // 0x1234 & 0x1FF is 0x34, so the gain word is written 34 00; the delay of 960 is 0x03C0 and is
    // written C0 03.
    out->SetGain(0x1234 & 0x1FF);
    out->SetDelay(960);
    out->SetEqMode(1);
    out->SetSpeakerTypeOnly(17);
    out->SetLimiterThreshold(300);
    out->SetLimiterAttack(200);
    out->SetLimiterRelease(20000);
    for (int i = 1; i <= 16; ++i)
        out->SetMixLevel(i, i * 6);
    const std::uint8_t linkByte = outBlock(4)[287];
    out->FillImage();
    const std::uint8_t* b = outBlock(4);
    const std::uint8_t basic[8] = { 0, 1, 0x34, 0x00, 0xC0, 0x03, 1, 17 };
    EXPECT_EQ(std::memcmp(b + 248, basic, 8), 0);
    EXPECT_EQ(get16(b + 280), 300);
    EXPECT_EQ(get16(b + 282), 200);
    EXPECT_EQ(get16(b + 284), 20000);
    EXPECT_EQ(b[287], linkByte); // the link-group byte belongs to the strip
    // Level i + 1 lies at 264 + i in item 33 and level i + 9 at 272 + i in item 34: level 9, with
    // the value 54, is byte 272.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(b[264 + i], (i + 1) * 6);
        EXPECT_EQ(b[272 + i], (i + 9) * 6);
    }
}

TEST_F(OutData, DefaultCrossoverBySpeakerType)
{
    struct Case {
        int type, family, slope, dragMode;
    };
    const Case cases[] = { { 0, 0, 3, 12 }, { 1, 2, 7, 11 }, { 2, 2, 7, 12 }, { 6, 0, 3, 12 }, { 13, 2, 7, 11 },
        { 15, 0, 3, 12 }, { 20, 2, 7, 12 }, { 24, 0, 3, 12 } };
    CKTV_OutData* out = data->GetOutData(6);
    for (const Case& c : cases) {
        // 500 Hz is put in on each round, so that the 20 Hz found below can only come from the
        // reset that goes with a new speaker type.
        out->GetHighPass()->SetFreq(500, 0);
        out->SetSpeakerType(c.type);
        EXPECT_EQ(out->GetSpeakerType(), c.type);
        EXPECT_EQ(out->GetHighPass()->GetFreq(), 20) << c.type;
        EXPECT_EQ(out->GetLowPass()->GetFreq(), 20000) << c.type;
        EXPECT_EQ(out->GetHighPass()->GetFamily(), c.family) << c.type;
        EXPECT_EQ(out->GetLowPass()->GetSlope(), c.slope) << c.type;
        EXPECT_EQ(out->GetHighPass()->GetDragMode(), c.dragMode) << c.type;
    }
}

TEST_F(OutData, CrossoverRecordCarriesTheReferenceFrequencies)
{
    g_deviceSynced = 1;
    CKTV_OutData* out = data->GetOutData(5);
    out->GetHighPass()->SetFreq(20, 0);
    out->GetHighPass()->SetFreq(200, 1); // three octaves away: the reference stays
    // GetCrossover gives the reference, still 20, and not the 200 Hz just set.
    CrossoverRecord r = out->GetCrossover();
    EXPECT_EQ(r.highPassFreq, 20);
    // The sync writes the target of 200 in one go and clears the mark. The reference follows,
    // which is why the crossover saved below reads 200.
    out->SyncCrossoverItem();
    EXPECT_EQ(get16(outBlock(5) + 256), 200);
    EXPECT_FALSE(out->GetHighPass()->IsChanged());
    data->SaveCrossovers();
    EXPECT_EQ(g_savedCrossovers[5].highPassFreq, 200);
}

TEST_F(OutData, CopyEqFromTakesTheEqualiserAndLevelsButMarksNothing)
{
    g_deviceSynced = 1;
    CKTV_OutData* a = data->GetOutData(0);
    CKTV_OutData* b = data->GetOutData(1);
    a->GetBand(4)->SetGainIndex(330);
    a->SetGain(0);
    a->SetEqMode(1);
    a->SetLimiterAttack(44);
    b->SetBasicChanged(0);
    b->GetBand(4)->SyncRefFreq(0);
    // The copy fills the model only: gain and mode change while synchronised, yet the basic item
    // stays unmarked, so the copy alone does not get it sent.
    b->CopyEqFrom(*a);
    EXPECT_EQ(b->GetBand(4)->GetGainIndex(), 330);
    EXPECT_TRUE(b->IsGainZero());
    EXPECT_EQ(b->GetEqMode(), 1);
    EXPECT_EQ(b->GetLimiterAttack(), 44);
    EXPECT_FALSE(b->IsBasicChanged());
}

TEST_F(OutData, ArchiveDerivesTheOffFlagsAndGainZero)
{
    CKTV_OutData* out = data->GetOutData(2);
    out->SetSourceLeftOff(1); // left level 0
    out->SetSourceRightLevel(30);
    out->SetGain(0);
    plat::ArchiveWriter w;
    out->Serialize(w);
    CKTV_OutData copy;
    copy.InitEq(30, 32, 9, 20, 20000);
    plat::ArchiveReader r(w.data());
    copy.Serialize(r);
    // Writing and reading both go through Serialize; reaching the end shows that the reader takes
    // as many bytes as the writer put out.
    EXPECT_TRUE(r.atEnd());
    // The off flags follow from the levels: left 0 reads back as off, right 30 as on.
    EXPECT_EQ(copy.GetSourceLeftOff(), 1);
    EXPECT_EQ(copy.GetSourceRightOff(), 0);
    EXPECT_TRUE(copy.IsGainZero());
    EXPECT_EQ(copy.GetSourceRightText(), "30%");
}

TEST_F(OutData, ReportTexts)
{
    CKTV_OutData* out = data->GetOutData(0);
    struct GainCase {
        int gain;
        const char* text;
    };
    // The text is (gain - 600) / 10. At 599 the whole part is 0, and the minus sign must still
    // appear: -0.1.
    for (const GainCase& c : { GainCase { 600, "0.0dB" }, GainCase { 0, "-60.0dB" }, GainCase { 599, "-0.1dB" },
             GainCase { 1, "-59.9dB" } }) {
        out->SetGain(c.gain);
        EXPECT_EQ(out->GetGainText(), c.text);
    }
    // The delay counts 1/48-ms steps.
    for (auto [steps, text] : { std::pair { 0, "0.0ms" }, std::pair { 48, "1.0ms" }, std::pair { 480, "10.0ms" },
             std::pair { 960, "20.0ms" } }) {
        out->SetDelay(steps);
        EXPECT_EQ(out->GetDelayText(), text);
    }
    out->SetLimiterThreshold(420);
    // 420 / 10 - 30 = 12.0. Here 0 is a real threshold of -30.0, whereas a music input shows OFF
    // for it.
    EXPECT_EQ(out->GetLimiterThresholdText(), "12.0dBu");
    out->SetLimiterThreshold(0);
    EXPECT_EQ(out->GetLimiterThresholdText(), "-30.0dBu");
    out->SetLimiterAttack(20);
    EXPECT_EQ(out->GetLimiterAttackText(), "14ms");
    out->SetLimiterAttack(6);
    EXPECT_EQ(out->GetLimiterAttackText(), "0.9ms");
    out->SetLimiterRelease(20);
    // A release code without a text gives an empty string; code 4 is shown as a multiple of the
    // attack, not as a time.
    EXPECT_EQ(out->GetLimiterReleaseText(), "");
    out->SetLimiterRelease(4);
    EXPECT_EQ(out->GetLimiterReleaseText(), "Atk * 16");
    out->SetPolarity(1);
    EXPECT_EQ(out->GetPolarityText(), "Pol-");
    g_chineseUi = 1;
    EXPECT_EQ(out->GetPolarityText(), "反相");
    g_chineseUi = 0;
    EXPECT_EQ(out->GetEnableText(), "On");
    out->SetSourceLeftOff(1);
    EXPECT_EQ(out->GetSourceLeftText(), "0%");
    out->SetSourceLeftOff(0);
    // Level 0 stands for off, so a source switched on again shows 1%.
    EXPECT_EQ(out->GetSourceLeftText(), "1%");
}

TEST_F(OutData, ResetLinkGroupsUnlinksUiAndImage)
{
    link({ 0, 1, 2, 3 }, 0);
    // With 0 in each link byte the image has all twelve outputs in one group. The reset must give
    // each output its own index again, which means unlinked, both in the table and at byte 287.
    for (int i = 0; i < 12; ++i)
        outBlock(i)[287] = 0;
    data->ResetLinkGroups();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(g_linkGroup[i], i);
        EXPECT_EQ(g_outputData[i], data->GetOutData(i));
        EXPECT_EQ(outBlock(i)[287], i);
    }
    EXPECT_EQ(g_linkAll, 0);
}

} // namespace
