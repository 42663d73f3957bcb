// A device read again over the user's edits: the items the user changed while the
// link was down or the read ran keep the user's values and go to the device (a moved
// frequency in its octave steps, from the device's own value); everything else is
// the device's, and nothing else is sent.

#include "ChannelFixture.h"

#include "model/Filter.h"
#include "model/KTV_MusicRoute.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"

#include <map>
#include <utility>

namespace {

class KeptEdits : public ChannelFixture {
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // The preset already carries the name "Custom", so no name items interleave.
        CopyStringToFixedBuffer(g_deviceImage.data(), 16, "Custom");
        g_presetTitle = "Custom";
        // Synchronised with a device that holds the model's values.
        data->FillImage();
        device = g_deviceImage;
        g_deviceSynced = 1;
    }

    // The link is lost; edits are kept from now on.
    static void loseTheLink()
    {
        g_deviceSynced = 0;
        g_keepEdits = 1;
    }

    // The read lands: the device's image in the live image, loaded keeping the edits.
    void readTheDevice()
    {
        g_deviceImage = device;
        g_deviceSynced = 1;
        data->LoadKeepingEdits(g_deviceImage, CKTV_Data::kLoadKindLive);
        g_keepEdits = 0;
    }

    static int bandFreqAt(const ParamImage& image, int output, int band)
    {
        return get16(image.data() + ImageOutputOffset(output) + band * kParamItemSize);
    }

    ParamImage device;
};

TEST_F(KeptEdits, TheUsersItemsGoBackOverTheDevicesValuesAndAreSentAloneWithFrequenciesInOctaveSteps)
{
    CFilter* gainBand = data->GetOutData(2)->GetBand(5);
    CFilter* movedBand = data->GetOutData(2)->GetBand(6);
    // The device holds 100 Hz on the band the user will move.
    std::uint8_t* slot = device.data() + ImageOutputOffset(2) + 6 * kParamItemSize;
    slot[0] = 100;
    slot[1] = 0;
    g_deviceImage = device;
    data->LoadFromImage(device, CKTV_Data::kLoadKindLive);

    loseTheLink();
    gainBand->SetGainIndex(135);
    movedBand->SetFreq(1000, 1);
    data->GetOutData(5)->SetDelay(96);
    data->GetOutData(9)->GetLowPass()->SetFreq(9000, 1);
    data->GetOutData(4)->SetMixLevel12(20);
    data->GetMusicIn(1)->SetThreshold(7);
    // Meanwhile the device changed what the user did not touch, and a value the user
    // changed as well.
    std::uint8_t* basic7 = device.data() + ImageOutputOffset(7) + CKTV_OutData::kItemBasic * kParamItemSize;
    basic7[2] = 450 & 0xFF;
    basic7[3] = 450 >> 8;
    std::uint8_t* basic5 = device.data() + ImageOutputOffset(5) + CKTV_OutData::kItemBasic * kParamItemSize;
    basic5[4] = 10;
    readTheDevice();

    // The model shows the user's values where the user changed them, the device's
    // elsewhere; the live image is still the device's until the items are sent.
    EXPECT_EQ(gainBand->GetGainIndex(), 135);
    EXPECT_EQ(movedBand->GetFreq(), 1000);
    EXPECT_EQ(data->GetOutData(5)->GetDelay(), 96);
    EXPECT_EQ(data->GetOutData(9)->GetLowPass()->GetFreq(), 9000);
    EXPECT_EQ(data->GetOutData(4)->GetMixLevel12(), 20);
    EXPECT_EQ(data->GetMusicIn(1)->GetThreshold(), 7);
    EXPECT_EQ(data->GetOutData(7)->GetGain(), 450);
    EXPECT_TRUE(std::equal(device.data(), device.data() + kParamImageSize, g_deviceImage.data()));

    std::map<std::pair<int, int>, int> writes; // (block * 100 + channel, item) -> count
    std::vector<int> movedFreqs;
    std::vector<int> lowPassFreqs;
    for (int i = 0; i < 64; ++i) {
        PendingWrite w;
        data->GetNextCommand(w);
        if (w.kind == PendingKind::StatusRequest)
            break;
        ASSERT_EQ(w.kind, PendingKind::ItemWrite) << w;
        ++writes[{ w.blockType * 100 + w.channel, w.item }];
        if (w.blockType == kBlockOutput && w.channel == 2 && w.item == 6)
            movedFreqs.push_back(bandFreqAt(g_deviceImage, 2, 6));
        if (w.blockType == kBlockOutput && w.channel == 9 && w.item == CKTV_OutData::kItemCrossover)
            lowPassFreqs.push_back(CrossoverRecord::FromBytes(
                g_deviceImage.data() + ImageOutputOffset(9) + CKTV_OutData::kItemCrossover * kParamItemSize)
                                       .lowPassFreq);
    }
    // The low-pass comes down from the device's 20 kHz in octave steps too.
    ASSERT_EQ(device.output(9)[CKTV_OutData::kItemCrossover * kParamItemSize + 4]
            | device.output(9)[CKTV_OutData::kItemCrossover * kParamItemSize + 5] << 8,
        20000);
    EXPECT_EQ(lowPassFreqs, (std::vector<int> { 10000, 9000, 9000 }));
    const std::map<std::pair<int, int>, int> expected = {
        { { kBlockOutput * 100 + 2, 5 }, 1 },
        { { kBlockOutput * 100 + 2, 6 }, 5 },
        { { kBlockOutput * 100 + 4, CKTV_OutData::kItemMixHigh }, 1 },
        { { kBlockOutput * 100 + 5, CKTV_OutData::kItemBasic }, 1 },
        { { kBlockOutput * 100 + 9, CKTV_OutData::kItemCrossover }, 3 },
        { { kBlockMusic * 100 + 1, 33 }, 1 },
    };
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(movedFreqs, (std::vector<int> { 200, 400, 800, 1000, 1000 }));
    // What went out is what the user set.
    EXPECT_EQ(get16(g_deviceImage.data() + ImageOutputOffset(5) + CKTV_OutData::kItemBasic * kParamItemSize + 4), 96);
}

TEST_F(KeptEdits, WithoutEditsTheDevicesPresetIsLoadedAndNothingIsSent)
{
    loseTheLink();
    std::uint8_t* basic3 = device.data() + ImageOutputOffset(3) + CKTV_OutData::kItemBasic * kParamItemSize;
    basic3[4] = 48;
    readTheDevice();
    EXPECT_EQ(data->GetOutData(3)->GetDelay(), 48);
    EXPECT_TRUE(pollAll().empty());
}

} // namespace
