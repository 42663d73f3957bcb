// The change polling: what the I/O worker is told to send next, in which order, and
// what reaches the live image on the way.

#include "ChannelFixture.h"

#include "model/DataDefine.h"
#include "model/InitAllData.h"

#include <functional>

constexpr unsigned kMsgPresetNameReset = plat::WM_USER + 162;

void ChannelFixture::resetModelGlobals()
{
    InitAllData();
    g_deviceSynced = 0;
    g_keepEdits = 0;
    g_masterDirty = 0;
    g_systemDirty = 0;
    g_presetNameChanged = 0;
    g_dataModified = 0;
    g_currentPreset = 0;
    g_presetLocked = 0;
    g_chineseUi = 0;
    g_presetTitle = "";
}

namespace {

class ChangePolling : public ChannelFixture {
protected:
    // The preset already carries the name "Custom", so no name items interleave.
    void nameAlreadyCustom()
    {
        CopyStringToFixedBuffer(g_deviceImage.data(), 16, "Custom");
        g_presetTitle = "Custom";
        g_currentPreset = 0;
    }
    // The view's answer to WM_USER+162.
    void viewAnswersNameReset()
    {
        view.setHandler([](const plat::Message& m) -> plat::LParam {
            if (m.msg == kMsgPresetNameReset)
                g_presetNameChanged = 1;
            return 0;
        });
    }
};

TEST_F(ChangePolling, NothingPendingAsksForStatusEveryTime)
{
    for (int i = 0; i < 3; ++i) {
        PendingWrite w;
        data->GetNextCommand(w);
        EXPECT_EQ(w, PendingWrite::status());
    }
    EXPECT_EQ(view.count(kMsgPresetNameReset), 0u);
}

// An idle look that found nothing is not repeated until something is marked: every
// kind of mark made after such a look is found by the very next one.
TEST_F(ChangePolling, AMarkAfterAnIdleLookIsFoundByTheNext)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    struct Case {
        const char* what;
        std::function<void()> mark;
        PendingWrite expected;
    };
    const std::vector<Case> cases = {
        { "output gain", [&] { data->GetOutData(7)->SetGain(250); }, outItem(7, 31) },
        { "output band", [&] { data->GetOutData(11)->GetBand(30)->SetGainIndex(200); }, outItem(11, 30) },
        { "output crossover", [&] { data->GetOutData(0)->GetLowPass()->SetFreq(12000, 1); }, outItem(0, 32) },
        { "output mix", [&] { data->GetOutData(4)->SetMixLevel12(20); }, outItem(4, 34) },
        { "output limiter", [&] { data->GetOutData(9)->SetLimiterAttack(30); }, outItem(9, 35) },
        { "music threshold", [&] { data->GetMusicIn(3)->SetThreshold(5); }, musicItem(3, 33) },
        { "music band", [&] { data->GetMusicIn(0)->GetBand(0)->SetGainIndex(100); }, musicItem(0, 0) },
    };
    for (const Case& c : cases) {
        pollAll(); // whatever the last case left, then idle looks
        for (int i = 0; i < 2; ++i) {
            PendingWrite idle;
            data->GetNextCommand(idle);
            ASSERT_EQ(idle, PendingWrite::status()) << c.what;
        }
        c.mark();
        PendingWrite w;
        data->GetNextCommand(w);
        EXPECT_EQ(w, c.expected) << c.what;
    }
}

TEST_F(ChangePolling, NothingIsMarkedWhileNotSynchronised)
{
    g_deviceSynced = 0;
    CKTV_OutData* out = data->GetOutData(4);
    out->SetGain(300);
    out->SetDelay(96);
    out->SetMixLevel5(7);
    out->SetLimiterThreshold(100);
    out->SetName("abc");
    out->GetBand(3)->SetFreq(5000, 1);
    out->GetBand(4)->SetGainIndex(260);
    data->GetMusicIn(1)->SetGain(100);
    data->GetMusicIn(1)->SetThreshold(3);
    EXPECT_TRUE(pollAll().empty());
    EXPECT_EQ(out->GetDelay(), 96); // the value itself did change
    EXPECT_EQ(out->GetGain(), 300);
}

TEST_F(ChangePolling, SystemBlocksComeFirstThenTheName)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    data->GetOutData(0)->SetDelay(10);
    g_masterDirty = 1;
    g_systemDirty = 1;
    g_presetNameChanged = 1;
    g_currentPreset = 3;
    const std::vector<PendingWrite> expected = { sysItem(5), sysItem(2), sysItem(0), outItem(0, 31) };
    EXPECT_EQ(pollAll(), expected);
    EXPECT_EQ(g_currentPreset, 0); // the name write cleared it
}

TEST_F(ChangePolling, FirstChangeAfterAFileLoadRenamesThePresetCustom)
{
    CopyStringToFixedBuffer(g_deviceImage.data(), 16, "My preset");
    g_presetTitle = "My preset";
    viewAnswersNameReset();
    g_deviceSynced = 1;
    data->GetOutData(1)->SetPolarity(1);

    struct Step {
        PendingWrite sent;
        std::size_t nameResets; // WM_USER+162 posted so far
    };
    const Step steps[] = {
        { outItem(1, 31), 0 }, // the change itself; sets g_dataModified
        { sysItem(0), 1 }, // "Custom" written into the name field
        { sysItem(0), 1 }, // the view's g_presetNameChanged
        { sysItem(0), 2 }, // the title becomes "Custom"
        { sysItem(0), 2 }, // the view's g_presetNameChanged again
        { PendingWrite::status(), 2 },
    };
    for (const Step& s : steps) {
        PendingWrite w;
        data->GetNextCommand(w);
        EXPECT_EQ(w, s.sent);
        EXPECT_EQ(view.count(kMsgPresetNameReset), s.nameResets);
    }
    EXPECT_EQ(FixedBufferToString(g_deviceImage.data(), 16), "Custom");
    EXPECT_EQ(g_presetTitle, "Custom");

    // Later changes of the same period go out without a name item.
    data->GetOutData(1)->SetPolarity(0);
    const std::vector<PendingWrite> later = { outItem(1, 31) };
    EXPECT_EQ(pollAll(), later);
}

TEST_F(ChangePolling, StoredPresetIsRenamedWhenChanged)
{
    nameAlreadyCustom();
    g_currentPreset = 2;
    g_dataModified = 1;
    viewAnswersNameReset();
    const std::vector<PendingWrite> expected = { sysItem(0), sysItem(0) };
    EXPECT_EQ(pollAll(), expected);
    EXPECT_EQ(g_currentPreset, 0);
}

TEST_F(ChangePolling, LowerOutputFirstAndAMovedBandInOctaveSteps)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    CFilter* moved = data->GetOutData(5)->GetBand(7);
    moved->SetFreq(100, 0); // the device has 100 Hz
    moved->SetFreq(1000, 1);
    data->GetOutData(2)->GetBand(12)->SetGainIndex(260);

    std::vector<PendingWrite> sent;
    std::vector<int> freqs;
    for (int i = 0; i < 10; ++i) {
        PendingWrite w;
        data->GetNextCommand(w);
        if (w.kind == PendingKind::StatusRequest)
            break;
        sent.push_back(w);
        if (w.channel == 5)
            freqs.push_back(get16(outBlock(5) + 8 * w.item));
    }
    const std::vector<PendingWrite> expected
        = { outItem(2, 12), outItem(5, 7), outItem(5, 7), outItem(5, 7), outItem(5, 7), outItem(5, 7) };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(freqs, (std::vector<int> { 200, 400, 800, 1000, 1000 }));
    EXPECT_FALSE(moved->IsChanged());
}

TEST_F(ChangePolling, OutputItemsInTheirFixedOrder)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    CKTV_OutData* out = data->GetOutData(3);
    // Marked in the reverse of the polling order.
    out->GetBand(30)->SetGainIndex(150);
    out->GetBand(3)->SetGainIndex(250);
    out->SetMixLevel2(40); // item 33
    out->SetLimiterAttack(60); // item 35
    out->SetMixLevel12(40); // item 34
    out->GetLowPass()->SetFreq(15000, 1); // item 32
    out->SetEnable(0); // item 31
    out->SetName("Door"); // item 36
    // The crossover goes twice: one step to 15000 Hz, then the send that finds the
    // reference there and clears the mark.
    const std::vector<PendingWrite> expected = { outItem(3, 36), outItem(3, 31), outItem(3, 32), outItem(3, 32),
        outItem(3, 34), outItem(3, 35), outItem(3, 33), outItem(3, 3), outItem(3, 30) };
    EXPECT_EQ(pollAll(), expected);
    EXPECT_EQ(FixedBufferToStringN(outBlock(3) + 288, 8), "Door");
    EXPECT_EQ(outBlock(3)[248], 0); // on/off of item 31
    EXPECT_EQ(get16(outBlock(3) + 260), 15000); // low-pass of item 32
    EXPECT_EQ(outBlock(3)[264 + 1], 40); // mix input 2
    EXPECT_EQ(outBlock(3)[272 + 3], 40); // mix input 12
    EXPECT_EQ(get16(outBlock(3) + 282), 60); // phase angle of item 35
}

TEST_F(ChangePolling, MusicInputsBeforeOutputs)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    data->GetOutData(0)->SetEnable(0);
    CMusic_InData* in = data->GetMusicIn(2);
    in->GetBand(5)->SetGainIndex(300);
    in->SetThreshold(7);
    in->SetGain(100);
    // Marks a music input keeps but never sends on its own.
    in->SetName("X");
    in->SetItem34Level(1);
    in->GetHighPass()->SetFreq(80, 1);
    const std::vector<PendingWrite> expected = { musicItem(2, 31), musicItem(2, 33), musicItem(2, 5), outItem(0, 31) };
    EXPECT_EQ(pollAll(), expected);
    EXPECT_EQ(get16(musicBlock(2) + 248 + 6), 100);
    EXPECT_EQ(musicBlock(2)[264], 7);
}

TEST_F(ChangePolling, BasicItemGoesBeforeTheBands)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    CKTV_OutData* out = data->GetOutData(0);
    out->GetBand(3)->SetGainIndex(210);
    out->SetGain(500);
    const std::vector<PendingWrite> expected = { outItem(0, 31), outItem(0, 3) };
    EXPECT_EQ(pollAll(), expected);
}

TEST_F(ChangePolling, NameTooLongIsRefusedAndNotSent)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    std::uint8_t before[8];
    std::memcpy(before, outBlock(6) + 288, 8);
    data->GetOutData(6)->SetName("ABCDEFGH"); // 8 characters, the field holds 7
    data->GetOutData(6)->SetDelay(48);
    const std::vector<PendingWrite> expected = { outItem(6, 31) };
    EXPECT_EQ(pollAll(), expected);
    EXPECT_EQ(std::memcmp(before, outBlock(6) + 288, 8), 0);
    EXPECT_EQ(noticeCount(), 1u);
    EXPECT_FALSE(data->GetOutData(6)->IsNameChanged());
}

TEST_F(ChangePolling, OutputZeroNeverWritesItsNameOverTheLockRecord)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    outBlock(0)[288] = 0x20;
    data->GetOutData(0)->SetName("Front");
    EXPECT_TRUE(pollAll().empty());
    EXPECT_EQ(outBlock(0)[288], 0x20);
}

TEST_F(ChangePolling, ClearChangedFlagsDropsEverythingButUnfinishedFrequencySteps)
{
    nameAlreadyCustom();
    g_deviceSynced = 1;
    CKTV_OutData* out = data->GetOutData(8);
    out->SetGain(10);
    out->SetMixLevel1(1);
    out->SetLimiterThreshold(1);
    out->GetBand(2)->SetGainIndex(222);
    CFilter* moved = out->GetBand(9);
    moved->SetFreq(100, 0);
    moved->SetFreq(400, 1);
    g_systemDirty = 1;
    data->ClearChangedFlags(0);
    EXPECT_EQ(g_systemDirty, 0);
    // The band half way to its frequency still has to get there.
    const std::vector<PendingWrite> expected = { outItem(8, 9), outItem(8, 9) };
    EXPECT_EQ(pollAll(), expected);
    EXPECT_EQ(get16(outBlock(8) + 8 * 9), 400);
}

} // namespace
