// The shared tables and conversions: grid and Q values, graph mappings, nearest
// grid point, delay distance stepping and the fixed-length GBK text fields.

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/Gbk.h"
#include "platform/UserNotice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct NoticeRecorder {
    NoticeRecorder()
    {
        plat::setNoticeSink([this](const plat::NoticeRequest& r) { notices.push_back(r); });
    }
    ~NoticeRecorder() { plat::setNoticeSink({}); }
    std::vector<plat::NoticeRequest> notices;
};

std::string gbk(const char* utf8)
{
    return plat::utf8ToGbk(utf8).value();
}

} // namespace

TEST(DataDefine, FrequencyGridHoldsTheBindingValues)
{
    ASSERT_EQ(g_curveFreqs.size(), 241u);
    const std::pair<int, double> fixed[] = { { 0, 19.7 }, { 1, 20.3 }, { 11, 27 }, { 47, 76.5 }, { 56, 99.2 },
        { 57, 102 }, { 76, 179 }, { 77, 182 }, { 112, 500 }, { 136, 1000 }, { 137, 1030 }, { 160, 2000 }, { 192, 5000 },
        { 193, 5187 }, { 208, 8000 }, { 216, 10079 }, { 232, 16000 }, { 239, 19585 }, { 240, 20000 } };
    for (auto [i, hz] : fixed)
        EXPECT_EQ(g_curveFreqs[i], hz) << "index " << i;
    for (int i = 1; i < kCurvePoints; ++i) {
        EXPECT_LT(g_curveFreqs[i - 1], g_curveFreqs[i]) << i;
        // About 24 points per octave from 19.7 Hz.
        EXPECT_NEAR(g_curveFreqs[i] / (19.7 * std::pow(2.0, i / 24.0)), 1.0, 0.02) << i;
    }
}

TEST(DataDefine, QTableAndQToIndex)
{
    for (int i = 0; i < kQTableSize; ++i) {
        const double n = 0.05 + 0.01 * i;
        const double q = std::sqrt(std::pow(2.0, n)) / (std::pow(2.0, n) - 1);
        EXPECT_NEAR(g_qTable[i], q, 0.0005 + 1e-12) << i;
    }
    EXPECT_EQ(g_qTable[0], 28.852);
    EXPECT_EQ(g_qTable[100], 1.344);
    EXPECT_EQ(g_qTable[112], 1.2);
    EXPECT_EQ(g_qTable[295], 0.404);
    const std::pair<double, int> cases[] = { { 30, 0 }, { 28.852, 0 }, { 28.0, 1 }, { 1.344, 100 }, { 1.2, 112 },
        { 0.404, 295 }, { 0.1, 295 }, { -1, 295 } };
    for (auto [q, index] : cases)
        EXPECT_EQ(QToIndex(q), index) << q;
}

TEST(DataDefine, GraphMappings)
{
    EXPECT_EQ(GainToGraphY(12, 240), 0);
    EXPECT_EQ(GainToGraphY(0, 240), 120);
    EXPECT_EQ(GainToGraphY(-12, 240), 240);
    EXPECT_FLOAT_EQ(GainToGraphYF(6, 240), 60.0f);
    // The rounding aid lets a truncating caller land on the nearest whole dB.
    EXPECT_EQ(static_cast<int>(GraphYToGain(0, 240)), 12);
    EXPECT_EQ(static_cast<int>(GraphYToGain(240, 240)), -12);
    EXPECT_EQ(static_cast<int>(GraphYToGain(95, 240)), 3); // 2.5 dB rounds up
    EXPECT_EQ(static_cast<int>(GraphYToGain(145, 240)), -3); // -2.5 dB rounds down
    EXPECT_EQ(FreqToGraphX(20, 721), 0);
    EXPECT_EQ(FreqToGraphX(200, 721), 240);
    EXPECT_EQ(FreqToGraphX(20000, 721), 720);
    EXPECT_FLOAT_EQ(FreqToGraphXF(2000, 720), 480.0f);
    EXPECT_EQ(GraphXToFreq(0, 720), 20);
    EXPECT_EQ(GraphXToFreq(240, 720), 200);
    EXPECT_EQ(GraphXToFreq(900, 720), 20000);
    EXPECT_EQ(GraphXToFreq(-50, 720), 20);
    // Degenerate sizes and values give a position, never undefined arithmetic.
    EXPECT_EQ(FreqToGraphX(0, 720), 0);
    EXPECT_EQ(GraphXToFreq(10, 2), 20000);
    EXPECT_EQ(GainToGraphY(NAN, 240), 0);
    // The curve points' columns, kept per width, are FreqToGraphX's own.
    for (int width : { 721, 560, 721, 0 }) {
        const auto& xs = CurvePointXs(width);
        for (int i = 0; i < kCurvePoints; ++i)
            ASSERT_EQ(xs[static_cast<std::size_t>(i)], FreqToGraphX(g_curveFreqs[static_cast<std::size_t>(i)], width))
                << width << " " << i;
    }
}

TEST(DataDefine, NearestFreqIndex)
{
    const std::pair<double, int> cases[] = { { -5, 0 }, { 0, 0 }, { 19.7, 0 }, { 20.0, 1 }, { 20.1, 1 }, { 1000, 136 },
        { 1014, 136 }, { 1015, 137 }, { 1016, 137 }, { 19999, 240 }, { 20000, 240 }, { 50000, 240 } };
    for (auto [hz, index] : cases)
        EXPECT_EQ(NearestFreqIndex(hz), index) << hz;
    // An exact tie between two neighbours always goes to the higher one.
    for (int i = 1; i < kCurvePoints; ++i) {
        const double a = g_curveFreqs[i - 1];
        const double b = g_curveFreqs[i];
        const double mid = (a + b) / 2;
        if (mid - a == b - mid) {
            EXPECT_EQ(NearestFreqIndex(mid), i) << mid;
        }
        EXPECT_EQ(NearestFreqIndex(a), i - 1);
        EXPECT_EQ(NearestFreqIndex(b), i);
    }
}

TEST(DataDefine, DelayStepExamples)
{
    const struct {
        bool inch;
        int step, delta, result;
    } cases[] = {
        { false, 0, 1, 1 },
        { false, 1, 1, 3 },
        { false, 958, 1, 959 },
        { false, 959, 1, 960 },
        { false, 3, -1, 2 },
        { false, 960, 1, 960 },
        { false, 0, -1, 0 },
        { true, 0, 1, 4 },
        { true, 100, 1, 102 },
        { true, 3, -1, 0 },
        { true, 960, 1, 960 },
        { true, 0, -1, 0 },
        { false, 500, 0, 500 },
        { true, 500, 0, 500 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inch ? StepDelayByInch(c.step, c.delta) : StepDelayByCentimetre(c.step, c.delta), c.result)
            << (c.inch ? "inch " : "cm ") << c.step << " " << c.delta;
}

// A spin step must move the delay from every step in both directions, and never
// outside 0..960.
TEST(DataDefine, DelayStepAlwaysMoves)
{
    for (int step = 0; step <= kDelayMaxStep; ++step) {
        for (const bool inch : { false, true }) {
            auto stepBy
                = [&](int delta) { return inch ? StepDelayByInch(step, delta) : StepDelayByCentimetre(step, delta); };
            const int up = stepBy(1);
            const int down = stepBy(-1);
            if (step < kDelayMaxStep) {
                EXPECT_GT(up, step) << (inch ? "inch " : "cm ") << step;
                EXPECT_LE(up, kDelayMaxStep);
            } else {
                EXPECT_EQ(up, step);
            }
            if (step > 0) {
                EXPECT_LT(down, step) << (inch ? "inch " : "cm ") << step;
                EXPECT_GE(down, 0);
            } else {
                EXPECT_EQ(down, 0);
            }
            // A step shows a new distance, unless it ran into either end of the range
            // (the walk stops at the last step without looking at it).
            const auto shown = [&](int s) { return inch ? DelayStepToInch(s) : DelayStepToCentimetre(s); };
            if (step < kDelayMaxStep - 4) {
                EXPECT_GT(shown(up), shown(step)) << (inch ? "inch " : "cm ") << step;
            }
            if (shown(step) > 0) {
                EXPECT_LT(shown(down), shown(step)) << (inch ? "inch " : "cm ") << step;
            }
        }
    }
}

TEST(DataDefine, FixedFieldsCountGbkBytes)
{
    NoticeRecorder rec;
    const int oldLanguage = g_chineseUi;
    g_chineseUi = 0;

    char field[8 + 4];
    std::memset(field, 'x', sizeof field);
    // 7 characters fit an 8-byte field, zero-filled.
    EXPECT_TRUE(CopyStringToFixedBuffer(field, 8, "ABCDEFG"));
    EXPECT_EQ(std::string(field, 8), std::string("ABCDEFG\0", 8));
    EXPECT_EQ(field[8], 'x');
    // 8 are refused: the field keeps its bytes and a notice is asked for.
    EXPECT_FALSE(CopyStringToFixedBuffer(field, 8, "ABCDEFGH"));
    EXPECT_EQ(std::string(field, 7), "ABCDEFG");
    ASSERT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(rec.notices[0].text, "Char len error!");
    EXPECT_EQ(rec.notices[0].code, -3);

    // Chinese characters take two bytes each: 3 fit in 8 bytes, 4 do not.
    g_chineseUi = 1;
    EXPECT_TRUE(CopyStringToFixedBuffer(field, 8, "主音箱"));
    EXPECT_EQ(std::string(field), gbk("主音箱"));
    EXPECT_FALSE(CopyStringToFixedBuffer(field, 8, "主音箱左"));
    EXPECT_EQ(std::string(field), gbk("主音箱"));
    ASSERT_EQ(rec.notices.size(), 2u);
    EXPECT_EQ(rec.notices[1].text, "字符长度错误!");
    EXPECT_EQ(rec.notices[1].code, -2);
    // A 7-character Chinese name needs 14 bytes: it fits a 16-byte field.
    char preset[16];
    EXPECT_TRUE(CopyStringToFixedBuffer(preset, 16, "七个汉字的名字"));
    EXPECT_EQ(FixedBufferToString(preset, 16), "七个汉字的名字");
    // Text GBK cannot hold is refused the same way.
    EXPECT_FALSE(CopyStringToFixedBuffer(preset, 16, "\xF0\x9F\x98\x80"));
    EXPECT_EQ(FixedBufferToString(preset, 16), "七个汉字的名字");
    g_chineseUi = oldLanguage;

    // Reading: a full field has no terminator and is never read past its end.
    const char full[12] = { 'L', 'E', 'F', 'T', ' ', 'T', 'W', 'T', 'Z', 'Z', 'Z', 'Z' };
    EXPECT_EQ(FixedBufferToStringN(full, 8), "LEFT TWT");
    EXPECT_EQ(FixedBufferToString(full, 8), "LEFT TW");
    const char spaced[8] = { ' ', ' ', 'A', ' ', 'B', ' ', 0, 'Q' };
    EXPECT_EQ(FixedBufferToStringN(spaced, 8), "A B");
    // A two-byte character cut by the field's end is dropped, not garbled.
    std::string cut = "AB" + gbk("主音箱");
    cut.resize(7); // 'A' 'B' + two characters + one lead byte
    EXPECT_EQ(FixedBufferToStringN(cut.data(), 7), "AB主音");
    EXPECT_EQ(IsBlankText("   "), 1);
    EXPECT_EQ(IsBlankText(""), 1);
    EXPECT_EQ(IsBlankText(" a "), 0);
}

TEST(DataDefine, SnapRatio)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 5, 5 }, { 11, 11 }, { 12, 16 }, { 13, 16 }, { 16, 16 },
        { 21, 21 }, { 27, 26 }, { 30, 36 }, { 186, 186 }, { 191, 191 }, { 195, 191 }, { 200, 191 } };
    for (auto [code, snapped] : cases) {
        EXPECT_EQ(SnapRatio(code), snapped) << code;
        EXPECT_EQ(SnapRatioValue(code), snapped) << code;
    }
}

TEST(DataDefine, SharedStateTests)
{
    // Preset names: the first 13 bytes against every stored preset but one.
    const auto savedPresets = g_machinePresets;
    for (auto& p : g_machinePresets)
        std::memset(p.presetName(), ' ', 15);
    ASSERT_TRUE(CopyStringToFixedBuffer(g_machinePresets[2].presetName(), 16, "Club 1"));
    ASSERT_TRUE(CopyStringToFixedBuffer(g_machinePresets[4].presetName(), 16, "主音箱"));
    EXPECT_EQ(IsPresetNameTaken(-1, "Club 1", 1, 13), 1);
    EXPECT_EQ(IsPresetNameTaken(2, "Club 1", 1, 13), 0);
    EXPECT_EQ(IsPresetNameTaken(0, "Club", 1, 13), 0);
    EXPECT_EQ(IsPresetNameTaken(0, "主音箱", 1, 13), 1);
    g_machinePresets = savedPresets;

    const auto savedGroups = g_linkGroup;
    for (int i = 0; i < 12; ++i)
        g_linkGroup[i] = i;
    EXPECT_EQ(IsLinkGroupShared(3), 0);
    g_linkGroup[7] = 3;
    EXPECT_EQ(IsLinkGroupShared(3), 1);
    EXPECT_EQ(IsLinkGroupShared(7), 1);
    EXPECT_EQ(IsLinkGroupShared(12), 0);
    g_linkGroup = savedGroups;

    const auto savedFrequency = g_perfFrequency;
    g_perfFrequency = 1000;
    EXPECT_EQ(DelayText(1500), "延时(秒)=1.500000 ");
    g_perfFrequency = 0;
    EXPECT_EQ(DelayText(1500), "延时(秒)=0.000000 ");
    g_perfFrequency = savedFrequency;
}

TEST(DataDefine, DelayIndexAndRadixTexts)
{
    const struct {
        int index;
        const char* text;
    } delays[] = {
        { 0, "0.000ms" },
        { 48, "1.008ms" },
        { 476, "9.996ms" }, // still the 0.021 scale, three decimals below 10
        { 477, "11.0ms" }, // above 476 the index less 466
        { 960, "494.0ms" },
    };
    for (const auto& d : delays)
        EXPECT_EQ(DelayIndexText(d.index), d.text) << d.index;

    const struct {
        int value;
        int radix;
        const char* text;
    } numbers[] = {
        { 255, 16, "00FF" },
        { 0, 16, "0000" },
        { 0xABCDE, 16, "ABCDE" },
        { -1, 16, "FFFFFFFF" },
        { -42, 10, "-42" },
        { 1234, 10, "1234" },
        { 5, 2, "101" },
        { 35, 36, "Z" },
        { 7, 1, "" },
        { 7, 37, "" },
    };
    for (const auto& n : numbers)
        EXPECT_EQ(IntToRadixText(n.value, n.radix), n.text) << n.value << " radix " << n.radix;
}
