// The unit modes the screens use, as one table of format, focus-loss and quiet
// parse cases, plus the round trip every shown value must survive.
#include "controls/NumUnitModes.h"
#include "model/DataDefine.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using ctl::NumFieldState;
using ctl::NumUnitModes;

namespace {

// One field as a page configures it, filled by position in the tables below. In the level modes
// the shown value is raw x scale - offset: the output level's raw 600 gives 600 x 0.1 - 60 = 0 dB.
// Modes listed with scale 0 and offset 0 are expected to work without either.
struct Field {
    int mode;
    int min, max;
    double scale, offset;
    const char* suffix;
};

// Builds a new state on every call. The parsers write their result into raw, so each check needs
// its own copy to start from.
NumFieldState stateOf(const Field& f, int raw, bool chinese = false)
{
    NumFieldState s;
    s.raw = raw;
    s.min = f.min;
    s.max = f.max;
    s.scale = f.scale;
    s.offset = f.offset;
    s.suffix = f.suffix;
    s.chinese = chinese;
    return s;
}

// The fields as the pages set them up.
const Field kDelayMs { 0, 0, 960, 0, 0, "MS" };
// Without a suffix the delay modes show the bare number, yet they still accept their unit when it
// is typed.
const Field kDelayMsBare { 0, 0, 960, 0, 0, "" };
const Field kDelayCm { 1, 0, 960, 0, 0, "CM" };
const Field kDelayCmBare { 1, 0, 960, 0, 0, "" };
const Field kDelayInchBare { 2, 0, 960, 0, 0, "" };
const Field kCrossover { 8, 20, 20000, 0, 0, "" };
// The index runs from 80 to 320 with 0 dB in the middle: 200 x 0.1 - 20 = 0.
const Field kBandGain { 10, 80, 320, 0.1, 20.0, "" };
// The index runs against the value: 0 is the highest Q, 28.85, and 295 the lowest, 0.404.
const Field kBandQ { 11, 0, 295, 0, 0, "" };
// This field and the next two share mode 23 but not their scaling. Raw 20 is -58 dB here, while
// with scale 1 and offset 120 it is -100 dB and shows as OFF.
const Field kOutputLevel { 23, 0, 600, 0.1, 60.0, "" };
const Field kThreshold { 23, 0, 80, 1.0, 120.0, "dBu" };
const Field kNoiseGate { 23, 0, 100, 1.0, 120.0, "" };
// Raw 0 would be -60 dB by the formula but shows as OFF; raw 1 is the first real level, -59 dB.
const Field kMaster { 25, 0, 66, 1.0, 60.0, "" };
const Field kMixer { 33, 0, 100, 1.0, 0, "" };
// Two degrees per step counted from raw 20, so raw 110 is (110 - 20) x 2 = 180° and the top, 200,
// is 360°.
const Field kPhase { 34, 20, 200, 1.0, 20.0, "" };
// The percentage falls as raw rises: 100 - 60 = 40%.
const Field kAttenuation { 38, 0, 100, 1.0, 100.0, "dB" };
// The first seven values are tenths, (raw + 3) / 10 ms, so 0 is 0.3 ms and 6 is 0.9 ms. From 7 on
// the value is raw - 6 whole milliseconds, which makes 100 the 94 ms end.
const Field kAttack { 5, 0, 100, 0, 0, "" };
const Field kPort { 20, 1, 65535, 1.0, 1.0, "" };

struct FormatCase {
    Field field;
    int raw;
    bool chinese;
    const char* text;
};

// The same text goes through both parsers because they treat range errors differently. In several
// modes leaving the field clamps to the nearest end, while the quiet read, which may happen in the
// middle of typing, keeps the old value.
struct ParseCase {
    Field field;
    int startRaw;
    const char* typed;
    std::optional<int> focusLoss; // raw after leaving the field (modified); nullopt: unchanged
    std::optional<int> quiet; // raw after GetValue's quiet read; nullopt: unchanged
};

} // namespace

TEST(NumUnitModes, FormatsTheValuesOfTheModesInUse)
{
    // The delay rows follow from 48 steps per millisecond: 480 / 48 is 10.000, and a single step
    // is 0.0208, shown as 0.021.
    const FormatCase cases[] = {
        { kDelayMs, 480, false, "10.000MS" },
        { kDelayMs, 1, false, "0.021MS" },
        { kDelayMs, 960, false, "20.000MS" },
        { kDelayMs, 480, true, "10.000毫秒" },
        { kDelayMsBare, 480, false, "10.000" },
        { kDelayCmBare, 480, false, "346" },
        { kDelayCm, 480, false, "346CM" },
        { kDelayCm, 480, true, "346厘米" },
        { kDelayInchBare, 480, false, "136" },
        { kDelayInchBare, 959, false, "272" },
        { kDelayInchBare, 960, false, "273" },
        { kCrossover, 1000, false, "1000Hz" },
        { kBandGain, 200, false, "0.0" },
        { kBandGain, 80, false, "-12.0" },
        { kBandGain, 320, false, "12.0" },
        { kBandQ, 0, false, "28.85" },
        { kBandQ, 295, false, "0.404" },
        { kThreshold, 20, false, "OFF" },
        { kThreshold, 20, true, "关闭" },
        { kThreshold, 21, false, "-99dBu" },
        { kNoiseGate, 20, false, "OFF" },
        { kNoiseGate, 30, false, "-90.0dB" },
        // The output level's raw 20 is -58 dB, a level like any other; only the
        // level OFF stands for (-100 dB) shows the word.
        { kOutputLevel, 20, false, "-58.0dB" },
        { kOutputLevel, 0, false, "-60.0dB" },
        { kOutputLevel, 600, false, "0.0dB" },
        { kMaster, 0, false, "OFF" },
        { kMaster, 0, true, "关闭" },
        { kMaster, 1, false, "-59dB" },
        { kMaster, 66, false, "6dB" },
        { kMixer, 50, false, "50" },
        { kPhase, 110, false, "180°" },
        { kPhase, 20, false, "0°" },
        { kAttenuation, 60, false, "40%" },
    };
    for (const auto& c : cases) {
        NumFieldState s = stateOf(c.field, c.raw, c.chinese);
        const auto text = NumUnitModes::format(c.field.mode, s);
        // Stops the test here when a mode yields no text, because the next line dereferences the
        // result.
        ASSERT_TRUE(text.has_value()) << "mode " << c.field.mode;
        EXPECT_EQ(*text, c.text) << "mode " << c.field.mode << " raw " << c.raw;
    }
}

TEST(NumUnitModes, ParsesTypedTextOnFocusLossAndQuietly)
{
    // In the delay rows 0.104 ms is 4.99 steps and rounds to 5, while 25 ms is 1200 steps, past
    // the limit of 960: leaving clamps it and the quiet read refuses it. 20 ms is exactly 960 and
    // passes both. Band gain cuts instead of rounding: (3.55 + 20) / 0.1 is 235.5 and gives 235.
    // The level, mixer and phase rows clamp in both parsers.
    const ParseCase cases[] = {
        // Delay in ms: leaving rounds like the quiet read (5.01 ms is 240.48 steps).
        { kDelayMs, 0, "5.01", 240, 240 },
        { kDelayMs, 0, "5.000MS", 240, 240 },
        { kDelayMs, 100, "25", 960, std::nullopt },
        { kDelayMs, 100, "-3", 0, std::nullopt },
        { kDelayMs, 100, "20", 960, 960 },
        { kDelayMs, 100, "0.104", 5, 5 },
        // Distances.
        { kDelayCmBare, 0, "346", 480, 480 },
        { kDelayCmBare, 0, "2000", 960, std::nullopt },
        { kDelayInchBare, 0, "136", 479, 479 },
        // Crossover frequency.
        { kCrossover, 1000, "100Hz", 100, 100 },
        { kCrossover, 1000, "5", 20, std::nullopt },
        { kCrossover, 1000, "30000", 20000, std::nullopt },
        // Band gain (index 80..320 = -12..+12 dB in 0.1 dB steps).
        { kBandGain, 200, "-3.5", 165, 165 },
        { kBandGain, 200, "3.55", 235, 235 },
        { kBandGain, 200, "99", 320, 320 },
        { kBandGain, 200, "OFF", 200, 200 },
        // Q.
        { kBandQ, 100, "50", 0, std::nullopt },
        { kBandQ, 100, "28.85", 0, 0 },
        { kBandQ, 100, "0.404", 295, 295 },
        // Levels: -47.1 dB is raw 129 (the scale is applied as written, not as a
        // truncated quotient that lands on 128).
        { kOutputLevel, 0, "-47.1", 129, 129 },
        { kOutputLevel, 0, "OFF", 0, 0 },
        { kOutputLevel, 0, "-80", 0, 0 },
        { kThreshold, 0, "OFF", 20, 20 },
        { kThreshold, 0, "关闭", 20, 20 },
        { kThreshold, 0, "-99dBu", 21, 21 },
        { kMaster, 30, "关闭", 0, 0 },
        { kMaster, 30, "-6dB", 54, 54 },
        { kMaster, 30, "12", 66, 66 },
        // Mixer and phase.
        { kMixer, 50, "150", 100, 100 },
        { kMixer, 50, "-5", 0, 0 },
        { kPhase, 50, "400", 200, 200 },
        { kPhase, 50, "90", 65, 65 },
        // Attenuation percentage.
        { kAttenuation, 0, "40", 60, 60 },
        { kAttenuation, 0, "150", 0, 0 },
    };
    for (const auto& c : cases) {
        NumFieldState leave = stateOf(c.field, c.startRaw);
        // The return value asks the caller to re-format and notify. It is true for clamped input
        // too, since the text on screen then no longer matches the value.
        EXPECT_TRUE(NumUnitModes::parseOnFocusLoss(c.field.mode, leave, c.typed, true))
            << "mode " << c.field.mode << " typed " << c.typed;
        EXPECT_EQ(leave.raw, c.focusLoss.value_or(c.startRaw))
            << "focus loss, mode " << c.field.mode << " typed " << c.typed;

        // A second fresh state, so the quiet read cannot pass merely because the focus loss has
        // already stored the right value.
        NumFieldState quiet = stateOf(c.field, c.startRaw);
        NumUnitModes::parseQuietly(c.field.mode, quiet, c.typed);
        EXPECT_EQ(quiet.raw, c.quiet.value_or(c.startRaw)) << "quiet, mode " << c.field.mode << " typed " << c.typed;
    }
}

// The last argument says whether the user edited the text. When false, the shown text may be a
// rounded form of raw, so reading it back could shift a value that nobody touched.
TEST(NumUnitModes, FocusLossWithoutTypingChangesNothingExceptInTheFrequencyModes)
{
    NumFieldState delay = stateOf(kDelayMs, 480);
    // Read as typed text, 1.000 ms would be 48 steps; 480 must survive.
    EXPECT_FALSE(NumUnitModes::parseOnFocusLoss(0, delay, "1.000", false));
    EXPECT_EQ(delay.raw, 480);

    NumFieldState level = stateOf(kOutputLevel, 300);
    // Here a read would give (-10 + 60) / 0.1 = 500 instead of 300.
    EXPECT_FALSE(NumUnitModes::parseOnFocusLoss(23, level, "-10.0dB", false));
    EXPECT_EQ(level.raw, 300);

    // Modes 4, 8 and 9 store the typed integer on every focus loss, but only a
    // typed text is re-formatted and notified.
    NumFieldState freq = stateOf(kCrossover, 1000);
    EXPECT_FALSE(NumUnitModes::parseOnFocusLoss(8, freq, "1200Hz", false));
    EXPECT_EQ(freq.raw, 1200);
    // A frequency text of exactly "OFF" leaves everything alone.
    NumFieldState off = stateOf(kCrossover, 1000);
    EXPECT_FALSE(NumUnitModes::parseOnFocusLoss(8, off, "OFF", true));
    EXPECT_EQ(off.raw, 1000);
}

// Re-typing what a field shows must give back the raw value it shows.
TEST(NumUnitModes, EveryShownValueReadsBackToItsRawValue)
{
    // The centimetre and inch delays cannot be in this list. The 961 raw values span only 692 cm,
    // so some of them share a text, and 136 inches, shown for 480, reads back as 479.
    const Field fields[] = { kDelayMs, kDelayMsBare, kBandGain, kBandQ, kOutputLevel, kThreshold, kNoiseGate, kMaster,
        kMixer, kPhase, kAttenuation, kAttack, kPort };
    for (const Field& f : fields) {
        for (int raw = f.min; raw <= f.max; ++raw) {
            NumFieldState shown = stateOf(f, raw);
            const std::string text = *NumUnitModes::format(f.mode, shown);

            // Starts from the far end of the range, or from the other end when raw is the minimum,
            // so a parser that stores nothing cannot pass.
            NumFieldState leave = stateOf(f, f.min == raw ? f.max : f.min);
            NumUnitModes::parseOnFocusLoss(f.mode, leave, text, true);
            EXPECT_EQ(leave.raw, raw) << "mode " << f.mode << " shows " << text << " (focus loss)";

            NumFieldState quiet = stateOf(f, f.min == raw ? f.max : f.min);
            NumUnitModes::parseQuietly(f.mode, quiet, text);
            EXPECT_EQ(quiet.raw, raw) << "mode " << f.mode << " shows " << text << " (quiet)";
        }
    }
    // The crossover frequencies, sampled.
    for (int raw = 20; raw <= 20000; raw += 37) {
        // The step of 37 fits the range exactly 540 times, so both 20 and 20000 are among the
        // samples.
        NumFieldState shown = stateOf(kCrossover, raw);
        NumFieldState back = stateOf(kCrossover, 20);
        NumUnitModes::parseOnFocusLoss(8, back, *NumUnitModes::format(8, shown), true);
        EXPECT_EQ(back.raw, raw);
    }
}

// Mode 5 shows tenths of a ms below 1 ms; modes 13, 20 and 27 show trunc(raw x
// scale). Each reads a shown text back to a raw value that shows the same text,
// and to the very raw value wherever no two raw values share a text.
TEST(NumUnitModes, TimeAndScaledModesReadWhatTheyShowBack)
{
    // With scale 0.5, raw 10 and 11 both truncate to 5%, and the text reads back as 10, the lower
    // of the two. The same holds at scale 0.1 below, where 50 to 59 all show 5dB and read back as
    // 50.
    const Field percentHalf { 13, 0, 200, 0.5, 0, "" };
    const Field secondsDouble { 20, 0, 100, 2.0, 0, "s" };
    const Field dbTen { 27, -10, 10, 10.0, 0, "" };
    const Field dbTenth { 27, 0, 100, 0.1, 0, "" };
    // 0.95 falls between the last tenth, 0.9, and the first whole millisecond, and moves nothing
    // in either parser. Values beyond the range, such as 150% (raw 300), clamp on leaving and are
    // ignored by the quiet read. 200 s is exactly raw 100 at scale 2, so both accept it.
    const ParseCase cases[] = {
        { kAttack, 20, "0.6ms", 3, 3 },
        { kAttack, 20, "0.3", 0, 0 },
        { kAttack, 20, "0.9ms", 6, 6 },
        { kAttack, 20, "0.65", 3, 3 }, // a typed fraction is cut, not rounded
        { kAttack, 20, "0.95", std::nullopt, std::nullopt },
        { kAttack, 20, "1ms", 7, 7 },
        { kAttack, 20, "94ms", 100, 100 },
        { kAttack, 20, "200", 100, std::nullopt },
        { percentHalf, 0, "5%", 10, 10 },
        { percentHalf, 0, "5.7", 10, 10 },
        { percentHalf, 0, "100", 200, 200 },
        { percentHalf, 0, "150", 200, std::nullopt },
        { secondsDouble, 0, "6s", 3, 3 },
        { secondsDouble, 0, "200", 100, 100 },
        { dbTen, 0, "-30dB", -3, -3 },
        { dbTen, 0, "70", 7, 7 },
        { dbTen, 0, "-500", -10, std::nullopt },
        { dbTenth, 0, "5dB", 50, 50 },
    };
    for (const auto& c : cases) {
        NumFieldState leave = stateOf(c.field, c.startRaw);
        NumUnitModes::parseOnFocusLoss(c.field.mode, leave, c.typed, true);
        EXPECT_EQ(leave.raw, c.focusLoss.value_or(c.startRaw)) << "mode " << c.field.mode << " typed " << c.typed;
        NumFieldState quiet = stateOf(c.field, c.startRaw);
        NumUnitModes::parseQuietly(c.field.mode, quiet, c.typed);
        EXPECT_EQ(quiet.raw, c.quiet.value_or(c.startRaw)) << "quiet, mode " << c.field.mode << " typed " << c.typed;
    }

    // Pairs a range with the strength of the round trip it can keep. A scale of 1 or more puts
    // neighbouring products at least 1 apart, so truncation cannot merge them. Smaller scales do
    // merge: at 0.7, raw -1, 0 and 1 all become 0.
    struct Range {
        Field field;
        bool everyRawShownApart; // no two raw values show the same text
    };
    const Range ranges[] = {
        { kAttack, true },
        { { 13, 0, 100, 1.0, 0, "" }, true },
        { { 13, 0, 300, 0.1, 0, "" }, false },
        { percentHalf, false },
        { secondsDouble, true },
        { { 20, 0, 100, 2.5, 0, "" }, true },
        { { 20, 0, 1000, 0.3, 0, "s" }, false },
        { dbTen, true },
        { { 27, -100, 100, 0.7, 0, "" }, false },
        { dbTenth, false },
    };
    for (const Range& r : ranges) {
        for (int raw = r.field.min; raw <= r.field.max; ++raw) {
            NumFieldState shown = stateOf(r.field, raw);
            const std::string text = *NumUnitModes::format(r.field.mode, shown);
            for (bool focusLoss : { true, false }) {
                NumFieldState back = stateOf(r.field, raw == r.field.min ? r.field.max : r.field.min);
                if (focusLoss)
                    NumUnitModes::parseOnFocusLoss(r.field.mode, back, text, true);
                else
                    NumUnitModes::parseQuietly(r.field.mode, back, text);
                // The exact raw value can be demanded only where its text belongs to it alone.
                if (r.everyRawShownApart) {
                    EXPECT_EQ(back.raw, raw)
                        << "mode " << r.field.mode << " scale " << r.field.scale << " shows " << text;
                }
                // This weaker rule holds for every range: the value read back must show the same
                // text. Raw 11 at scale 0.5 may turn into 10, but both show 5%, so the display
                // does not change when the field is left.
                EXPECT_EQ(*NumUnitModes::format(r.field.mode, back), text)
                    << "mode " << r.field.mode << " scale " << r.field.scale << " raw " << raw;
            }
        }
    }
}

// Text that gives no number is refused by every mode that reads text: the value
// stays, and the focus loss asks for no re-formatting and no notification. Only
// the level modes take the OFF word.
TEST(NumUnitModes, TextWithoutANumberLeavesEveryValueAlone)
{
    // Covers modes with very different readers, some of them with made-up ranges, since only
    // refusal matters here and not the values.
    const Field fields[] = { kDelayMs, kDelayCm, kDelayInchBare, kCrossover, kBandGain, kBandQ, kOutputLevel,
        kThreshold, kMaster, kMixer, kPhase, kAttenuation, kAttack, kPort, { 3, 0, 100, 0.5, 0, "" },
        { 4, 20, 20000, 0, 0, "" }, { 6, 0, 100, 0, 0, "ms" }, { 7, 0, 100, 0.01, 0, "" }, { 9, 20, 20000, 0, 0, "" },
        { 13, 0, 100, 1.0, 0, "" }, { 14, 0, 100, 0, 0, "s" }, { 15, 0, 100, 0, 0, "" }, { 16, 0, 20000, 0, 0, "" },
        { 17, 0, 20000, 0, 0, "" }, { 18, 0, 20000, 0, 0, "" }, { 19, 0, 960, 0, 0, "" }, { 21, 0, 100, 0, 0, "" },
        { 22, 0, 100, 0, 0, "" }, { 24, 0, 600, 0.1, 30.0, "" }, { 26, 0, 120, 1.0, 120.0, "" },
        { 27, 0, 100, 1.0, 0, "" }, { 28, 20, 1000, 0, 0, "" }, { 29, 5000, 20000, 0, 0, "" },
        { 30, 0, 420, 0.1, 30.0, "" }, { 32, 0, 420, 0.1, 30.0, "" } };
    for (const Field& f : fields) {
        // The modes that accept the OFF word. A level mode added to the list above has to be added
        // here as well, or its OFF cases will fail.
        const bool takesOff = f.mode == 10 || f.mode == 23 || f.mode == 24 || f.mode == 25 || f.mode == 26
            || f.mode == 30 || f.mode == 32 || f.mode == 38;
        // A third of the way into the range, for example 320 for 0..960. A parser that clamped bad
        // text to either end would therefore be noticed.
        const int start = f.min + (f.max - f.min) / 3;
        // A number must stand at the front, which rules out "e5" and "Hz100". "nan" and "inf" are
        // included because the C library's number parsing accepts them as numbers.
        for (const char* typed : { "abc", "", "   ", "-", "+.", ".Hz", "e5", "Hz100", "nan", "inf", "OFF", "关闭" }) {
            // The std::string wrappers are needed: comparing two const char pointers with == would
            // compare addresses, not characters.
            if (takesOff && (std::string(typed) == "OFF" || std::string(typed) == "关闭"))
                continue;
            EXPECT_FALSE(NumUnitModes::readable(f.mode, stateOf(f, start), typed))
                << "mode " << f.mode << " typed '" << typed << "'";
            // Unmodified text is tried as well, because modes 4, 8 and 9 store a number on every
            // focus loss and must still refuse these texts.
            for (bool modified : { true, false }) {
                NumFieldState leave = stateOf(f, start);
                EXPECT_FALSE(NumUnitModes::parseOnFocusLoss(f.mode, leave, typed, modified))
                    << "mode " << f.mode << " typed '" << typed << "'";
                EXPECT_EQ(leave.raw, start) << "mode " << f.mode << " typed '" << typed << "'";
            }
            NumFieldState quiet = stateOf(f, start);
            NumUnitModes::parseQuietly(f.mode, quiet, typed);
            EXPECT_EQ(quiet.raw, start) << "quiet, mode " << f.mode << " typed '" << typed << "'";
        }
        // Loose spelling is fine: outer blanks, a plus sign, or a missing digit on one side of the
        // point. The range plays no part, since " -5" counts as readable even for a frequency
        // field that starts at 20.
        for (const char* typed : { " -5", ".5", "+7 ", "5." })
            EXPECT_TRUE(NumUnitModes::readable(f.mode, stateOf(f, start), typed))
                << "mode " << f.mode << " typed '" << typed << "'";
    }
    // Blanks around the OFF word are tolerated just as they are around a number.
    EXPECT_TRUE(NumUnitModes::readable(23, stateOf(kOutputLevel, 0), " OFF "));
    EXPECT_TRUE(
        NumUnitModes::readable(12, stateOf({ 12, 0, 200, 0, 0, "" }, 75), "abc")); // no parser: nothing to refuse
}

// A text that is a number and something else ("28abc.85", a second click having put
// the caret inside "28.85") is refused like "abc": neither parser moves the value
// and the focus loss asks for no notification. Blanks and the field's own unit (as
// it shows it, in either language and letter case, or the owner's suffix) are no
// such something else.
TEST(NumUnitModes, MixedTextIsRefusedAndOnlyTheFieldsOwnUnitMayFollowTheNumber)
{
    // Texts for one field, split into those that must leave start untouched and those that must
    // read as their leading number.
    struct Case {
        Field field;
        int start;
        std::vector<const char*> refused;
        std::vector<const char*> read; // each reads as its number
    };
    // A blank inside the number, a second point and an exponent such as "1e1" are all refused. The
    // accepted unit depends on the field and not only on the mode: the output level takes dB and
    // refuses dBu, while the threshold, whose suffix is dBu, does the reverse. Attenuation takes
    // both the % it shows and its dB suffix. In mode 13 the owner's suffix may follow the % but
    // not precede it.
    const Case cases[] = {
        { kBandQ, 100, { "28abc.85", "28.85x", "2 8.85", "28.85Hz", "1e1", "28.8.5" }, { " 28.85 ", "0.404" } },
        { kDelayMs, 100, { "5abc.000MS", "5.000MSx", "5.000 CM", "5MS5", "5-" },
            { "5.000MS", "5.000 ms", "5毫秒", "5", " 5 MS " } },
        { kDelayMsBare, 100, { "5abc", "5s" }, { "5", "5MS" } },
        { kDelayCm, 100, { "3abc46CM", "346INCH" }, { "346CM", "346 cm", "346厘米" } },
        { kDelayInchBare, 100, { "13abc6", "136CM" }, { "136", "136inch", "136英寸" } },
        { kCrossover, 1000, { "10abc00Hz", "100Hzz", "100 kHz", "100dB" }, { "100Hz", "100 hz", "100" } },
        { kBandGain, 200, { "-3abc.5", "-3.5dB", "3.5%" }, { "-3.5", " 3.55 " } },
        { kOutputLevel, 0, { "-4abc7.1", "-47.1dBu", "-47.1dB!" }, { "-47.1dB", "-47.1 DB", "-47.1" } },
        { kThreshold, 0, { "-9abc9dBu", "-99dB" }, { "-99dBu", "-99" } },
        { kMaster, 30, { "-6abcdB", "-6dBu", "OFFx" }, { "-6dB", "-6" } },
        { kMixer, 50, { "5abc0", "50%" }, { "50", " 50" } },
        { kPhase, 50, { "9abc0°", "90deg" }, { "90°", "90" } },
        { kAttenuation, 0, { "4abc0%", "40dBu" }, { "40%", "40dB", "40" } },
        { kAttack, 20, { "0abc.6ms", "0.6s" }, { "0.6ms", "0.6MS", "0.6" } },
        { kPort, 1, { "80abc80", "8080s" }, { "8080" } },
        { { 6, 0, 100, 0, 0, "ms" }, 10, { "5abcms", "5s" }, { "5ms", "5" } },
        { { 13, 0, 100, 1.0, 0, "s" }, 10, { "5%x", "5s%" }, { "5%s", "5%", "5s", "5" } },
        { { 27, 0, 100, 1.0, 0, "" }, 10, { "5dBx", "5%" }, { "5dB", "5" } },
        { { 32, 0, 420, 0.1, 30.0, "" }, 100, { "1abc.5Vpp", "1.5V" }, { "1.5Vpp", "1.5" } },
    };
    for (const Case& c : cases) {
        // Kept const as the template; each parser call works on its own copy.
        const NumFieldState f = stateOf(c.field, c.start);
        for (const char* typed : c.refused) {
            // Names the mode and the text in any failure inside this block, so the checks below
            // need no messages of their own.
            SCOPED_TRACE(std::string("mode ") + std::to_string(c.field.mode) + " typed '" + typed + "'");
            EXPECT_FALSE(NumUnitModes::readable(c.field.mode, f, typed));
            NumFieldState leave = f;
            EXPECT_FALSE(NumUnitModes::parseOnFocusLoss(c.field.mode, leave, typed, true));
            EXPECT_EQ(leave.raw, c.start);
            NumFieldState quiet = f;
            NumUnitModes::parseQuietly(c.field.mode, quiet, typed);
            EXPECT_EQ(quiet.raw, c.start);
        }
        for (const char* typed : c.read) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(c.field.mode) + " typed '" + typed + "'");
            EXPECT_TRUE(NumUnitModes::readable(c.field.mode, f, typed));
            // The unit changes nothing: the number alone reads to the same value.
            NumFieldState withUnit = f, bare = f;
            EXPECT_TRUE(NumUnitModes::parseOnFocusLoss(c.field.mode, withUnit, typed, true));
            const double number = NumUnitModes::typedNumber(typed);
            // to_chars ignores the locale and writes no terminating zero, so the text's length
            // comes from the returned end pointer. It picks the shorter notation: 100 stays "100",
            // but 100000 would become "1e+05", which the parsers refuse. Samples in the read lists
            // must therefore be numbers that print plainly.
            std::array<char, 32> buf {};
            const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), number).ptr;
            NumUnitModes::parseOnFocusLoss(c.field.mode, bare, std::string(buf.data(), end), true);
            // Compares two parses instead of a fixed raw value, so "346 cm" only has to agree with
            // "346".
            EXPECT_EQ(withUnit.raw, bare.raw);
        }
    }
}

// In C++, converting a NaN or an overflowing double to int is undefined, so these checks ask for a
// result inside the range whatever the text was.
TEST(NumUnitModes, NoTypedTextMakesANonNumber)
{
    // Mode 32 (level as voltage): a voltage of 0 or less has no logarithm; it
    // stands for the lowest level.
    const Field volts { 32, 0, 420, 0.1, 30.0, "" };
    // "1e999" is too large for a double, and the words for infinity and NaN would carry a
    // non-finite value into the logarithm if they were taken as numbers.
    for (const char* typed : { "0", "-2.2", "abc", "nan", "inf", "-inf", "1e999" }) {
        NumFieldState s = stateOf(volts, 200);
        NumUnitModes::parseOnFocusLoss(32, s, typed, true);
        EXPECT_GE(s.raw, volts.min) << typed;
        EXPECT_LE(s.raw, volts.max) << typed;
        // Whatever value is left behind must still be one the mode can show.
        EXPECT_TRUE(NumUnitModes::format(32, s).has_value());
    }
    NumFieldState zero = stateOf(volts, 200);
    NumUnitModes::parseOnFocusLoss(32, zero, "0", true);
    EXPECT_EQ(zero.raw, 0);
    // The level family with a huge or non-numeric text stays inside the range.
    for (const char* typed : { "1e308", "-1e308", "nan", "--5", "" }) {
        // Starts at the middle of 0..600, so both bounds checks below have something to catch.
        NumFieldState s = stateOf(kOutputLevel, 300);
        NumUnitModes::parseOnFocusLoss(23, s, typed, true);
        EXPECT_GE(s.raw, 0) << typed;
        EXPECT_LE(s.raw, 600) << typed;
    }
}

TEST(NumUnitModes, TextsAreReadAndWrittenInTheCLocaleWhateverTheProcessLocale)
{
    // A locale with a decimal comma must change nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = old ? old : "C";
    // Where the German locale is not installed, the test continues in the C locale instead of
    // failing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_NUMERIC, "C");
    NumFieldState s = stateOf(kDelayMs, 480);
    EXPECT_EQ(*NumUnitModes::format(0, s), "10.000MS");
    EXPECT_DOUBLE_EQ(NumUnitModes::typedNumber("  5.25ms"), 5.25);
    EXPECT_EQ(NumUnitModes::typedInteger(" 100Hz"), 100);
    // The locale belongs to the whole process, so it must be put back for later tests. The checks
    // above use EXPECT, which does not return on failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumUnitModes, OtherModesFollowTheirTables)
{
    struct Case {
        Field field;
        int raw;
        const char* text;
    };
    // Mode 12 counts from -50 °C, so raw 75 is 25 °C, or 25 x 9 / 5 + 32 = 77 °F. Mode 31 measures
    // the distance from 100: 70 is 30% to R and 130 is 30% to L, but with a maximum of 120 raw 130
    // gives an empty text. Mode 40 climbs in tenths from raw 1, so 11 is 1 + 10 / 10 = 2.0:1, and
    // only the first value drops its decimal.
    const Case cases[] = {
        { { 5, 0, 100, 0, 0, "" }, 0, "0.3ms" },
        { { 5, 0, 100, 0, 0, "" }, 6, "0.9ms" },
        { { 5, 0, 100, 0, 0, "" }, 7, "1ms" },
        { { 5, 0, 100, 0, 0, "" }, 16, "10ms" },
        { { 12, 0, 200, 0, 0, "" }, 75, "25C(77F)" },
        { { 12, 0, 200, 0, 0, "" }, 0, "-50C(-57F)" },
        { { 31, 0, 200, 0, 0, "" }, 70, "R_30%" },
        { { 31, 0, 200, 0, 0, "" }, 100, "OFF" },
        { { 31, 0, 200, 0, 0, "" }, 130, "L_30%" },
        { { 31, 0, 120, 0, 0, "" }, 130, "" },
        { { 40, 0, 191, 0, 0, "" }, 1, "1:1" },
        { { 40, 0, 191, 0, 0, "" }, 2, "1.1:1" },
        { { 40, 0, 191, 0, 0, "" }, 11, "2.0:1" },
    };
    for (const auto& c : cases) {
        // The Chinese flag is on for mode 31 alone, whose expected texts are in Latin letters all
        // the same.
        NumFieldState s = stateOf(c.field, c.raw, c.field.mode == 31);
        // The placeholder turns a missing text into an ordinary mismatch. An empty text is a
        // different result from none, as the last mode 31 row needs.
        EXPECT_EQ(NumUnitModes::format(c.field.mode, s).value_or("<none>"), c.text) << "mode " << c.field.mode;
    }
    // These modes give no text at all, so a caller must test the result before using it.
    NumFieldState untouched = stateOf({ 35, 0, 10, 0, 0, "" }, 3);
    EXPECT_FALSE(NumUnitModes::format(35, untouched).has_value());
    EXPECT_FALSE(NumUnitModes::format(41, untouched).has_value());
    // 0.0625 is exact in binary, so this is a true tie and shows that halves round up. A digit
    // count of -1 rounds to a whole number, not to tens, which would turn 2.5 into 0.
    EXPECT_DOUBLE_EQ(NumUnitModes::RoundTo(0.0625, 3), 0.063);
    EXPECT_DOUBLE_EQ(NumUnitModes::RoundTo(2.5, -1), 3.0);
}
