/*
 * Builds a channel's filter chain for one of four equaliser kinds and turns the filters' responses
 * into curve points. The list order carries meaning: bands come first, then the high-pass, then
 * the low-pass, and the accessors find the crossovers by counting from the end. All filters share
 * one sum array, which they update themselves, while copying, loading and resizing rebuild it from
 * scratch. For drawing, SetCurveRect has to come first, because it fixes the x positions and the
 * plot height that the later calls use for y.
 */
#include "model/KTVEQ.h"

#include "platform/ByteArchive.h"

#include "model/ParamImage.h"

#include <algorithm>
#include <cstring>

namespace {

// An index outside the table reads the nearest end entry instead of running past the array.
template <std::size_t N> int tableFreq(const std::array<int, N>& table, int i)
{
    return table[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(N) - 1))];
}

} // namespace

// Filters are held by pointer, so the returned reference stays valid when the vector grows. Each
// filter is given the address of m_sum, which ties it to this object; that is one reason the class
// cannot be copied.
CFilter& CKTVEQ::append()
{
    m_filters.push_back(std::make_unique<CFilter>());
    m_filters.back()->AttachSum(&m_sum);
    return *m_filters.back();
}

void CKTVEQ::initCrossover(CFilter& f, int crossoverItem)
{
    f.SetHandleKind(CFilter::kHandleCrossover);
    f.SetBandIndex(crossoverItem);
}

// The high-pass and low-pass of the input and effect equalisers: Bessel, the
// reduced slope set, at 20 Hz and lowPassHz. The effect block keeps the default
// slope and has its own drag mode.
void CKTVEQ::appendReducedCrossovers(int crossoverItem, int lowPassHz, bool slopeZero, int dragMode)
{
    // The high-pass has to be appended first, since GetHighPass takes the last element but one and
    // GetLowPass the last.
    for (int side = 0; side < 2; ++side) {
        CFilter& f = append();
        f.SetType(side == 0 ? CFilter::kTypeHighPass : CFilter::kTypeLowPass);
        if (slopeZero)
            f.SetSlope(0, 1);
        f.SetFamily(CFilter::kFamilyBessel, 1);
        f.SetSlopeSet(CFilter::kSlopeSetReduced);
        if (dragMode != kNoDragMode)
            f.SetDragMode(dragMode);
        initCrossover(f, crossoverItem);
        f.SetFreq(side == 0 ? CFilter::kMinFreqHz : lowPassHz, 1);
    }
}

// lastBand is an index, not a count: 8 gives nine bands and, with the two crossovers, the 11 of
// kMicFilters. A negative value leaves only the crossovers.
void CKTVEQ::InitMicBands(int lastBand, int crossoverItem, int lowPassHz)
{
    m_filters.clear();
    // The sum is restarted together with the list, so nothing the removed filters had added
    // remains in it.
    m_sum.fill(0.0);
    lastBand = std::min(lastBand, kEqBands15 - 1);
    for (int i = 0; i <= lastBand; ++i) {
        CFilter& f = append();
        f.SetBandIndex(i);
        f.SetFreq(g_eqBandFreqs15[static_cast<std::size_t>(i)], 1);
        // The outermost bands become shelves. If there is only one band, the test for i == 0 wins
        // and it is a low shelf.
        if (i == 0 || i == lastBand) {
            f.SetType(i == 0 ? CFilter::kTypeLowShelf : CFilter::kTypeHighShelf);
            f.SetSlope(0, 1);
        }
    }
    appendReducedCrossovers(crossoverItem, lowPassHz, true, kNoDragMode);
}

void CKTVEQ::InitMusicBands(int lastBand, int crossoverItem, int lowPassHz)
{
    m_filters.clear();
    m_sum.fill(0.0);
    lastBand = std::min(lastBand, kIso31Bands - 1);
    for (int i = 0; i <= lastBand; ++i) {
        CFilter& f = append();
        f.SetBandIndex(i);
        // Both tables are read at the same index i: the lower bands use the 15-band table, and
        // from kEqBands15 on the 31-band table takes over at that position, not from its start.
        f.SetFreq(
            i < kEqBands15 ? g_eqBandFreqs15[static_cast<std::size_t>(i)] : g_iso31Freqs[static_cast<std::size_t>(i)],
            1);
    }
    appendReducedCrossovers(crossoverItem, lowPassHz, true, kNoDragMode);
}

void CKTVEQ::InitEffectBands(int lastBand, int crossoverItem, int lowPassHz)
{
    m_filters.clear();
    m_sum.fill(0.0);
    lastBand = std::min(lastBand, kEffectBands - 1);
    for (int i = 0; i <= lastBand; ++i) {
        CFilter& f = append();
        f.SetBandIndex(i);
        f.SetFreq(tableFreq(g_effectBandFreqs, i), 1);
    }
    appendReducedCrossovers(crossoverItem, lowPassHz, false, kEffectDragMode);
}

void CKTVEQ::InitOutputBands(int lastBand, int crossoverItem, int highPassDragMode, int highPassHz, int lowPassHz)
{
    m_filters.clear();
    m_sum.fill(0.0);
    lastBand = std::min(lastBand, kIso31Bands - 1);
    for (int i = 0; i <= lastBand; ++i) {
        CFilter& f = append();
        f.SetBandIndex(i);
        f.SetFreq(g_iso31Freqs[static_cast<std::size_t>(i)], 1);
    }
    // The output crossovers do not go through appendReducedCrossovers, so family, slope and slope
    // set keep the filter's defaults, and each side has a drag mode of its own.
    CFilter& hp = append();
    hp.SetType(CFilter::kTypeHighPass);
    initCrossover(hp, crossoverItem);
    hp.SetDragMode(highPassDragMode);
    hp.SetFreq(highPassHz, 0);
    CFilter& lp = append();
    lp.SetType(CFilter::kTypeLowPass);
    initCrossover(lp, crossoverItem);
    lp.SetDragMode(kOutputLowPassDragMode);
    lp.SetFreq(lowPassHz, 0);
}

CFilter* CKTVEQ::GetAt(int i)
{
    return i >= 0 && i < GetSize() ? m_filters[static_cast<std::size_t>(i)].get() : nullptr;
}

const CFilter* CKTVEQ::GetAt(int i) const
{
    return i >= 0 && i < GetSize() ? m_filters[static_cast<std::size_t>(i)].get() : nullptr;
}

CFilter* CKTVEQ::GetHighPass()
{
    // With fewer than two filters, as before set-up, there is no crossover pair and callers get
    // nullptr.
    return GetSize() >= 2 ? GetAt(GetSize() - 2) : nullptr;
}

CFilter* CKTVEQ::GetLowPass()
{
    return GetSize() >= 2 ? GetAt(GetSize() - 1) : nullptr;
}

const CFilter* CKTVEQ::GetHighPass() const
{
    return GetSize() >= 2 ? GetAt(GetSize() - 2) : nullptr;
}

const CFilter* CKTVEQ::GetLowPass() const
{
    return GetSize() >= 2 ? GetAt(GetSize() - 1) : nullptr;
}

// The x positions depend only on the width and are computed once here. The y values are parked at
// half the height, 100 for a height of 200, until a SumResponse or Draw call fills them in; the
// resum at the end renews only m_sum.
void CKTVEQ::SetCurveRect(const curve::Rect& rect)
{
    m_plotHeight = rect.height();
    m_plotWidth = rect.width();
    const auto& xs = CurvePointXs(m_plotWidth);
    for (int i = 0; i < kCurvePoints; ++i) {
        const double f = g_curveFreqs[static_cast<std::size_t>(i)];
        m_curve[static_cast<std::size_t>(i)] = { xs[static_cast<std::size_t>(i)] + curve::kPlotLeft, m_plotHeight / 2 };
        m_curveF[static_cast<std::size_t>(i)]
            = { FreqToGraphXF(f, m_plotWidth) + curve::kPlotLeft, static_cast<float>(m_plotHeight / 2) };
    }
    for (auto& f : m_filters)
        f->SetGraphRect(rect);
    resum();
}

// The responses are in dB, so filters in series add: +6 from one and -2 from another make +4 at
// that point. Starting from zero makes the result independent of what the sum held before.
void CKTVEQ::resum()
{
    m_sum.fill(0.0);
    for (const auto& f : m_filters) {
        const auto& r = f->GetResponse();
        for (int i = 0; i < kCurvePoints; ++i)
            m_sum[static_cast<std::size_t>(i)] += r[static_cast<std::size_t>(i)];
    }
}

void CKTVEQ::SumResponseFloat()
{
    // The filters keep m_sum up to date as they recompute; bulk changes resum it.
    for (int i = 0; i < kCurvePoints; ++i)
        m_curveF[static_cast<std::size_t>(i)].y
            = GainToGraphYF(m_sum[static_cast<std::size_t>(i)], m_plotHeight) + curve::kPlotTop;
}

void CKTVEQ::SumResponse()
{
    SumResponseFloat();
    for (int i = 0; i < kCurvePoints; ++i)
        m_curve[static_cast<std::size_t>(i)].y
            = GainToGraphY(m_sum[static_cast<std::size_t>(i)], m_plotHeight) + curve::kPlotTop;
}

void CKTVEQ::SumResponseInt()
{
    for (int i = 0; i < kCurvePoints; ++i)
        m_curve[static_cast<std::size_t>(i)].y
            = GainToGraphY(m_sum[static_cast<std::size_t>(i)], m_plotHeight) + curve::kPlotTop;
}

// Overwrites the same integer points the sum uses, so they show this one filter until SumResponse
// or SumResponseInt runs again. The real points are not touched.
void CKTVEQ::drawFilterCurve(const CFilter& f)
{
    const auto& response = f.GetResponse();
    for (int i = 0; i < kCurvePoints; ++i)
        m_curve[static_cast<std::size_t>(i)].y
            = GainToGraphY(response[static_cast<std::size_t>(i)], m_plotHeight) + curve::kPlotTop;
}

void CKTVEQ::DrawBandCurve(int band)
{
    // GetBandCount leaves out the two crossovers, so their indices are refused here although GetAt
    // would accept them.
    if (band >= 0 && band < GetBandCount())
        drawFilterCurve(*m_filters[static_cast<std::size_t>(band)]);
}

void CKTVEQ::DrawHighPassCurve()
{
    if (const CFilter* f = GetHighPass())
        drawFilterCurve(*f);
}

void CKTVEQ::DrawLowPassCurve()
{
    if (const CFilter* f = GetLowPass())
        drawFilterCurve(*f);
}

// If the lengths differ, the surplus filters keep their settings; the sum is then rebuilt over the
// full list, including those.
void CKTVEQ::CopyFrom(const CKTVEQ& other)
{
    const int n = std::min(GetSize(), other.GetSize());
    for (int i = 0; i < n; ++i)
        m_filters[static_cast<std::size_t>(i)]->CopyFrom(*other.m_filters[static_cast<std::size_t>(i)]);
    resum();
}

void CKTVEQ::Serialize(plat::ArchiveWriter& ar)
{
    for (auto& f : m_filters)
        f->Serialize(ar);
}

// The number of filters comes from this object and not from the archive, so it must already be set
// up as the kind that was written. An output equaliser of 33 filters reads 33 times 48, or 1584
// bytes.
void CKTVEQ::Serialize(plat::ArchiveReader& ar)
{
    std::vector<CFilter::Fields> fields;
    fields.reserve(m_filters.size());
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        fields.push_back(CFilter::ReadFields(ar));
    for (std::size_t i = 0; i < m_filters.size(); ++i)
        m_filters[i]->ApplyFields(fields[i]);
    resum();
}

void CKTVEQ::SyncAllRefFreqs(int value)
{
    for (auto& f : m_filters)
        f->SyncRefFreq(value);
}

void CKTVEQ::BypassFilters(int on, int count)
{
    // Because bands come first, passing GetBandCount() as count leaves the crossovers alone; a
    // larger count than the list is cut to its size.
    count = std::min(count, GetSize());
    for (int i = 0; i < count; ++i)
        m_filters[static_cast<std::size_t>(i)]->SetBypass(on);
}

int CKTVEQ::AreFiltersFlat(int count) const
{
    count = std::min(count, GetSize());
    // Starts at 1, so a count of 0 or an empty list reports flat. After the first filter that is
    // not flat, the rest are no longer asked.
    int flat = 1;
    for (int i = 0; i < count; ++i)
        flat = flat && m_filters[static_cast<std::size_t>(i)]->IsFlat();
    return flat;
}

int CKTVEQ::StepCrossovers()
{
    int changed = 0;
    // Both sides are handled in every call, even when the first was changed. The mark is read
    // before SyncRefFreq, which may clear it, and the null test covers an equaliser without
    // crossovers.
    for (CFilter* f : { GetHighPass(), GetLowPass() }) {
        if (f && f->IsChanged()) {
            f->SyncRefFreq(0);
            changed = 1;
        }
    }
    return changed;
}

// The block must hold a record for every band: 31 bands read 248 bytes.
void CKTVEQ::LoadBandRecords(const std::uint8_t* block)
{
    for (int i = 0; i < GetBandCount(); ++i)
        SetBandRecord(BandRecord::FromBytes(block + i * kParamItemSize), i);
}

BandRecord CKTVEQ::GetBandRecord(int band) const
{
    BandRecord rec;
    const CFilter* f = band >= 0 && band < GetBandCount() ? GetAt(band) : nullptr;
    if (!f)
        return rec;
    // The reference frequency is limited before narrowing to 16 bits: 70000 is stored as 65535,
    // where a plain cast would wrap to 4464.
    rec.freq = static_cast<std::uint16_t>(std::clamp(f->GetRefFreq(), 0, 0xFFFF));
    rec.gainCode = static_cast<std::uint16_t>(BandGainCode(f->GetGain(), f->IsFlat() != 0));
    rec.bandwidthIndex = static_cast<std::uint16_t>(BandwidthIndexOfOctaves(f->GetBandwidth()));
    rec.slope = static_cast<std::uint8_t>(f->GetSlope() & 0xFF);
    rec.type = static_cast<std::uint8_t>(f->GetType() & 0xFF);
    return rec;
}

void CKTVEQ::SetBandRecord(const BandRecord& record, int band)
{
    // Index 31 of a 33-filter equaliser is the high-pass and is ignored here, so a band record
    // cannot overwrite a crossover.
    CFilter* f = band >= 0 && band < GetBandCount() ? GetAt(band) : nullptr;
    if (!f)
        return;
    // Codes that would index a table later are limited as everywhere a record enters.
    const BandRecord rec = record.Checked();
    f->SetGainIndex(BandGainIndexOfCode(rec.gainCode));
    f->SetBandwidthIndex(rec.bandwidthIndex);
    f->SetSlope(rec.slope, 1);
    f->SetType(rec.type);
    // Frequency and reference together, so the band is not marked changed.
    f->SetFreq(rec.freq, 0);
    f->SyncRefFreq(0);
}
