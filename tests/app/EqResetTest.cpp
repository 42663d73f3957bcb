/*
 * Checks what an EQ reset does to the band data and which steps it asks of the link, in which
 * order. EqReset works on a real CKTV_Data but talks to a recording link, so a test can compare
 * the whole sequence as strings. Bands are first bent away from their reset values, so that a band
 * the reset missed is noticed. The link groups and the current output are globals, saved before
 * each test and put back afterwards.
 */
#include "app/EqReset.h"
#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs each request as text: a block becomes "type:channel", so "4:9" is block type 4 for channel
// 9.
class RecordingResetLink : public EqResetLink {
public:
    bool connected = true;
    std::vector<std::string> steps;
    bool Connected() const override { return connected; }
    void MuteAroundBulk(int restore) override { steps.push_back(restore ? "restore" : "mute"); }
    void QueueBlock(int blockType, int channel) override
    {
        steps.push_back(std::to_string(blockType) + ":" + std::to_string(channel));
    }
};

class EqResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedGroups = g_linkGroup;
        m_savedOutput = g_curOutput;
        // Each output starts in a group of its own, so a reset reaches other outputs only where a
        // test links them.
        for (int k = 0; k < kOutputs; ++k)
            g_linkGroup[static_cast<std::size_t>(k)] = k;
    }
    void TearDown() override
    {
        g_linkGroup = m_savedGroups;
        g_curOutput = m_savedOutput;
    }
    void bend(CFilter* band)
    {
        // Each value differs from what the tests expect after a reset: gain 0, band off, bandwidth
        // 1.17 and a table frequency.
        band->SetGain(6.0);
        band->SetBandOff(0);
        band->SetBandwidth(3.0);
        band->SetFreq(1234, 0);
    }

    // data and link must stay declared before reset, which is built from them.
    CKTV_Data data;
    RecordingResetLink link;
    EqReset reset { data, link };

private:
    std::array<int, kOutputs> m_savedGroups {};
    int m_savedOutput = 0;
};

} // namespace

TEST_F(EqResetTest, OutputInALinkGroupOfThreeResetsAllThreeBetweenOneMuteAndRestore)
{
    g_curOutput = 4;
    // Outputs sharing a group number are linked; output 2 is bent as well but keeps group 2, which
    // makes it the control.
    g_linkGroup[1] = g_linkGroup[4] = g_linkGroup[9] = 4;
    for (int k : { 1, 4, 9, 2 })
        bend(data.GetOutData(k)->GetBand(7));
    int refreshed = 0;
    reset.ResetCurrentOutputEq([&] { ++refreshed; });

    // The current output is queued first, then its partners in ascending order, all inside a
    // single mute and restore.
    EXPECT_EQ(link.steps, (std::vector<std::string> { "mute", "4:4", "4:1", "4:9", "restore" }));
    EXPECT_EQ(refreshed, 1);
    for (int k : { 1, 4, 9 }) {
        CFilter* band = data.GetOutData(k)->GetBand(7);
        EXPECT_EQ(band->IsOff(), 1) << k;
        EXPECT_DOUBLE_EQ(band->GetBandwidth(), 1.17) << k;
        EXPECT_EQ(band->GetFreq(), g_iso31Freqs[7]) << k;
        EXPECT_DOUBLE_EQ(band->GetGain(), 0.0) << k;
    }
    EXPECT_EQ(data.GetOutData(2)->GetBand(7)->IsOff(), 0); // not in the group
}

TEST_F(EqResetTest, UnconnectedResetsTheDataAndQueuesNoBlock)
{
    link.connected = false;
    g_curOutput = 0;
    bend(data.GetOutData(0)->GetBand(30));
    reset.ResetCurrentOutputEq();
    EXPECT_EQ(data.GetOutData(0)->GetBand(30)->IsOff(), 1);
    EXPECT_EQ(data.GetOutData(0)->GetBand(30)->GetFreq(), 20000);
    // For an output, mute and restore are tolerated without a connection, but a block entry such
    // as "4:0" fails; the input reset below must record nothing at all.
    for (const auto& s : link.steps)
        EXPECT_TRUE(s == "mute" || s == "restore") << s;

    link.steps.clear();
    reset.ResetInputEq(2);
    EXPECT_TRUE(link.steps.empty());
}

TEST_F(EqResetTest, InputBandsTakeTheFifteenBandFrequenciesThenTheIsoOnes)
{
    for (int i = 0; i < kIso31Bands; ++i)
        bend(data.GetMusicIn(1)->GetBand(i));
    reset.ResetInputEq(1);
    EXPECT_EQ(link.steps, (std::vector<std::string> { "mute", "3:1", "restore" }));
    // Pairs of band and frequency. Bands 0 to 14 take the fifteen-band table, while later ones use
    // the ISO table at their own index, not from its start: band 15 gets 630, not 20.
    const int expected[][2]
        = { { 0, 20 }, { 1, 32 }, { 2, 53 }, { 13, 12210 }, { 14, 20000 }, { 15, 630 }, { 30, 20000 } };
    for (const auto& e : expected) {
        CFilter* band = data.GetMusicIn(1)->GetBand(e[0]);
        EXPECT_EQ(band->GetFreq(), e[1]) << e[0];
        EXPECT_EQ(band->IsOff(), 1) << e[0];
    }
    // An input outside 0..3 does nothing.
    link.steps.clear();
    reset.ResetInputEq(4);
    reset.ResetInputEq(-1);
    EXPECT_TRUE(link.steps.empty());
}
