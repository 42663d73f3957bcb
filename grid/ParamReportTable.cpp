/*
 * Lays the data set out as a grid of display texts, 174 rows by 19 columns, with the row and
 * column titles to go with it. BuildTable first makes every cell an empty string and puts the
 * names in column 0, then each channel block fills its own column through put and the two
 * equaliser helpers. Names and values meet only by position, so the order in RowNames and
 * ColumnHeadings has to agree with the kRow and kColumn constants. No state is kept between calls.
 */
#include "grid/ParamReportTable.h"

#include "model/KTV_Data.h"

namespace paramreport {

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Entry i names row 155 + i, the first row after 31 bands of five: "POL" at index 8 names row 163,
// kRowPolarity. Both language lists need the same 19 entries, and the empty strings hold the place
// of spacer rows.
const char* const kTailEn[] = { "HPF_Type", "HPF_Freq", "HPF_Oct", "", "LPF_Type", "LPF_Freq", "LPF_Oct", "", "POL",
    "Delay", "Gain", "IN L", "IN R", "Mute", "", "Threshold", "Attach", "Release", "" };
const char* const kTailCn[] = { "低切类型", "低切频率", "低切斜率", "", "高切类型", "高切频率", "高切斜率", "",
    "相  位", "延  时", "增益", "输入左", "输入右", "静  音", "", "限幅电平", "响应时间", "释放时间", "" };

// Offsets inside a band's five rows; offset 4 gets no value and separates the bands.
constexpr int kFieldType = 0;
constexpr int kFieldGain = 1;
constexpr int kFieldFreq = 2;
constexpr int kFieldQ = 3;

void put(Table& t, int row, int column, const std::string& text)
{
    // Column 0 is refused so that a value cannot overwrite a row name; a text outside the grid is
    // dropped silently.
    if (row >= 0 && row < kRows && column > 0 && column < kColumns)
        t[row][column] = q(text);
}

// The bands of one equaliser; inputs show a shelf's slope where a peaking band
// shows its Q.
void putBands(Table& t, int column, CKTVEQ& eq, bool shelfSlopes)
{
    // The cap keeps bands out of the rows below them: a band with index 31 would start at 31 * 5 =
    // 155, which is kRowHighPassType.
    const int bands = std::min(eq.GetBandCount(), kBandsShown);
    for (int b = 0; b < bands; ++b) {
        const CFilter* f = eq.GetAt(b);
        if (!f)
            continue;
        put(t, bandRow(b, kFieldType), column, f->GetTypeText());
        put(t, bandRow(b, kFieldGain), column, f->GetGainText());
        put(t, bandRow(b, kFieldFreq), column, f->GetFreqText());
        // With shelfSlopes false, as for the effect and the outputs, a shelf also shows its Q
        // text.
        const bool shelf = shelfSlopes && f->GetType() != CFilter::kTypePeq;
        put(t, bandRow(b, kFieldQ), column, shelf ? f->GetShelfSlopeText() : f->GetQText());
    }
}

// A filter the equaliser does not have leaves its rows empty. Without withSlopes, as for the
// effect, rows 157 and 161 stay empty too.
void putCrossovers(Table& t, int column, CKTVEQ& eq, bool withSlopes)
{
    if (const CFilter* hp = eq.GetHighPass()) {
        put(t, kRowHighPassType, column, hp->GetFamilyText());
        put(t, kRowHighPassFreq, column, hp->GetFreqText());
        if (withSlopes)
            put(t, kRowHighPassSlope, column, hp->GetSlopeText());
    }
    if (const CFilter* lp = eq.GetLowPass()) {
        put(t, kRowLowPassType, column, lp->GetFamilyText());
        put(t, kRowLowPassFreq, column, lp->GetFreqText());
        if (withSlopes)
            put(t, kRowLowPassSlope, column, lp->GetSlopeText());
    }
}

} // namespace

// Each pass adds four names and a blank whichever branch it takes, so 31 * 5 + 19 tail entries
// give exactly kRows names.
QStringList RowNames(bool chinese)
{
    QStringList names;
    for (int band = 1; band <= kBandsShown; ++band) {
        const QString n = QString::number(band);
        if (chinese) {
            names << QStringLiteral("均衡%1类型").arg(n) << QStringLiteral("均衡%1增益").arg(n)
                  << QStringLiteral("均衡%1频率").arg(n) << QStringLiteral("均衡%1Q值").arg(n) << QString();
        } else if (band == 15 || band == 30 || band == 31) {
            // These three bands have always been named without the space.
            names << QStringLiteral("EQ%1 Type").arg(n) << QStringLiteral("EQ%1Gain").arg(n)
                  << QStringLiteral("EQ%1req").arg(n) << QStringLiteral("EQ%1Q").arg(n) << QString();
        } else {
            names << QStringLiteral("EQ%1 Type").arg(n) << QStringLiteral("EQ%1 Gain").arg(n)
                  << QStringLiteral("EQ%1 Freq").arg(n) << QStringLiteral("EQ%1 Q").arg(n) << QString();
        }
    }
    for (const char* s : chinese ? kTailCn : kTailEn)
        names << QString::fromUtf8(s);
    return names;
}

// The order follows the kColumn constants: 1 + 1 + 4 + 1 + 12 gives kColumns headings, and CH1
// lands at index 7, kColumnOutput.
QStringList ColumnHeadings(bool chinese)
{
    QStringList h;
    h << (chinese ? QStringLiteral("参数") : QStringLiteral("Args"));
    h << (chinese ? QStringLiteral("话筒") : QStringLiteral("MIC"));
    for (int k = 1; k <= 4; ++k)
        h << (chinese ? QStringLiteral("音乐%1") : QStringLiteral("MUSIC%1")).arg(k);
    h << (chinese ? QStringLiteral("效果") : QStringLiteral("EFFECT"));
    for (int j = 1; j <= 12; ++j)
        h << QStringLiteral("CH%1").arg(j);
    return h;
}

Table BuildTable(CKTV_Data& data, bool chinese)
{
    const QStringList names = RowNames(chinese);
    Table t(kRows);
    for (int r = 0; r < kRows; ++r) {
        // The row is filled to full width first because put assigns to existing cells and does not
        // append.
        t[r] = QStringList(QList<QString>(kColumns));
        t[r][kColumnNames] = names.value(r);
    }

    if (data.GetMicRoute().GetCount() > 0) {
        if (CMIC_InData* mic = data.GetMicIn(0)) {
            putBands(t, kColumnMic, mic->GetEq(), true);
            putCrossovers(t, kColumnMic, mic->GetEq(), true);
            put(t, kRowGain, kColumnMic, mic->GetGainText());
            put(t, kRowMute, kColumnMic, mic->GetEnableText());
            put(t, kRowThreshold, kColumnMic, mic->GetThresholdText());
        }
    }
    // Four is the most that fits: a fifth input would land in column 6, which belongs to the
    // effect. Music inputs write no crossover texts.
    for (int k = 0; k < std::min(data.GetMusicRoute().GetCount(), 4); ++k) {
        CMusic_InData* in = data.GetMusicIn(k);
        if (!in)
            continue;
        const int col = kColumnMusic + k;
        putBands(t, col, in->GetEq(), true);
        put(t, kRowGain, col, in->GetGainText());
        put(t, kRowMute, col, in->GetEnableText());
        put(t, kRowThreshold, col, in->GetThresholdText());
    }
    {
        CEffect_Data* fx = data.GetEffect();
        putBands(t, kColumnEffect, fx->GetEq(), false);
        putCrossovers(t, kColumnEffect, fx->GetEq(), false);
        // The effect's gain row shows its GetLevel4Text; its mute and threshold cells stay empty.
        put(t, kRowGain, kColumnEffect, fx->GetLevel4Text());
    }
    // Twelve outputs fill columns 7 to 18, the last ones of the grid.
    for (int j = 0; j < std::min(data.GetOutRoute().GetCount(), 12); ++j) {
        CKTV_OutData* out = data.GetOutData(j);
        if (!out)
            continue;
        const int col = kColumnOutput + j;
        putBands(t, col, out->GetEq(), false);
        putCrossovers(t, col, out->GetEq(), true);
        put(t, kRowPolarity, col, out->GetPolarityText());
        put(t, kRowDelay, col, out->GetDelayText());
        put(t, kRowGain, col, out->GetGainText());
        put(t, kRowSourceLeft, col, out->GetSourceLeftText());
        put(t, kRowSourceRight, col, out->GetSourceRightText());
        put(t, kRowMute, col, out->GetEnableText());
        // For an output the threshold row holds the limiter's threshold. The attack and release
        // rows are filled for outputs alone.
        put(t, kRowThreshold, col, out->GetLimiterThresholdText());
        put(t, kRowAttack, col, out->GetLimiterAttackText());
        put(t, kRowRelease, col, out->GetLimiterReleaseText());
    }
    return t;
}

} // namespace paramreport
