/*
 * Turns each edit of a filter into device fields with a changed mark, a dB response for the curve
 * and pixel rectangles for the handles. A typical setter limits its input, stores it, refreshes
 * layout and response and marks last, so the mark follows the values it announces. ComputeResponse
 * picks a calculation by type, which ends in commitResponse or setFlat; these two change
 * m_response and keep an attached sum in step. Drags turn pixels back into values and reuse the
 * setters. SyncRefFreq later walks the reference frequency towards the target and keeps the mark
 * set until both agree. Pixel results need the plot size from SetGraphRect first.
 */
#include "model/Filter.h"

#include "model/ChangeFlag.h"
#include "model/FilterResponse.h"
#include "model/Globals.h"
#include "model/LinkedSlider.h"
#include "platform/ByteArchive.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Texts never depend on the process locale: a decimal point always.
std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Fixed notation writes every integer digit, so a huge value such as 1e300 does not fit in 64
    // characters; to_chars then reports an error and the text comes back empty.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string();
}

std::string integer(long long value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code needs no check.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Marks count (and moves step from the device's value) while synchronised or
// while edits are kept for a device being read again.
bool synced()
{
    return ChangeMarkValue() != 0;
}

bool chinese()
{
    return g_chineseUi != 0;
}

double limitGain(double dB)
{
    // Tested before the clamp because NaN fails both comparisons inside std::clamp and would pass
    // through unchanged.
    if (!std::isfinite(dB))
        return 0.0;
    return std::clamp(dB, CFilter::kGainMinDb, CFilter::kGainMaxDb);
}

double limitBandwidth(double octaves)
{
    if (!std::isfinite(octaves))
        return CFilter::kDefaultBandwidthOct;
    return std::clamp(octaves, kBandwidthMinOct, kBandwidthMaxOct);
}

// A frequency with no defined response: nothing at or below 0 Hz or at or above
// half the display sample rate.
bool outsideBand(double hz)
{
    // Written as a negated comparison so that NaN counts as outside too; hz <= 0.0 would let it
    // through.
    return !(hz > 0.0) || hz >= filterresp::kNyquistHz;
}

std::string qText(double q)
{
    // Exactly 10 still gets three decimals, "10.000", while 12.5 becomes "12.50".
    return fixed(q, q > 10.0 ? 2 : 3);
}

} // namespace

CFilter::CFilter() = default;

// ---- Setters -------------------------------------------------------------------

void CFilter::SetFreq(int hz, int fromUser)
{
    // With fromUser 0 the target and the reference are set together and no mark is left, so
    // nothing remains to be stepped or sent. A user edit may leave the reference behind the target
    // for SyncRefFreq to bring along.
    hz = std::max(hz, 0);
    if (!fromUser) {
        m_freq = hz;
        m_refFreq = hz;
    } else if (m_handleKind != kHandleCrossover) {
        m_freq = hz;
        if (!synced())
            m_refFreq = hz;
        // Going up, the integer division lets a reference of 1000 jump straight to 1999 but not to
        // 2000, where the quotient is 2. Going down, 500 is reached at once, while 400 leaves the
        // reference at 1000 for SyncRefFreq to step.
        int ref = m_refFreq;
        if (ref <= 0)
            ref = kMinFreqHz;
        // A move within an octave reaches the device at once.
        if (hz < ref && static_cast<double>(hz) / ref >= 0.5)
            ref = hz;
        else if (hz >= ref && hz / ref < 2)
            ref = hz;
        m_refFreq = ref;
    } else {
        m_freq = hz;
        if (m_linkedSlider)
            m_linkedSlider->SetFrequency(hz);
        int ref = m_refFreq;
        if (ref <= 0)
            ref = kMinFreqHz;
        // A crossover handle takes only upward moves of less than an octave at once. While
        // synchronised, a downward move keeps the old reference, even from 1000 to 900, and
        // SyncRefFreq closes the gap.
        if (ref <= hz && hz / ref < 2)
            ref = hz;
        if (!synced())
            ref = hz;
        m_refFreq = ref;
    }
    layoutByKind();
    ComputeResponse();
    // Marked after the frequency, reference and response are stored, so a poll that sees the mark
    // also sees the new values.
    if (fromUser)
        markSynced();
}

void CFilter::SetRefFreq(int hz)
{
    m_refFreq = hz;
}

void CFilter::SetGainIndex(int index)
{
    // Codes from the device or a file beyond the fader's range are limited to it.
    index = std::clamp(index, kGainIndexMin, kGainIndexMax);
    // Index 0 gives -20 dB, 200 gives exactly 0 and 260 gives 6 dB. The exact zero matters,
    // because the test below uses it to switch the band off.
    const double g = index * 0.1 - 20.0;
    m_gain = g;
    if (g != 0.0) {
        m_off = 0;
        m_bypass = 0;
    } else {
        m_off = 1;
    }
    if (m_handleKind == kHandleBand)
        LayoutBandHandle();
    ComputeResponse();
    markSynced();
}

// Unlike SetGainIndex this leaves the off and bypass states alone, so a band that is off stays
// flat and its handle stays on the 0 dB line whatever gain is stored.
void CFilter::SetGain(double dB)
{
    m_gain = limitGain(dB);
    if (m_handleKind == kHandleBand)
        LayoutBandHandle();
    ComputeResponse();
    markSynced();
}

void CFilter::SetBandwidthIndex(int index)
{
    index = std::clamp(index, 0, kQLastIndex);
    m_bandwidth = kBandwidthMinOct + index * kBandwidthStepOct;
    // The main handle depends on frequency and gain only, so a new width moves just the two side
    // handles.
    if (m_handleKind == kHandleBand)
        LayoutBandwidthHandles();
    ComputeResponse();
    markSynced();
}

void CFilter::SetBandwidth(double octaves)
{
    m_bandwidth = limitBandwidth(octaves);
    if (m_handleKind == kHandleBand)
        LayoutBandwidthHandles();
    ComputeResponse();
    markSynced();
}

// With mark 0 the curve follows the new slope but the changed flag is left as it was.
void CFilter::SetSlope(int slope, int mark)
{
    m_slope = slope;
    ComputeResponse();
    if (mark)
        markSynced();
}

void CFilter::SetFamily(int family, int mark)
{
    m_family = family;
    ComputeResponse();
    if (mark)
        markSynced();
}

void CFilter::SetType(int type)
{
    m_type = type;
    // The reference of a low-pass starts at the top of the range, so later steps towards a lower
    // cutoff come down from 20000 Hz an octave at a time.
    if (type == kTypeLowPass)
        m_refFreq = kMaxFreqHz;
    ComputeResponse();
    markSynced();
}

void CFilter::SetBandOff(int off)
{
    // Lifting a bypass counts as a change in itself, so the call goes on even if m_off already
    // equals off. Without a bypass, an equal state ends here and leaves no mark.
    if (m_bypass)
        m_bypass = 0;
    else if (m_off == off)
        return;
    // A band at 0 dB stays off.
    if (m_gain == 0.0)
        return;
    m_off = off;
    if (off == 0)
        m_bypass = 0;
    layoutByKind();
    ComputeResponse();
    markSynced();
}

void CFilter::SetBypass(int on)
{
    // Switching on keeps the previous bypass state and switching off puts it back. The changed
    // flag is not touched.
    if (on) {
        m_savedBypass = m_bypass;
        m_bypass = on;
    } else {
        m_bypass = m_savedBypass;
    }
    // A band that is off is flat at 0 dB with or without bypass, so neither its handle nor its
    // curve would move.
    if (!m_off) {
        layoutByKind();
        ComputeResponse();
    }
}

// Type, slope, family and bypass keep their values, and no changed mark is set. The band ends up
// at 0 dB and off, the same pairing SetGainIndex keeps for index 200.
void CFilter::Reset(int hz)
{
    hz = std::max(hz, 0);
    m_freq = hz;
    m_refFreq = hz;
    m_bandwidth = kDefaultBandwidthOct;
    m_gain = 0.0;
    m_off = 1;
    LayoutBandwidthHandles();
    LayoutBandHandle();
    ComputeResponse();
}

// The mode narrows the label, hence the new layout; it also makes DragBand hold the frequency, so
// a drag changes gain alone.
void CFilter::SetGeqMode(int on)
{
    m_graphicMode = on;
    LayoutBandHandle();
}

// Only stored: it takes effect at the next layout, and it also selects which reference rule
// SetFreq applies.
void CFilter::SetHandleKind(int kind)
{
    m_handleKind = kind;
}

// The same slope index means another steepness in the other set, yet nothing is recomputed here;
// the curve follows at the next ComputeResponse.
void CFilter::SetSlopeSet(int set)
{
    m_slopeSet = set;
}

void CFilter::SetBandIndex(int index)
{
    m_bandIndex = index;
}

void CFilter::SetDragMode(int mode)
{
    m_dragMode = mode;
}

// The slider is not owned: it has to stay alive while attached, and a null pointer detaches it.
void CFilter::SetLinkedSlider(LinkedSlider* slider)
{
    m_linkedSlider = slider;
}

void CFilter::SetGraphRect(const curve::Rect& rect)
{
    m_plotWidth = rect.width();
    m_plotHeight = rect.height();
    layoutByKind();
    // The first and last polygon points lie on the 0 dB line at the two plot edges, so the area
    // between curve and line closes. The points between them take their x here, as it depends on
    // the width alone; ComputeResponse fills in their y.
    const int y0 = GainToGraphY(0.0, m_plotHeight) + curve::kPlotTop;
    m_curve[0] = { curve::kPlotLeft, y0 };
    m_curve[kCurvePolygonPoints - 1] = { m_plotWidth + curve::kPlotLeft, y0 };
    const auto& xs = CurvePointXs(m_plotWidth);
    for (int i = 0; i < kCurvePoints; ++i)
        m_curve[1 + i].x = xs[i] + curve::kPlotLeft;
    ComputeResponse();
}

void CFilter::SetTypeByMenu(int item)
{
    switch (item) {
    case 0:
        m_type = kTypePeq;
        break;
    case 1:
    case 2:
        // Type and slope are stored before SetFreq, because SetFreq already computes the response
        // from them. Low shelves are held at or below 2000 Hz and high shelves at or above it, so
        // a band at 5000 Hz turned into a low shelf moves to 2000.
        m_type = kTypeLowShelf;
        m_slope = item - 1;
        if (m_freq > kShelfLimitHz)
            SetFreq(kShelfLimitHz, 1);
        break;
    case 3:
    case 4:
        m_type = kTypeHighShelf;
        m_slope = item - 3;
        if (m_freq < kShelfLimitHz)
            SetFreq(kShelfLimitHz, 1);
        break;
    default:
        return;
    }
    LayoutBandHandle();
    ComputeResponse();
    markSynced();
}

int CFilter::GetTypeMenuIndex() const
{
    if (m_type == kTypeLowShelf)
        return 1 + m_slope;
    if (m_type == kTypeHighShelf)
        return 3 + m_slope;
    return 0;
}

void CFilter::SetLowShelfSlope(int slope)
{
    // Any other slope leaves type, slope and frequency as they are, but layout, response and mark
    // still run.
    if (slope == 0 || slope == 1) {
        m_type = kTypeLowShelf;
        m_slope = slope;
        if (m_freq > kShelfLimitHz)
            SetFreq(kShelfLimitHz, 1);
    }
    LayoutBandHandle();
    ComputeResponse();
    markSynced();
}

void CFilter::SetHighShelfSlope(int slope)
{
    if (slope == 0 || slope == 1) {
        m_type = kTypeHighShelf;
        m_slope = slope;
        if (m_freq < kShelfLimitHz)
            SetFreq(kShelfLimitHz, 1);
    }
    LayoutBandHandle();
    ComputeResponse();
    markSynced();
}

void CFilter::SyncRefFreq(int mark)
{
    const int f = m_freq;
    const int r = m_refFreq;
    if (f == r) {
        // An exchange, not a store: a mark the UI thread set meanwhile is taken
        // together with the values written before it, so the record built next
        // carries them.
        m_changed.exchange(mark);
        return;
    }
    // Each call moves the reference by at most one octave and marks the filter again, so the next
    // poll continues. From 20 to 20000 Hz it takes 20, 40, 80 and so on up to 10240, then lands on
    // 20000. From 1000 down to 400 it takes 500, then 400.
    if (r <= 0) {
        // No device value to step from: start from the bottom of the range.
        m_refFreq = kMinFreqHz;
    } else if (f / r < 2) {
        m_refFreq = static_cast<double>(f) / r > 0.5 ? f : r / 2;
    } else {
        m_refFreq = r * 2;
    }
    m_changed.set(1);
}

// ---- Getters -------------------------------------------------------------------

int CFilter::GetGainIndex() const
{
    // A band that is off or bypassed reports 0 dB although m_gain keeps its value. Otherwise
    // adding 0.5 before truncation rounds to the nearest step: -3.5 dB gives 165. The setters keep
    // the gain at -20 dB or above, so the sum is never negative.
    if (m_bypass || m_off)
        return kGainIndexZero;
    return static_cast<int>((m_gain + 20.0) * 100.0 / 10.0 + 0.5);
}

int CFilter::GetBandwidthIndex() const
{
    // Truncates rather than rounds; the 0.05 only absorbs floating-point error just below a step.
    // A position of 11.96 steps gives 12, while 11.9 gives 11.
    const int index = static_cast<int>((m_bandwidth - kBandwidthMinOct) / kBandwidthStepOct + 0.05);
    return std::clamp(index, 0, kQLastIndex);
}

// ---- Texts ---------------------------------------------------------------------

std::string CFilter::GetFreqText() const
{
    return integer(m_freq) + "Hz";
}

std::string CFilter::gainPart() const
{
    return (m_bypass || m_off) ? std::string("0.0") : fixed(m_gain, 1);
}

std::string CFilter::GetGainText() const
{
    return gainPart() + "dB";
}

std::string CFilter::GetBandwidthText() const
{
    return fixed(m_bandwidth, 2) + "Oct";
}

std::string CFilter::GetQText() const
{
    return qText(g_qTable[GetBandwidthIndex()]);
}

std::string CFilter::GetFamilyText() const
{
    static constexpr const char* cn[] = { "宁克", "巴特沃斯", "贝塞尔" };
    static constexpr const char* en[] = { "Link_Ril", "Butter_W", "Bessel" };
    // Read once, so the value that passed the range check is the one used as index even if the
    // shared field changes in between.
    const int f = m_family;
    if (f < 0 || f > 2)
        return {};
    return chinese() ? cn[f] : en[f];
}

std::string CFilter::GetShelfSlopeText() const
{
    if (m_slope == 0)
        return "6dB/Oct";
    if (m_slope == 1)
        return "12dB/Oct";
    return {};
}

std::string CFilter::GetSlopeText() const
{
    static constexpr const char* full[]
        = { "6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct", "30dB/Oct", "36dB/Oct", "42dB/Oct", "48dB/Oct", "OFF" };
    static constexpr const char* reduced[] = { "6dB/Oct", "12dB/Oct", "24dB/Oct" };
    // The set decides what an index means: slope 2 reads 18dB/Oct in the full set and 24dB/Oct in
    // the reduced one. An index beyond the chosen set gives an empty text.
    const int s = m_slope;
    if (m_slopeSet == kSlopeSetFull)
        return s >= 0 && s <= kSlopeOff ? full[s] : "";
    if (m_slopeSet == kSlopeSetReduced)
        return s >= 0 && s < 3 ? reduced[s] : "";
    return {};
}

std::string CFilter::GetTypeText() const
{
    static constexpr const char* cn[] = { "参量均衡", "低架", "高架" };
    static constexpr const char* en[] = { "PEQ", "Lo_Shf", "Hi_Shf" };
    const int t = m_type;
    if (t < 0 || t > 2)
        return {};
    return chinese() ? cn[t] : en[t];
}

// The text is also kept in m_label, so GetLabel returns whatever the last call here built and does
// not follow later edits. A low shelf at 100 Hz with slope 1 and 3 dB reads "Lo 100Hz 12dB/Oct
// 3.0dB".
std::string CFilter::GetLabelText()
{
    switch (m_type.load()) {
    case kTypePeq:
        if (m_graphicMode)
            m_label = gainPart() + "dB";
        else
            m_label = integer(m_freq) + "Hz " + qText(g_qTable[GetBandwidthIndex()]) + "Q " + gainPart() + "dB";
        break;
    case kTypeLowShelf:
    case kTypeHighShelf:
        m_label = std::string(m_type == kTypeLowShelf ? "Lo " : "Hi ") + integer(m_freq) + "Hz " + GetShelfSlopeText()
            + " " + gainPart() + "dB";
        break;
    case kTypeHighPass:
    case kTypeLowPass:
        if (m_slope == kSlopeOff)
            m_label = chinese() ? "关闭" : "OFF";
        else
            m_label = integer(m_freq) + "Hz ";
        break;
    default:
        m_label.clear();
        break;
    }
    return m_label;
}

// ---- Copy and files ------------------------------------------------------------

void CFilter::CopyFrom(const CFilter& other)
{
    m_type = other.m_type.load();
    m_freq = other.m_freq.load();
    // The reference takes the source's target, not its reference, so the copy has no octave steps
    // pending. Band index, slope set, handle kind and plot size stay the filter's own, and no mark
    // is set.
    m_refFreq = other.m_freq.load();
    m_gain = other.m_gain.load();
    m_off = other.m_off.load();
    m_bypass = other.m_bypass.load();
    m_bandwidth = other.m_bandwidth.load();
    m_family = other.m_family.load();
    m_slope = other.m_slope.load();
    layoutByKind();
    ComputeResponse();
}

void CFilter::Serialize(plat::ArchiveWriter& ar)
{
    // The order is the file format and has to match ReadFields, including bypass before off. Eight
    // 4-byte integers and two 8-byte doubles make up kSerializedSize.
    ar.writeI32(m_type);
    ar.writeI32(m_freq);
    ar.writeI32(m_refFreq);
    ar.writeDouble(m_gain);
    ar.writeI32(m_bypass);
    ar.writeI32(m_off);
    ar.writeDouble(m_bandwidth);
    ar.writeI32(m_family);
    ar.writeI32(m_slope);
    ar.writeI32(m_bandIndex);
    layoutByKind();
    ComputeResponse();
}

// Being static, it can take a record from the archive without altering a filter. Each field is
// read in its own statement, which fixes the read order.
CFilter::Fields CFilter::ReadFields(plat::ArchiveReader& ar)
{
    Fields f;
    f.type = ar.readI32();
    f.freq = ar.readI32();
    f.refFreq = ar.readI32();
    f.gain = ar.readDouble();
    f.bypass = ar.readI32();
    f.off = ar.readI32();
    f.bandwidth = ar.readDouble();
    f.family = ar.readI32();
    f.slope = ar.readI32();
    f.bandIndex = ar.readI32();
    return f;
}

void CFilter::Serialize(plat::ArchiveReader& ar)
{
    ApplyFields(ReadFields(ar));
}

void CFilter::ApplyFields(const Fields& f)
{
    // Type, family and slope are taken unchecked; unknown values are caught where they are used,
    // giving a flat response and empty texts. Frequencies are limited only at zero. No changed
    // mark is set.
    m_type = f.type;
    m_freq = std::max(f.freq, 0);
    m_refFreq = std::max(f.refFreq, 0);
    m_gain = limitGain(f.gain);
    m_bypass = f.bypass;
    m_off = f.off;
    m_bandwidth = limitBandwidth(f.bandwidth);
    m_family = f.family;
    m_slope = f.slope;
    m_bandIndex = f.bandIndex;
    layoutByKind();
    ComputeResponse();
}

// ---- Response ------------------------------------------------------------------

void CFilter::commitResponse(const std::array<double, kCurvePoints>& next)
{
    // The difference has to be added before m_response is overwritten, as the old curve is what
    // the sum still contains. A point going from 3 dB to 5 dB raises the sum by 2.
    if (m_sumSink) {
        auto& sum = *m_sumSink;
        for (int i = 0; i < kCurvePoints; ++i)
            sum[i] += next[i] - m_response[i];
    }
    m_response = next;
}

void CFilter::setFlat()
{
    // Takes this filter's whole share out of the sum, then zeroes it, so a repeated call subtracts
    // nothing more.
    if (m_sumSink) {
        auto& sum = *m_sumSink;
        for (int i = 0; i < kCurvePoints; ++i)
            sum[i] -= m_response[i];
    }
    m_response.fill(0.0);
}

// Only the pointer is stored. The sum must already contain the current m_response, or that
// response must be zero, since later updates add differences alone. The array must outlive the
// attachment; null ends the updates.
void CFilter::AttachSum(std::array<double, kCurvePoints>* sum)
{
    m_sumSink = sum;
}

void CFilter::ComputeResponse()
{
    const int type = m_type;
    const bool flat = IsFlat() != 0;
    switch (type) {
    case kTypePeq:
        flat ? setFlat() : ComputePeaking();
        break;
    case kTypeLowShelf:
    case kTypeHighShelf:
        flat ? setFlat() : ComputeShelf();
        break;
    // Crossover filters ignore the off and bypass states. They count as switched out at their end
    // of the range, 20 Hz here and 20000 Hz for the low-pass, or with the OFF slope.
    case kTypeHighPass:
        (m_freq == kMinFreqHz || m_slope == kSlopeOff) ? setFlat() : ComputeHighPass();
        break;
    case kTypeLowPass:
        (m_freq == kMaxFreqHz || m_slope == kSlopeOff) ? setFlat() : ComputeLowPass();
        break;
    default:
        // A type with no response of its own draws nothing.
        setFlat();
        break;
    }
    updateCurveY();
}

void CFilter::ComputePeaking()
{
    // The drawn peak is moved to the nearest frequency of the curve grid; m_freq itself keeps the
    // exact value.
    const double f0 = g_curveFreqs[NearestFreqIndex(m_freq)];
    const filterresp::Biquad s = filterresp::PeakingSection(f0, m_gain, m_bandwidth);
    filterresp::Response r;
    filterresp::EvaluateSections(&s, 1, r);
    commitResponse(r);
}

void CFilter::ComputeShelf()
{
    const int slope = m_slope;
    // m_slope is shared with the crossover types, where larger values are valid, so a filter may
    // become a shelf while holding one, such as the initial 2. It then stays flat until a shelf
    // slope is chosen.
    if ((slope != 0 && slope != 1) || outsideBand(m_freq)) {
        setFlat();
        return;
    }
    const filterresp::Biquad s = filterresp::ShelfSection(m_type, slope, m_freq, m_gain);
    filterresp::Response r;
    filterresp::EvaluateSections(&s, 1, r);
    commitResponse(r);
}

void CFilter::ComputeHighPass()
{
    // Slope set, slope and family together select a row; a negative row means there is no such
    // combination, and the curve is flat. The row is checked before it is used to build the
    // cascade of sections.
    const int row = filterresp::CrossoverRow(true, m_slopeSet, m_slope, m_family);
    if (row < 0 || outsideBand(m_freq)) {
        setFlat();
        return;
    }
    filterresp::Biquad s[filterresp::kMaxSections];
    const int n = filterresp::HighPassSections(row, m_family, m_freq, s);
    filterresp::Response r;
    filterresp::EvaluateSections(s, n, r);
    commitResponse(r);
}

void CFilter::ComputeLowPass()
{
    const int row = filterresp::CrossoverRow(false, m_slopeSet, m_slope, m_family);
    if (row < 0 || outsideBand(m_freq)) {
        setFlat();
        return;
    }
    filterresp::Biquad s[filterresp::kMaxSections];
    const int n = filterresp::LowPassSections(row, m_family, m_freq, s);
    filterresp::Response r;
    filterresp::EvaluateSections(s, n, r);
    commitResponse(r);
}

void CFilter::updateCurveY()
{
    // Index 0 and the last index are skipped, as they hold the baseline ends set by SetGraphRect.
    for (int i = 0; i < kCurvePoints; ++i)
        m_curve[1 + i].y = GainToGraphY(m_response[i], m_plotHeight) + curve::kPlotTop;
}

// ---- Layout --------------------------------------------------------------------

void CFilter::layoutByKind()
{
    if (m_handleKind == kHandleCrossover)
        LayoutCrossoverHandle();
    else
        LayoutBandHandle();
}

void CFilter::LayoutCrossoverHandle()
{
    const int w = m_plotWidth;
    const int h = m_plotHeight;
    const bool highPass = m_type == kTypeHighPass;
    int x = FreqToGraphX(m_freq, w) - 8;
    const int y = GainToGraphY(highPass ? -7.0 : -10.0, h);
    // The limits on both sides let half of the 16 pixel handle hang over the plot edge, so its
    // centre can still reach 0 and w.
    if (x < -7)
        x = -8;
    int right = x + 16;
    const int bottom = y + 16;
    if (w + 8 < right) {
        right = w + 8;
        x = w - 8;
    }
    m_handle = { x + curve::kPlotLeft, y + curve::kPlotTop, right + curve::kPlotLeft, bottom + curve::kPlotTop };
    if (highPass || m_type == kTypeLowPass) {
        m_labelRect.top = m_handle.top - 15;
        // The label is 66 pixels wide in both cases: it starts at the handle's left edge, or is
        // pushed back to end at the plot's right edge.
        if (w + curve::kPlotLeft < m_handle.right + 50) {
            m_labelRect.right = w + curve::kPlotLeft;
            m_labelRect.left = m_labelRect.right - 66;
        } else {
            m_labelRect.left = m_handle.left;
            m_labelRect.right = m_handle.right + 50;
        }
        m_labelRect.bottom = m_handle.bottom + (highPass ? 25 : 20);
    }
}

void CFilter::LayoutBandHandle()
{
    const int w = m_plotWidth;
    const int h = m_plotHeight;
    int x = FreqToGraphX(m_freq, w) - 8;
    // A band without effect is drawn on the 0 dB line, not at its stored gain.
    int y = GainToGraphY((m_bypass || m_off) ? 0.0 : m_gain.load(), h) - 8;
    if (x < -8)
        x = -8;
    if (y < -8)
        y = -8;
    // Vertically the whole handle is kept inside the plot. On the left it may hang over by up to 8
    // pixels, except for band indices above 8, which are pushed fully inside.
    if (y < 1)
        y = 0;
    if (x < 1 && m_bandIndex > 8)
        x = 0;
    int right = x + 16;
    int bottom = y + 16;
    if (w < right) {
        right = w;
        x = w - 16;
    }
    if (h < bottom) {
        bottom = h;
        y = h - 16;
    }
    m_handle = { x + curve::kPlotLeft, y + curve::kPlotTop, right + curve::kPlotLeft, bottom + curve::kPlotTop };

    const int type = m_type;
    const int edge = w + curve::kPlotLeft;
    curve::Rect& l = m_labelRect;
    bool labelled = true;
    if (type == kTypePeq && !m_graphicMode) {
        if (edge < m_handle.right + 80) {
            l.right = edge;
            l.left = l.right - 160;
        } else if (m_handle.left - 60 < curve::kPlotLeft) {
            l.left = curve::kPlotLeft;
            l.right = 176;
        } else {
            l.left = m_handle.left - 80;
            l.right = m_handle.right + 80;
        }
    } else if (type == kTypePeq) {
        if (edge < m_handle.right + 20) {
            l.right = edge;
            l.left = l.right - 50;
        } else if (m_handle.left - 20 < curve::kPlotLeft) {
            l.left = curve::kPlotLeft;
            l.right = 86;
        } else {
            l.left = m_handle.left - 25;
            l.right = m_handle.right + 25;
        }
    } else if (type == kTypeLowShelf || type == kTypeHighShelf) {
        if (edge < m_handle.right + 110) {
            l.right = edge;
            l.left = l.right - 116;
        } else {
            l.left = m_handle.left;
            l.right = m_handle.right + 90;
        }
    } else {
        // Other types have no band label here, so the rectangle keeps what an earlier layout gave
        // it.
        labelled = false;
    }
    if (labelled) {
        // Near the bottom of the plot the label goes above the handle.
        if (m_handle.bottom >= h - 15) {
            l.top = m_handle.top - 25;
            l.bottom = m_handle.bottom - 25;
        } else {
            l.top = m_handle.top + 25;
            l.bottom = m_handle.bottom + 25;
        }
    }
    // Comes last because the side handles take their height from the centre of the handle just
    // placed.
    LayoutBandwidthHandles();
}

void CFilter::LayoutBandwidthHandles()
{
    const int w = m_plotWidth;
    const curve::Point c = m_handle.centre();
    const int y = m_gain < 0.0 ? c.y - 10 : c.y + 10;
    // Half the width lies on either side of the centre as a frequency ratio: 1000 Hz with 2
    // octaves gives a factor of 2, so the edges are 500 and 2000 Hz. The 1.0e9 cap keeps the upper
    // edge within the range of an int.
    const double half = std::pow(2.0, m_bandwidth / 2.0);
    const double upper = m_freq * half;
    const int xr = FreqToGraphX(std::trunc(std::min(upper, 1.0e9)), w);
    m_rightBw = { xr + 46, y - 4, xr + 54, y + 4 };
    const int xl = FreqToGraphX(m_freq / half, w);
    m_leftBw = { xl + 26, y - 4, xl + 34, y + 4 };
}

// ---- Drags ---------------------------------------------------------------------

void CFilter::markSynced()
{
    // Outside synchronisation this stores 0, so an edit made then also clears an earlier mark.
    const int mark = synced() ? 1 : 0;
    m_changed.set(mark);
}

void CFilter::BeginDrag(curve::Point point)
{
    // Keeps the distance from the handle's centre to the pointer; the drag subtracts it again, so
    // the handle does not jump when grabbed off-centre.
    const curve::Point c = m_handle.centre();
    m_grabOffset = { point.x - c.x, point.y - c.y };
}

void CFilter::BeginBandwidthDrag(int x)
{
    if (draggingLeftBandwidth)
        m_leftGrabOffset = x - m_leftBw.right;
    if (draggingRightBandwidth)
        m_rightGrabOffset = x - m_rightBw.right;
}

int CFilter::DragBand(curve::Point point)
{
    const int type = m_type;
    if (type != kTypePeq && type != kTypeLowShelf && type != kTypeHighShelf)
        return 0;
    const int w = m_plotWidth;
    const int h = m_plotHeight;
    if (w <= 0 || h <= 0)
        return 0;
    const int x = std::clamp(point.x - m_grabOffset.x - curve::kPlotLeft, 0, w);
    const int y = std::clamp(point.y - m_grabOffset.y - curve::kPlotTop, 0, h);

    const int oldFreq = m_freq;
    // Taken before the gain is written, so the comparison further down sees the step the band had
    // before this move.
    const int oldIndex = GetGainIndex();
    const int newFreq = m_graphicMode ? oldFreq : GraphXToFreq(x, w);

    // The pointer's own gain, without GraphYToGain's aid for truncating callers:
    // the band moves in 0.1 dB steps and lands on 0 dB at the centre line.
    const double g = std::clamp(12.0 - 24.0 * y / h, -kDragGainLimitDb, kDragGainLimitDb);
    // Rounds to the nearest 0.1 dB. In a plot 240 pixels high, y = 61 gives 5.9 dB, index 259. The
    // 12 dB limit keeps the index between 80 and 320.
    const int index = static_cast<int>((g + 20.0) * 10.0 + 0.5);
    m_gain = index * 0.1 - 20.0;
    if (index == kGainIndexZero) {
        m_gain = 0.0;
        m_off = 1;
    } else {
        m_off = 0;
        m_bypass = 0;
    }

    // A pointer at the very top counts as a change even when the values are equal. Gain and off
    // state are already stored here, so the mark left by SetFreq covers them as well.
    const bool changed = newFreq != oldFreq || GetGainIndex() != oldIndex || y < 1;
    if (changed)
        SetFreq(newFreq, 1);
    // A shelf dragged past 2000 Hz is set back to it, which keeps the same limit as the type menu.
    if ((type == kTypeLowShelf && m_freq > kShelfLimitHz) || (type == kTypeHighShelf && m_freq < kShelfLimitHz))
        SetFreq(kShelfLimitHz, 1);
    if (m_linkedSlider)
        m_linkedSlider->SetValue(GetGainIndex());
    LayoutBandHandle();
    ComputeResponse();
    return changed ? 1 : 0;
}

int CFilter::DragBandwidth(int x)
{
    if (!draggingLeftBandwidth && !draggingRightBandwidth)
        return 0;
    // The dragged handle marks one edge, half a bandwidth from the centre, hence the doubled
    // logarithm: a 1000 Hz band with its left handle at 500 Hz is 2 octaves wide. If both flags
    // are set, the left one decides.
    const double fx = GraphXToFreq(x - curve::kPlotLeft, m_plotWidth);
    const double f = m_freq;
    // A ratio of frequencies: real division, or every drag lands on whole octaves.
    double bw = draggingLeftBandwidth ? 2.0 * std::log2(f / fx) : 2.0 * std::log2(fx / f);
    // An edge at 0 Hz makes the logarithm infinite: the left handle then gives the widest band,
    // the right one the narrowest. A handle dragged past the centre gives a negative width, which
    // the clamp turns into the minimum.
    if (!std::isfinite(bw))
        bw = bw > 0 ? kBandwidthMaxOct : kBandwidthMinOct;
    m_bandwidth = std::clamp(bw, kBandwidthMinOct, kBandwidthMaxOct);
    // Snaps the free value to the index grid and leaves the handle layout, response and mark to
    // the setter.
    SetBandwidthIndex(GetBandwidthIndex());
    return 1;
}

int CFilter::DragCutoff(curve::Point point, int partnerFreq)
{
    const int type = m_type;
    if (type != kTypeHighPass && type != kTypeLowPass)
        return 0;
    const int w = m_plotWidth;
    const int mode = m_dragMode;
    const bool mayGoBelowZero = mode == kDragModeBelowZero || mode == kDragModeJumpToTop;
    int x = point.x - m_grabOffset.x - curve::kPlotLeft;
    // In the other drag modes, the left edge means 20 Hz for a high-pass, which is flat. A
    // low-pass is only held at the edge and goes on to the normal path.
    if (!mayGoBelowZero && x <= 0) {
        if (type == kTypeHighPass) {
            SetFreq(kMinFreqHz, 1);
            setFlat();
            updateCurveY();
            LayoutCrossoverHandle();
            return 1;
        }
        x = 0;
    }
    if (x > w)
        x = w;
    const int f = GraphXToFreq(x, w);
    if (f == m_freq)
        return 0;
    if (type == kTypeHighPass) {
        // The partner's frequency is the ceiling for a high-pass and the floor for a low-pass, so
        // the two cannot cross. The jump mode has one exception: with a partner at 5000 Hz, a drag
        // to 8000 stops at 5000, but one to 20000 goes to 20000.
        int target = std::min(f, partnerFreq);
        if (mode == kDragModeJumpToTop && f > partnerFreq)
            target = f > kMaxFreqHz - 1 ? kMaxFreqHz : partnerFreq;
        SetFreq(target, 1);
    } else {
        SetFreq(std::max(f, partnerFreq), 1);
        LayoutCrossoverHandle();
        ComputeResponse();
    }
    return 1;
}
