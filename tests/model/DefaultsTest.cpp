// The start-up defaults, the speaker-family groups and the high-unit filter fix-up.

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/SpeakerRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies n bytes into a vector so that EXPECT_EQ compares whole ranges by value and prints both on
// a mismatch. The caller must make sure that n bytes are readable at p.
Bytes bytesOf(const std::uint8_t* p, int n)
{
    return Bytes(p, p + n);
}
// Reads a 16-bit value stored low byte first: 0x58, 0x02 gives 88 + 2 * 256 = 600.
int get16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}
// Blocks are addressed in items of 8 bytes, so item 32 starts at byte 256, item 33 at 264 and item
// 36 at 288. The index is not checked against the block's size.
const std::uint8_t* item(const std::uint8_t* block, int n)
{
    return block + 8 * n;
}

const Bytes kFlatBand = { 0xE8, 0x03, 0x58, 0x02, 0, 0, 0, 0 }; // 1000 Hz, 600, index 0

// The tests work on global state and change it freely, so InitAllData runs before each one to give
// it the same starting point.
class Defaults : public ::testing::Test {
protected:
    void SetUp() override { InitAllData(); }
    // Puts the listed types on outputs 0, 1, 2 and so on, and sets the outputs past the end of the
    // list to 0, so nothing of the default layout remains. The family groups are not recomputed
    // here; a test has to call Rebuild afterwards.
    void setTypes(const std::vector<int>& types)
    {
        for (int k = 0; k < kOutputs; ++k)
            g_outputSpeakerType[k] = static_cast<std::uint8_t>(
                k < static_cast<int>(types.size()) ? types[static_cast<std::size_t>(k)] : 0);
    }
};

TEST_F(Defaults, MixLevelsFollowTheDefaultSpeakerType)
{
    for (int j = 0; j < kOutputs; ++j) {
        // The sixteen levels take one byte each, so they run from item 33 through item 34. Input
        // n, counted from 1, sits at mix[n - 1].
        const std::uint8_t* mix = item(g_imageOutputs[j], 33);
        const int type = g_outputSpeakerType[j];
        for (int n = 1; n <= 16; ++n)
            EXPECT_EQ(mix[n - 1], DefaultMixLevel(type, n)) << "output " << j << " input " << n;
    }
    // Output 4 (FL-Tweeter) and output 10 (L-Subwoofer) take the odd inputs, output 11
    // (R-Subwoofer) the even ones.
    const Bytes odd = { 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0 };
    const Bytes even = { 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100 };
    EXPECT_EQ(bytesOf(item(g_imageOutputs[4], 33), 16), odd);
    EXPECT_EQ(bytesOf(item(g_imageOutputs[10], 33), 16), odd);
    EXPECT_EQ(bytesOf(item(g_imageOutputs[11], 33), 16), even);
}

TEST_F(Defaults, MixLevelByEveryKindOfType)
{
    struct Case {
        int type, odd, even;
    };
    // Types 1, 6, 13, 15 and 22 take the odd inputs, 7, 12, 16, 18 and 23 the even ones, and 19,
    // 21 and 24 take both. Type 0 and the out-of-range 25 must stay silent on every input tried.
    const Case cases[] = { { 0, 0, 0 }, { 1, 100, 0 }, { 6, 100, 0 }, { 13, 100, 0 }, { 15, 100, 0 }, { 22, 100, 0 },
        { 7, 0, 100 }, { 12, 0, 100 }, { 16, 0, 100 }, { 18, 0, 100 }, { 23, 0, 100 }, { 19, 100, 100 },
        { 21, 100, 100 }, { 24, 100, 100 }, { 25, 0, 0 } };
    for (const Case& c : cases) {
        // Inputs 1 and 15 are the first and last odd ones, 2 and 16 the first and last even ones,
        // which catches a slip at either end of the input range.
        EXPECT_EQ(DefaultMixLevel(c.type, 1), c.odd) << c.type;
        EXPECT_EQ(DefaultMixLevel(c.type, 15), c.odd) << c.type;
        EXPECT_EQ(DefaultMixLevel(c.type, 2), c.even) << c.type;
        EXPECT_EQ(DefaultMixLevel(c.type, 16), c.even) << c.type;
    }
}

TEST_F(Defaults, ImageBlocksGetTheirStartValues)
{
    for (int k = 0; k < kMusicInputs; ++k) {
        const std::uint8_t* m = g_imageMusicInputs[k];
        // The 31 bands of a music input fill bytes 0 to 247, so 248 is the first byte behind the
        // equaliser.
        EXPECT_EQ(m[248], 0);
        EXPECT_EQ(m[250], 1) << "music inputs start in graphic mode";
        for (int band = 0; band < 31; ++band)
            EXPECT_EQ(bytesOf(item(m, band), 8), kFlatBand) << "music " << k << " band " << band;
    }
    for (int band = 0; band < 9; ++band)
        EXPECT_EQ(bytesOf(item(g_imageMic, band), 8), kFlatBand) << "mic band " << band;
    for (int j = 0; j < kOutputs; ++j) {
        const std::uint8_t* o = g_imageOutputs[j];
        for (int band = 0; band < 9; ++band)
            EXPECT_EQ(bytesOf(item(o, band), 8), kFlatBand) << "output " << j << " band " << band;
        // Only bands 0 to 8 of an output are filled by the defaults. Item 9 stands in for the
        // rest: it must still be all zero.
        EXPECT_EQ(bytesOf(item(o, 9), 8), Bytes(8, 0)) << "bands 9..30 wait for the data set";
        EXPECT_EQ(o[254], 0);
        EXPECT_EQ(o[286], 0);
        EXPECT_EQ(o[287], 0);
        EXPECT_EQ(o[289], 0);
        EXPECT_EQ(o[288], j == 0 ? 0x20 : 0) << "only output 0 carries the lock marker";
    }
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(bytesOf(item(g_imageEffect, r), 8), kFlatBand) << "effect record " << r;
    EXPECT_EQ(bytesOf(g_deviceImage.data() + 16, 16), Bytes(16, 0));
    for (int p = 0; p < kMachinePresets; ++p) {
        const std::uint8_t* name = g_machinePresets[static_cast<std::size_t>(p)].presetName();
        // A preset without a name holds fifteen spaces and a terminating zero. Reading it back
        // must give an empty string, so the padding does not count as text.
        EXPECT_EQ(bytesOf(name, 16),
            (Bytes { ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0 }));
        EXPECT_EQ(FixedBufferToString(name, 16), "") << "preset " << p + 1;
    }
}

TEST_F(Defaults, SystemValuesAndLinkTables)
{
    EXPECT_EQ(bytesOf(g_pcSourceSet, 8), (Bytes { 1, 0xFF, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(bytesOf(g_systemData, 8), (Bytes { 60, 0, 0, 55, 0, 0, 1, 0 }));
    EXPECT_EQ(g_advByteB, 0);
    EXPECT_EQ(g_advByteD, 2);
    EXPECT_EQ(bytesOf(g_soundDelayField, 98), Bytes(98, 0));
    EXPECT_EQ(bytesOf(g_frameHeader, 4), (Bytes { 0x84, 0x84, 0x84, 0xEE }));
    EXPECT_EQ(g_fullReadItems, (std::array<std::uint8_t, 6> { 0, 52, 2, 5, 6, 7 }));
    EXPECT_EQ(g_versionItem, 4);
    EXPECT_EQ(g_curPage, 1);
    EXPECT_EQ(g_curOutput, 0);
    for (const auto& s : g_deviceStatus)
        EXPECT_EQ(s.load(), 0);
    const Bytes types = { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 };
    EXPECT_EQ(bytesOf(g_outputSpeakerType, 12), types);
    EXPECT_EQ(bytesOf(g_defaultSpeakerTypes, 12), types);
    // The system copy has sixteen entries for twelve outputs; the last four stay 0.
    EXPECT_EQ(bytesOf(g_systemSpkType, 16), (Bytes { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23, 0, 0, 0, 0 }));
    // The same entry differs between the live table and the defaults copy. If InitAllData
    // recomputed the states before taking the copy, the defaults would hold the blocked state too.
    EXPECT_EQ(g_speakerMenuState[kSpFlMidTweeter], kSpeakerBlocked) << "states recomputed";
    EXPECT_EQ(g_defaultSpeakerTable.menuState[kSpFlMidTweeter], kSpeakerFree)
        << "the defaults copy is taken before the recompute";
    for (const auto& p : g_linkPairs)
        EXPECT_EQ(p.used, 0);
    EXPECT_EQ(g_inputSourceState.current, kInputSourceNone);
    EXPECT_EQ(g_inputSourceState.flags, (SourceRow { 0, 1, 1, 1, 1, 1, 1 }));
    EXPECT_EQ(g_spareGroupRecord.state, -1);
    EXPECT_EQ(g_spareGroupRecord.members, (std::array<int, 12> {}));
}

TEST_F(Defaults, ASecondCallGivesTheSameState)
{
    const ParamImage first = g_deviceImage;
    // Overwriting the image and two of the tables shows that InitAllData writes its values itself
    // and does not lean on what the program start left in memory.
    std::memset(g_deviceImage.data(), 0x5A, 5000);
    g_systemData[3] = 9;
    g_speakerMenuState[3] = 0;
    InitAllData();
    EXPECT_EQ(0, std::memcmp(first.data(), g_deviceImage.data(), 5000));
    EXPECT_EQ(g_systemData[3], 55);
    // Entry 3 is taken again because the default layout puts type 3 on output 0.
    EXPECT_EQ(g_speakerMenuState[3], kSpeakerTaken);
}

TEST_F(Defaults, DefaultFamilyGroups)
{
    const auto& g = g_speakerFamilyGroups;
    EXPECT_EQ(g.frontLeft.state, 0);
    EXPECT_EQ(g.frontLeft.frontMode, 4);
    // Types are listed in output order: outputs 0, 2 and 4 carry 3, 2 and 1.
    EXPECT_EQ(g.frontLeft.memberTypes, (std::array<int, 3> { 3, 2, 1 }));
    // The member list is indexed by output: an entry holds its own output number when that output
    // belongs to the group, otherwise -1.
    EXPECT_EQ(g.frontLeft.members, (std::array<int, 12> { 0, -1, 2, -1, 4, -1, -1, -1, -1, -1, -1, -1 }));
    EXPECT_EQ(g.frontRight.state, 0);
    EXPECT_EQ(g.frontRight.frontMode, 4);
    EXPECT_EQ(g.frontRight.members, (std::array<int, 12> { -1, 1, -1, 3, -1, 5, -1, -1, -1, -1, -1, -1 }));
    EXPECT_EQ(g.rearLeft.state, 0);
    EXPECT_EQ(g.rearLeft.members[6], 6);
    EXPECT_EQ(g.rearLeft.members[8], 8);
    EXPECT_EQ(g.rearRight.state, 0);
    EXPECT_EQ(g.subwoofers.state, 0);
    EXPECT_EQ(g.subwoofers.members[10], 10);
    EXPECT_EQ(g.subwoofers.members[11], 11);
    // No default output has a centre type, so the group keeps state -1 and an empty member list.
    EXPECT_EQ(g.centre.state, -1);
    EXPECT_EQ(g.centre.members, (std::array<int, 12> { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }));
}

TEST_F(Defaults, FrontModesAndGroupSizes)
{
    struct Case {
        const char* name;
        std::vector<int> types;
        int flState, flMode, frState, frMode;
    };
    // A front side forms a group with two or three members; with one or four, state and mode are
    // both -1. Mode 1 is tweeter with midrange, 2 tweeter with woofer, 3 midrange or mid-tweeter
    // with woofer, and 4 any three members tried here. Left uses types 1 to 5 and right 7 to 11,
    // so each row fills both sides alike.
    const Case cases[] = {
        { "tweeter and woofer", { 1, 3, 7, 9 }, 0, 2, 0, 2 },
        { "tweeter and midrange", { 1, 2, 7, 8 }, 0, 1, 0, 1 },
        { "midrange and woofer", { 2, 3, 8, 9 }, 0, 3, 0, 3 },
        { "mid-tweeter and woofer", { 4, 3, 10, 11 }, 0, 3, 0, 3 },
        { "one member", { 1, 7 }, -1, -1, -1, -1 },
        { "four members", { 1, 2, 3, 4 }, -1, -1, -1, -1 },
        { "full range joins no group", { 6, 6, 12, 12 }, -1, -1, -1, -1 },
        { "three members", { 1, 2, 5, 7, 8, 11 }, 0, 4, 0, 4 },
    };
    for (const Case& c : cases) {
        setTypes(c.types);
        g_speakerFamilyGroups.Rebuild();
        EXPECT_EQ(g_speakerFamilyGroups.frontLeft.state, c.flState) << c.name;
        EXPECT_EQ(g_speakerFamilyGroups.frontLeft.frontMode, c.flMode) << c.name;
        EXPECT_EQ(g_speakerFamilyGroups.frontRight.state, c.frState) << c.name;
        EXPECT_EQ(g_speakerFamilyGroups.frontRight.frontMode, c.frMode) << c.name;
    }
    // Four members make no valid group, yet their types are still recorded. The array has three
    // places, so the fourth type must be dropped and not written behind it.
    setTypes({ 1, 2, 3, 4 });
    g_speakerFamilyGroups.Rebuild();
    EXPECT_EQ(g_speakerFamilyGroups.frontLeft.memberTypes, (std::array<int, 3> { 1, 2, 3 }))
        << "only the first three member types are kept";

    struct Other {
        std::vector<int> types;
        int centre, subs, rearLeft;
    };
    // Members are counted per output, not per distinct type: 13, 14, 14 is a valid group of three,
    // while 13, 14, 13, 14 has one too many.
    const Other others[] = {
        { { 19, 20 }, 0, -1, -1 },
        { { 19, 21 }, -1, -1, -1 }, // the full-range centre joins no group
        { { 22, 23, 24 }, -1, 0, -1 },
        { { 13, 14, 13, 14 }, -1, -1, -1 },
        { { 13, 14, 14 }, -1, -1, 0 },
    };
    for (const Other& o : others) {
        setTypes(o.types);
        g_speakerFamilyGroups.Rebuild();
        EXPECT_EQ(g_speakerFamilyGroups.centre.state, o.centre);
        EXPECT_EQ(g_speakerFamilyGroups.subwoofers.state, o.subs);
        EXPECT_EQ(g_speakerFamilyGroups.rearLeft.state, o.rearLeft);
    }
}

TEST_F(Defaults, RebuildHidesTheWindowItIsGiven)
{
    struct Recorder : HideTarget {
        int hidden = 0;
        void Hide() override { ++hidden; }
    } window;
    // Rebuild hides the window once per call. A null pointer is allowed and leaves the count at 1.
    g_speakerFamilyGroups.Rebuild(&window);
    EXPECT_EQ(window.hidden, 1);
    g_speakerFamilyGroups.Rebuild(nullptr);
    EXPECT_EQ(window.hidden, 1);
}

TEST_F(Defaults, FixHighUnitFiltersTouchesOnlyHighUnits)
{
    struct Case {
        int type;
        CrossoverRecord in, out;
    };
    // A high-pass frequency below 20 is raised to 20, and only then is the low-pass looked at: 0
    // and 19 become 20000, while 15000 stays. In the type 16 row the high-pass is already 500, so
    // the low-pass keeps its 0. The third field is cut from 8 to 7 even then, but an 8 in the last
    // field stays, as the type 19 row shows.
    const Case cases[] = {
        { 1, { 10, 1, 6, 15000, 1, 6 }, { 20, 1, 6, 15000, 1, 6 } },
        { 7, { 10, 1, 6, 0, 1, 6 }, { 20, 1, 6, 20000, 1, 6 } },
        { 13, { 0, 0, 8, 19, 2, 3 }, { 20, 0, 7, 20000, 2, 3 } },
        { 16, { 500, 1, 8, 0, 1, 6 }, { 500, 1, 7, 0, 1, 6 } }, // high-pass fine: low-pass left alone
        { 19, { 20, 1, 6, 20000, 1, 8 }, { 20, 1, 6, 20000, 1, 8 } },
        { 2, { 0, 1, 8, 0, 1, 6 }, { 0, 1, 8, 0, 1, 6 } }, // not a high unit
        { 0, { 0, 1, 8, 0, 1, 6 }, { 0, 1, 8, 0, 1, 6 } },
        { 6, { 0, 1, 8, 0, 1, 6 }, { 0, 1, 8, 0, 1, 6 } },
    };
    for (const Case& c : cases) {
        g_outputSpeakerType[3] = static_cast<std::uint8_t>(c.type);
        c.in.ToBytes(g_imageOutputs[3] + 256);
        // Output 0 keeps its default type 3, which is no high unit, so its whole block of 37 items
        // (296 bytes) must come through unchanged.
        const Bytes before0 = bytesOf(g_imageOutputs[0], 296); // FL-Woofer
        FixHighUnitFilters();
        EXPECT_EQ(CrossoverRecord::FromBytes(g_imageOutputs[3] + 256), c.out) << "type " << c.type;
        EXPECT_EQ(bytesOf(g_imageOutputs[0], 296), before0) << "type " << c.type;
    }
}

TEST_F(Defaults, DefaultOutputRecords)
{
    for (int j = 0; j < kOutputs; ++j) {
        const std::uint8_t* r = g_defaultOutputRecords[static_cast<std::size_t>(j)].data();
        for (int band = 0; band < 31; ++band) {
            const BandRecord b = BandRecord::FromBytes(item(r, band));
            // Unlike the live image, where the filled bands all start at 1000 Hz, each band here
            // has its own frequency from the 31-band table, and the third field is 52 instead of
            // 0.
            EXPECT_EQ(b,
                (BandRecord {
                    static_cast<std::uint16_t>(g_iso31Freqs[static_cast<std::size_t>(band)]), 600, 52, 0, 0 }))
                << "record " << j << " band " << band;
        }
        EXPECT_EQ(r[248], 1);
        EXPECT_EQ(r[249], 0);
        EXPECT_EQ(get16(r + 250), 600);
        EXPECT_EQ(get16(r + 252), 0);
        EXPECT_EQ(r[254], 0);
        EXPECT_EQ(r[255], kDefaultRecordSpeakerTypes[static_cast<std::size_t>(j)]);
        EXPECT_EQ(CrossoverRecord::FromBytes(item(r, 32)), (CrossoverRecord { 20, 1, 6, 20000, 1, 6 }));
        for (int n = 1; n <= 16; ++n) {
            // The levels follow the record's number, not its speaker type: even records take the
            // odd inputs, odd records the even ones. Record 7 has type 24, for which
            // DefaultMixLevel gives 100 on both, yet its input 1 is 0 here.
            const bool full = (n % 2 == 1) == (j % 2 == 0);
            EXPECT_EQ(r[264 + n - 1], full ? 100 : 0) << "record " << j << " input " << n;
        }
        EXPECT_EQ(LimiterRecord::FromBytes(item(r, 35)), (LimiterRecord { 420, 20, 20 }));
        EXPECT_EQ(r[286], 0);
        EXPECT_EQ(r[287], 0);
        EXPECT_EQ(bytesOf(item(r, 36), 8), (Bytes { ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0 }));
    }
    EXPECT_EQ(g_defaultOutputRecords[7][255], 24);
}

TEST_F(Defaults, InputSourceRows)
{
    InputSourceState& s = g_inputSourceState;
    s.current = 1;
    // ApplyRow copies the chosen row into the flags and then checks the current source against it.
    // With current 1, flags[1] is 0, so the choice falls back to none; with current 2 below,
    // flags[2] is 1 and the choice stays.
    EXPECT_TRUE(s.ApplyRow(0, 1));
    EXPECT_EQ(s.flags, (SourceRow { 1, 0, 1, 1, 0, 0, 1 }));
    EXPECT_EQ(s.current, kInputSourceNone) << "source 1 cannot be chosen in row 1";
    s.current = 2;
    EXPECT_TRUE(s.ApplyRow(1, 4));
    EXPECT_EQ(s.flags, (SourceRow { 1, 0, 1, 1, 0, 0, 1 }));
    EXPECT_EQ(s.current, 2);
    EXPECT_TRUE(s.ApplyRow(2, 3));
    EXPECT_EQ(s.flags, (SourceRow { 1, 0, 0, 0, 0, 0, 1 }));
    EXPECT_EQ(s.current, kInputSourceNone);

    // A selected source of 6 (none) has no row in any table.
    const SourceRow kept = s.flags;
    // A row past the end of its mode's table, a negative row and an unknown mode must all be
    // refused, with the flags left as they were.
    for (auto [mode, row] : { std::pair { 0, 6 }, { 1, 5 }, { 2, 4 }, { 3, 0 }, { 0, -1 } }) {
        EXPECT_FALSE(s.ApplyRow(mode, row)) << mode << "/" << row;
        EXPECT_EQ(s.flags, kept);
    }
}

TEST_F(Defaults, LinkStateClearing)
{
    g_netOpen = 1;
    g_netLinkStatus[2] = 5;
    g_usbLinkStatus[1] = 3;
    // The USB state is cleared first, while the network still counts as open, to show that the one
    // call leaves the other link alone.
    ClearUsbLinkState();
    EXPECT_EQ(g_usbLinkStatus[1].load(), 0);
    EXPECT_EQ(g_netOpen.load(), 1);
    ClearNetLinkState();
    EXPECT_EQ(g_netOpen.load(), 0);
    EXPECT_EQ(g_netLinkStatus[2].load(), 0);

    int resets = 0;
    // This call has to come before a callback is installed, because it checks that an empty one is
    // skipped.
    ResetFirmwareParseState(); // nothing installed: nothing happens
    SetFirmwareParseStateReset([&resets] { ++resets; });
    ResetFirmwareParseState();
    EXPECT_EQ(resets, 1);
    // The callback holds a reference to the local counter and would outlive this test, so it is
    // removed before the counter goes out of scope.
    SetFirmwareParseStateReset({});
}

} // namespace
