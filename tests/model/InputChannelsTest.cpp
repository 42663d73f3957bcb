// Music inputs, the microphone input and the effect block: defaults, item bytes and
// report texts.

#include "ChannelFixture.h"

#include "model/DataDefine.h"

namespace {

using InputChannels = ChannelFixture;

// InitEq(30, 32) yields 33 filters, so its second argument acts as the last index. The fixture's
// inputs differ from this bare object: input 0 starts at gain 450.
TEST_F(InputChannels, NewMusicInputDefaults)
{
    CMusic_InData in;
    in.InitEq(30, 32);
    EXPECT_EQ(in.GetFilterCount(), 33);
    EXPECT_EQ(in.GetGain(), 600);
    EXPECT_EQ(in.GetEqMode(), 1);
    EXPECT_EQ(in.GetThreshold(), 40);
    EXPECT_EQ(in.GetThresholdText(), "-80.0dBu");
    EXPECT_EQ(in.GetItem34Text(), "20.0");
    EXPECT_EQ(data->GetMusicIn(0)->GetGain(), 450);
    EXPECT_EQ(data->GetMusicIn(1)->GetGain(), 600);
    EXPECT_EQ(data->GetMusicIn(2)->GetName(), "Music 3");
}

// Item 31 starts at byte 31 * 8 = 248. Mute acts on the gain that is sent, while the stored 321
// survives.
TEST_F(InputChannels, MutedMusicInputSendsGainZeroButKeepsItsGain)
{
    CMusic_InData* in = data->GetMusicIn(1);
    in->SetGain(321);
    in->SetMute(1);
    in->SetDelay(0x0102);
    in->SetEqMode(0);
    in->SetPolarity(1);
    musicBlock(1)[248] = 0xAB; // byte 0 of item 31 is not the input's
    EXPECT_EQ(in->WriteBasicItem(), musicItem(1, 31));
    // Byte 2 is the equaliser mode, bytes 4 and 5 the delay with the low byte first (0x0102
    // becomes 02 01), bytes 6 and 7 the effective gain, 0 while muted.
    const std::uint8_t expected[8] = { 0xAB, 1, 0, 1, 0x02, 0x01, 0, 0 };
    EXPECT_EQ(std::memcmp(musicBlock(1) + 248, expected, 8), 0);
    EXPECT_EQ(in->GetGain(), 321);
    EXPECT_EQ(in->GetEffectiveGain(), 0);
}

// Marked items are sent to the device, so values just read from the image must stay unmarked. The
// mode byte has to reach the 31 bands as well as the input.
TEST_F(InputChannels, MusicLoaderSetsTheBandModeAndMarksNothing)
{
    std::uint8_t* b = musicBlock(0);
    b[248 + 2] = 0; // parametric
    data->GetMusicIn(0)->LoadFromImage(b);
    CMusic_InData* in = data->GetMusicIn(0);
    EXPECT_EQ(in->GetEqMode(), 0);
    for (int i = 0; i < 31; ++i) {
        EXPECT_FALSE(in->GetBand(i)->GetGeqMode());
        EXPECT_FALSE(in->GetBand(i)->IsChanged());
    }
    EXPECT_FALSE(in->IsBasicChanged());
    EXPECT_EQ(in->GetName(), "Music 1"); // the name item is not read
}

TEST_F(InputChannels, InputTexts)
{
    CMusic_InData* in = data->GetMusicIn(0);
    // Two scales meet at 100: below it a step is 0.1 ms (99 gives 9.9), from there on it is 1 ms,
    // so 150 gives 10 + 50 = 60.0.
    for (auto [raw, text] : { std::pair { 0, "0.0ms" }, std::pair { 99, "9.9ms" }, std::pair { 100, "10.0ms" },
             std::pair { 150, "60.0ms" } }) {
        in->SetDelay(raw);
        EXPECT_EQ(in->GetDelayText(), text);
    }
    in->SetThreshold(0);
    EXPECT_EQ(in->GetThresholdText(), "OFF");
    EXPECT_EQ(in->GetGainText(), "370dB");
    CMIC_InData* mic = data->GetMicIn(0);
    EXPECT_EQ(mic->GetLevelText(), " OFF ");
    mic->SetLevel(3);
    EXPECT_EQ(mic->GetLevelText(), " 3Level");
    // The language flag is a global read at each call, so it goes back to 0 before the next check.
    g_chineseUi = 1;
    EXPECT_EQ(mic->GetLevelText(), " 3级");
    g_chineseUi = 0;
    EXPECT_EQ(mic->GetGainText(), "320dB");
}

// On the microphone a gain of 0 also sets mute; on a music input mute leaves the stored gain
// alone.
TEST_F(InputChannels, MicrophoneGainZeroMutesAndItem12Bytes)
{
    CMIC_InData* mic = data->GetMicIn(0);
    mic->SetGain(0);
    EXPECT_EQ(mic->GetMute(), 1);
    EXPECT_EQ(mic->GetEffectiveGain(), 0);
    mic->SetItem12Byte1(7);
    mic->SetItem12Byte2(9);
    mic->FillImage();
    const std::uint8_t* b = g_deviceImage.data() + kMicBlockOffset;
    // Offset 78 is the gain word, in item 9. Item 12 starts at 96 with a word of its own, so the
    // two bytes set above land at 98 and 99.
    EXPECT_EQ(get16(b + 78), 0);
    EXPECT_EQ(get16(b + 96), 500);
    EXPECT_EQ(b[98], 7);
    EXPECT_EQ(b[99], 9);
    EXPECT_EQ(FixedBufferToStringN(b + 104, 8), "Mic 1");
}

TEST_F(InputChannels, AMicrophoneNameCutToFitReadsBackAsItIsWritten)
{
    // "Mic " and a byte pair GBK has no character for: the pair is dropped, and so
    // is the blank it leaves at the end, or the next load would trim it and the
    // name item would change with every save.
    CMIC_InData* mic = data->GetMicIn(0);
    std::uint8_t* field = g_deviceImage.data() + kMicBlockOffset + 104;
    const std::uint8_t bytes[8] = { 'M', 'i', 'c', ' ', 0xCB, 0xFF, 0xFF, 0xFF };
    std::memcpy(field, bytes, sizeof bytes);
    mic->LoadFromImage(g_deviceImage.data() + kMicBlockOffset);
    EXPECT_EQ(mic->GetName(), "Mic");
    mic->FillImage();
    // The tail must be zeroed, or the old pair would still be in the field at the next load.
    const std::uint8_t written[8] = { 'M', 'i', 'c', 0, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(field, written, sizeof written), 0);
    mic->LoadFromImage(g_deviceImage.data() + kMicBlockOffset);
    EXPECT_EQ(mic->GetName(), "Mic");
}

TEST_F(InputChannels, EffectTextsAndSlots)
{
    CEffect_Data* e = data->GetEffect();
    // 100 is the centre: 20 lies 80 below it and reads R_80%, 150 lies 50 above it and reads
    // L_50%. A value without a text, such as 196, gives an empty string.
    for (auto [balance, text] :
        { std::pair { 20, "R_80%" }, std::pair { 100, "OFF" }, std::pair { 150, "L_50%" }, std::pair { 196, "" } }) {
        e->SetBalance(balance);
        EXPECT_EQ(e->GetBalanceText(), text);
    }
    EXPECT_EQ(e->GetDelay1Text(), "168ms");
    EXPECT_EQ(e->GetTimeText(), "1.8s");
    EXPECT_EQ(e->GetLevel5Text(), "50%");
    // Written where the loader reads them, and the frames say so.
    EXPECT_EQ(e->WriteGroup2Item().item, CEffect_Data::kGroup2Slot);
    std::uint8_t* b = g_deviceImage.data() + kEffectBlockOffset;
    // The name is item 18, at 18 * 8 = 144; blanks alone load as an empty name.
    std::memset(b + 144, ' ', 8);
    e->LoadFromImage(b);
    EXPECT_EQ(e->GetName(), "");
    EXPECT_EQ(e->GetTime(), 18);
}

} // namespace
