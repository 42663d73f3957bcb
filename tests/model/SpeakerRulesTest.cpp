// The speaker-position menu states and the left/right pairs.

#include "model/SpeakerRules.h"
#include "model/Globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One type code per output, without a 0 and without duplicates, so item 0 is free once these are
// loaded. Neighbours are the left and right unit of the same kind, for example 3 and 9, which
// makes six link pairs.
constexpr std::uint8_t kDefaults[kOutputs] = { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 };

// Item states as a string, one letter per item 0..24: F free, B blocked, T taken.
std::string states()
{
    // A state outside the three known ones becomes '?', so it shows up in a failed comparison
    // instead of passing as one of the letters.
    std::string out;
    for (int i = 0; i < kSpeakerTypeCount; ++i) {
        switch (g_speakerMenuState[i]) {
        case kSpeakerFree:
            out += 'F';
            break;
        case kSpeakerBlocked:
            out += 'B';
            break;
        case kSpeakerTaken:
            out += 'T';
            break;
        default:
            out += '?';
            break;
        }
    }
    return out;
}

// Items 0..24 as letters, grouped for reading: none | FL 1-6 | FR 7-12 | RL | RR | C | Sub.
std::string grouped(const std::string& s)
{
    // The cuts follow the type codes: 1 + 6 + 6 + 3 + 3 + 3 + 3 = 25 letters. In "T|TFFBFB|..."
    // the second group starts at type 1, so its fourth letter is type 4, blocked.
    return s.substr(0, 1) + "|" + s.substr(1, 6) + "|" + s.substr(7, 6) + "|" + s.substr(13, 3) + "|" + s.substr(16, 3)
        + "|" + s.substr(19, 3) + "|" + s.substr(22, 3);
}

class SpeakerRules : public ::testing::Test {
protected:
    // Order of the view when types arrive: reset, types, recompute.
    void load(const std::vector<int>& types)
    {
        // The reset must come first: it fills the whole table, the output types included, and
        // would wipe types stored before it. A list shorter than kOutputs is padded with 0, so
        // load({}) leaves every output without a type.
        ResetSpeakerMenuStates();
        for (int k = 0; k < kOutputs; ++k)
            g_outputSpeakerType[k] = static_cast<std::uint8_t>(
                k < static_cast<int>(types.size()) ? types[static_cast<std::size_t>(k)] : 0);
        RecomputeSpeakerMenuStates();
    }
    // Order of a single assignment.
    void assign(int output, int type)
    {
        // The release runs while the map still holds the old type, and the selection runs once the
        // new one is stored. The tests below rely on this order.
        ReleaseSpeakerType(g_outputSpeakerType[output], output);
        g_outputSpeakerType[output] = static_cast<std::uint8_t>(type);
        SelectSpeakerType(type, 0);
    }
    std::string now() { return grouped(states()); }
};

TEST_F(SpeakerRules, DefaultPositionsTakeAndBlockTheirGroups)
{
    // The codes 1 to 3 are taken, which blocks the combined units 4 to 6 of the same side. No
    // output is left without a type, so item 0 reads F.
    load({ kDefaults, kDefaults + kOutputs });
    EXPECT_EQ(now(), "F|TTTBBB|TTTBBB|TTB|TTB|FFF|TTB");
    EXPECT_EQ(g_speakerMenuState[25], kSpeakerFree) << "the spare byte is touched by no rule";
}

TEST_F(SpeakerRules, ResetFillsTheWholeTableWithThree)
{
    load({ kDefaults, kDefaults + kOutputs });
    ResetSpeakerMenuStates();
    // The 38 bytes are the 26 menu states, spare byte included, followed by the 12 output types.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&g_speakerTable);
    for (int i = 0; i < 38; ++i)
        EXPECT_EQ(raw[i], 3) << i;
}

TEST_F(SpeakerRules, FrontScenarios)
{
    struct Case {
        const char* name;
        std::vector<int> types;
        const char* expected;
    };
    // In "FL-MT then FL-W" items 3 and 4 are taken and the rest of the left front is blocked. On
    // the right the counterparts 9 and 10 stay free, while 7, 8, 11 and 12 are blocked as well.
    const Case cases[] = {
        // A tweeter while the other side's mid-woofer is taken: midrange and woofer
        // blocked on this side, and the mirror step blocks them on the other side;
        // this side's mid-woofer stays open beside the tweeter.
        { "FL-T with FR-MW", { 11, 1 }, "T|TBBBFB|FBBBTB|FFF|FFF|FFF|FFF" },
        { "FL-T alone", { 1 }, "T|TFFBFB|FFFBFB|FFF|FFF|FFF|FFF" },
        { "FL-Full alone", { 6 }, "T|BBBBBT|BBBBBF|FFF|FFF|FFF|FFF" },
        { "FL-MT then FL-W", { 4, 3 }, "T|BBTTBB|BBFFBB|FFF|FFF|FFF|FFF" },
        { "FL-MW", { 5 }, "T|FBBBTB|FBBBFB|FFF|FFF|FFF|FFF" },
        { "FR-M", { 8 }, "T|FFFBBB|FTFBBB|FFF|FFF|FFF|FFF" },
    };
    for (const Case& c : cases) {
        load(c.types);
        EXPECT_EQ(now(), c.expected) << c.name;
    }
}

TEST_F(SpeakerRules, ReleasingAFullRangeWhileTheOtherSideHoldsOneFreesOnlyItself)
{
    load({ 6, 12 });
    EXPECT_EQ(now(), "T|BBBBBT|BBBBBT|FFF|FFF|FFF|FFF");
    // Only item 6 becomes free here, because type 12 on output 1 still blocks the split items of
    // both sides. They open up when that one goes too.
    assign(0, 0);
    EXPECT_EQ(now(), "T|BBBBBF|BBBBBT|FFF|FFF|FFF|FFF");
    assign(1, 0);
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|FFF|FFF");
}

TEST_F(SpeakerRules, GivingUpNoTypeKeepsItemZeroTakenWhileAnotherOutputHasNone)
{
    // Item 0 counts as taken as long as at least one output has no type. Ten outputs have none
    // here, and nine remain after the assignment.
    load({ 1, 7 });
    ASSERT_EQ(g_speakerMenuState[0], kSpeakerTaken);
    assign(2, 13); // outputs 4..12 are still without a type
    EXPECT_EQ(g_speakerMenuState[0], kSpeakerTaken);

    // Output 11 is the only one without a type, so giving it one must free item 0.
    load({ 1, 7, 2, 8, 3, 9, 13, 16, 14, 17, 22, 0 });
    ASSERT_EQ(g_speakerMenuState[0], kSpeakerTaken);
    assign(11, 23); // the last output without a type takes one
    EXPECT_EQ(g_speakerMenuState[0], kSpeakerFree);
}

TEST_F(SpeakerRules, RearCentreAndSubwooferGroups)
{
    load({ 15 });
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|BBT|BBF|FFF|FFF") << "rear full blocks its split items on both sides";
    load({ 22, 23 });
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|FFF|TTB") << "left and right subwoofer together";
    assign(0, 0);
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|FFF|FTB") << "mono stays blocked by the right one";
    // Output 1 gives up 23 and takes 24 in one assignment. The block moves from the mono item to
    // the left and right ones.
    assign(1, 24);
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|FFF|BBT");
    load({ 19, 20 });
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|TTB|FFF");
    // Giving up 20 frees that item alone; 21 stays blocked because 19 is still taken.
    assign(1, 0);
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|TFB|FFF");
    load({ 13, 14 });
    assign(0, 0);
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FTB|FFB|FFF|FFF") << "rear full stays blocked while the woofer is taken";
}

TEST_F(SpeakerRules, ClearingTheWholeMapFreesEveryPosition)
{
    load({ kDefaults, kDefaults + kOutputs });
    // All releases run while the map is still full, and only the second loop clears it. Every
    // group must open up in this order too, not just with the release, store and select of
    // assign().
    for (int k = 0; k < kOutputs; ++k)
        ReleaseSpeakerType(g_outputSpeakerType[k], k);
    for (int k = 0; k < kOutputs; ++k) {
        g_outputSpeakerType[k] = 0;
        SelectSpeakerType(0, 0);
    }
    EXPECT_EQ(now(), "T|FFFFFF|FFFFFF|FFF|FFF|FFF|FFF");
}

TEST_F(SpeakerRules, ThePopupSequenceShowsTheChoicesAsIfTheOutputHadNoType)
{
    load({ kDefaults, kDefaults + kOutputs });
    const int o = 4; // FL-Tweeter
    const int old = g_outputSpeakerType[o];
    // The output gives up its type, the table is copied in that state, and the type is put back.
    // The menu can then offer the output's own position while the live table ends as it began.
    ReleaseSpeakerType(old, o);
    g_outputSpeakerType[o] = 0;
    SelectSpeakerType(0, 0);
    SpeakerTable popup;
    std::memcpy(&popup, &g_speakerTable, sizeof popup);
    // Output 4 was the only one without a type, so this release is what makes item 0 free again in
    // the live table.
    ReleaseSpeakerType(0, o);
    g_outputSpeakerType[o] = static_cast<std::uint8_t>(old);
    SelectSpeakerType(old, 0);

    EXPECT_EQ(popup.menuState[kSpFlTweeter], kSpeakerFree);
    EXPECT_EQ(popup.menuState[0], kSpeakerTaken);
    EXPECT_EQ(popup.outputType[o], 0);
    EXPECT_EQ(g_speakerMenuState[kSpFlTweeter], kSpeakerTaken);
    EXPECT_EQ(g_speakerMenuState[0], kSpeakerFree);
    EXPECT_EQ(g_outputSpeakerType[o], old);
}

TEST_F(SpeakerRules, TypesAbove24ChangeNothing)
{
    load({ 1, 7 });
    const std::string before = states();
    SelectSpeakerType(25, 0);
    SelectSpeakerType(200, 0);
    ReleaseSpeakerType(25, 0);
    ReleaseSpeakerType(-1, 0);
    EXPECT_EQ(states(), before);
    load({ 1, 200, 7 });
    EXPECT_EQ(now(), "T|TFFBFB|TFFBFB|FFF|FFF|FFF|FFF") << "the unknown type is skipped";
    // SpeakerSide takes an output index and looks up its type, here the unknown 200 on output 1.
    // SpeakerMirrorType takes the type itself.
    EXPECT_EQ(SpeakerSide(1), -1);
    EXPECT_EQ(SpeakerMirrorType(200), -1);
    EXPECT_EQ(SpeakerSide(12), -1) << "no such output";
}

TEST_F(SpeakerRules, DuplicatesKeepTheLowerOutput)
{
    struct Case {
        std::vector<int> in, out;
        int changed;
    };
    // The return value is a flag and not a count: the third case clears outputs 4, 5 and 6 and
    // still returns 1. Repeated zeros are no duplicates, since any number of outputs may be
    // without a type.
    const Case cases[] = {
        { { 1, 1 }, { 1, 0 }, 1 },
        { { 6, 1 }, { 6, 1 }, 0 }, // full range and tweeter of one side are no duplicates
        { { 0, 0, 5, 9, 5, 5, 9 }, { 0, 0, 5, 9, 0, 0, 0 }, 1 },
        { { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 }, { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 }, 0 },
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 24 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0 }, 1 },
    };
    for (const Case& c : cases) {
        // The lists may be shorter than the map, so it is cleared first; otherwise types from the
        // case before would count as duplicates.
        std::memset(g_outputSpeakerType, 0, kOutputs);
        for (std::size_t k = 0; k < c.in.size(); ++k)
            g_outputSpeakerType[k] = static_cast<std::uint8_t>(c.in[k]);
        EXPECT_EQ(RemoveDuplicateSpeakerTypes(), c.changed);
        for (std::size_t k = 0; k < c.out.size(); ++k)
            EXPECT_EQ(g_outputSpeakerType[k], c.out[k]) << "output " << k;
    }
}

TEST_F(SpeakerRules, AssignedTypeLooksAtOutputsOneToEight)
{
    std::memset(g_outputSpeakerType, 0, kOutputs);
    EXPECT_EQ(HasAssignedSpeakerType(), 0);
    // Indices 8 and 11 are the ninth and twelfth output, outside the range looked at. Index 7 is
    // the last one that counts.
    g_outputSpeakerType[8] = 22;
    g_outputSpeakerType[11] = 23;
    EXPECT_EQ(HasAssignedSpeakerType(), 0);
    g_outputSpeakerType[7] = 1;
    EXPECT_EQ(HasAssignedSpeakerType(), 1);
}

TEST_F(SpeakerRules, MirrorPairsAndLinkPairs)
{
    // Output 0 holds the right tweeter and output 2 the left one. The mirror scan records them in
    // scan order as 0, 2, while the link pair puts the left output first as 2, 0.
    load({ 7, 0, 1 });
    EXPECT_EQ(FindMirrorPairs(), 1);
    EXPECT_EQ(g_mirrorPairs[0], (LinkPair { 0, 2, 1 }));
    EXPECT_EQ(g_mirrorPairs[1].used, 0) << "the later output is never paired back";
    EXPECT_EQ(BuildLinkPairs(), 1);
    EXPECT_EQ(g_linkPairs[0], (LinkPair { 2, 0, 1 })) << "left output first";

    load({ 19, 20, 21, 24, 1, 14 });
    EXPECT_EQ(FindMirrorPairs(), 0) << "centre, mono subwoofer and lone types make no pair";
    EXPECT_EQ(BuildLinkPairs(), 0);

    load({ kDefaults, kDefaults + kOutputs });
    EXPECT_EQ(BuildLinkPairs(), 1);
    const LinkPair expected[] = { { 0, 1, 1 }, { 2, 3, 1 }, { 4, 5, 1 }, { 6, 7, 1 }, { 8, 9, 1 }, { 10, 11, 1 } };
    for (int i = 0; i < kLinkPairCount; ++i)
        EXPECT_EQ(g_linkPairs[static_cast<std::size_t>(i)], expected[i]) << i;
}

TEST_F(SpeakerRules, AFullPairTableDropsFurtherPairs)
{
    // Each output pairs with the next later one of the mirror type, so 0-1, 1-2, 2-3 and so on up
    // to 10-11 would match. That is more than the table holds, and the earliest pairs stay.
    load({ 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7 });
    EXPECT_EQ(FindMirrorPairs(), 1);
    for (int i = 0; i < kLinkPairCount; ++i)
        EXPECT_EQ(g_mirrorPairs[static_cast<std::size_t>(i)], (LinkPair { i, i + 1, 1 })) << i;
    // A new scan starts from an empty table.
    load({});
    EXPECT_EQ(FindMirrorPairs(), 0);
    for (const auto& p : g_mirrorPairs)
        EXPECT_EQ(p.used, 0);
}

TEST_F(SpeakerRules, SidesAndSplitFamilies)
{
    load({ 1, 6, 13, 22, 7, 12, 16, 23, 0, 19, 21, 24 });
    // 0 is left and 1 is right. No type, the centre types 19 and 21 and the mono subwoofer 24
    // belong to neither side and give -1.
    const int sides[kOutputs] = { 0, 0, 0, 0, 1, 1, 1, 1, -1, -1, -1, -1 };
    for (int k = 0; k < kOutputs; ++k)
        EXPECT_EQ(SpeakerSide(k), sides[k]) << k;

    struct Case {
        int a, b, same;
    };
    // Two types are of one family when both are split units of the same group, such as 1 and 5. A
    // full range (6, 15), the other side, the two subwoofers and a pair of zeros do not count.
    const Case cases[] = { { 1, 5, 1 }, { 1, 6, 0 }, { 7, 11, 1 }, { 1, 7, 0 }, { 13, 14, 1 }, { 13, 15, 0 },
        { 16, 17, 1 }, { 19, 20, 1 }, { 19, 21, 0 }, { 22, 23, 0 }, { 0, 0, 0 } };
    for (const Case& c : cases) {
        load({ c.a, c.b });
        EXPECT_EQ(SameSplitFamily(0, 1), c.same) << c.a << "/" << c.b;
    }
}

TEST_F(SpeakerRules, TypesFromTheDeviceAreCheckedAndCleanedOnTheWayIn)
{
    // Codes 30 and 255 are past the last type 24 and become 0. The second 1, on output 2, is a
    // duplicate and is cleared as well, so the load reports a change.
    const std::uint8_t arrived[kOutputs] = { 1, 7, 1, 30, 255, 13, 16, 0, 0, 0, 22, 23 };
    std::memcpy(g_systemSpkType, arrived, kOutputs);
    g_systemSpkType[12] = 0x5A; // reserved bytes of item 7 stay as they came
    EXPECT_EQ(LoadSpeakerTypesFromSystem(), 1);
    const std::uint8_t cleaned[kOutputs] = { 1, 7, 0, 0, 0, 13, 16, 0, 0, 0, 22, 23 };
    for (int k = 0; k < kOutputs; ++k) {
        EXPECT_EQ(g_outputSpeakerType[k], cleaned[k]) << k;
        EXPECT_EQ(g_systemSpkType[k], cleaned[k]) << "written back for the resend, " << k;
    }
    EXPECT_EQ(g_systemSpkType[12], 0x5A);
    EXPECT_EQ(now(), "T|TFFBFB|TFFBFB|TFB|TFB|FFF|TTB");

    // Clean types return 0, yet the menu states are still rebuilt from them.
    std::memcpy(g_systemSpkType, kDefaults, kOutputs);
    EXPECT_EQ(LoadSpeakerTypesFromSystem(), 0);
    EXPECT_EQ(now(), "F|TTTBBB|TTTBBB|TTB|TTB|FFF|TTB");
}

} // namespace
