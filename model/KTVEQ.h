#pragma once
// The equaliser of one channel: N bands, then one high-pass and one low-pass
// filter, and the channel's summed response for the curve display. It moves bands
// to and from the 8-byte band records of the parameter image and serialises its
// filters. The element count is fixed by the set-up and never changes.

#include "model/CurveGeometry.h"
#include "model/DataDefine.h"
#include "model/Filter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct BandRecord;

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

class CKTVEQ {
public:
    // Filter counts of the equaliser kinds (bands + high-pass + low-pass).
    static constexpr int kEffectFilters = 5;
    static constexpr int kMicFilters = 11;
    static constexpr int kMusicFilters = 33;
    static constexpr int kOutputFilters = 33;
    static constexpr int kEffectDragMode = 8;
    static constexpr int kOutputLowPassDragMode = 12;

    CKTVEQ() = default;
    CKTVEQ(const CKTVEQ&) = delete;
    CKTVEQ& operator=(const CKTVEQ&) = delete;

    // ---- Set-up (once, on an empty equaliser) -----------------------------------
    void InitMicBands(int lastBand, int crossoverItem, int lowPassHz);
    void InitMusicBands(int lastBand, int crossoverItem, int lowPassHz);
    void InitEffectBands(int lastBand, int crossoverItem, int lowPassHz);
    void InitOutputBands(int lastBand, int crossoverItem, int highPassDragMode, int highPassHz, int lowPassHz);

    // ---- Elements ---------------------------------------------------------------
    int GetSize() const { return static_cast<int>(m_filters.size()); }
    int GetBandCount() const { return GetSize() > 2 ? GetSize() - 2 : 0; }
    // Element i, or nullptr outside 0..size-1.
    CFilter* GetAt(int i);
    const CFilter* GetAt(int i) const;
    CFilter* GetHighPass();
    CFilter* GetLowPass();
    const CFilter* GetHighPass() const;
    const CFilter* GetLowPass() const;

    // ---- Curves -----------------------------------------------------------------
    void SetCurveRect(const curve::Rect& rect);
    // Sum of every filter's dB response into the integer and the real curve points
    // (the sum is kept current by the filters themselves).
    void SumResponse();
    // The same sum into the real curve points only.
    void SumResponseFloat();
    // The sum into the integer curve points only (the real points keep theirs).
    void SumResponseInt();
    // One filter's own response instead of the sum, into the integer curve points:
    // band `band` (0..GetBandCount()-1), the high-pass, the low-pass. An index that
    // is not a band leaves the points as they are.
    void DrawBandCurve(int band);
    void DrawHighPassCurve();
    void DrawLowPassCurve();
    const std::array<double, kCurvePoints>& GetSum() const { return m_sum; }
    const std::array<curve::Point, kCurvePoints>& GetCurvePoints() const { return m_curve; }
    const std::array<curve::PointF, kCurvePoints>& GetCurvePointsF() const { return m_curveF; }
    int GetPlotWidth() const { return m_plotWidth; }
    int GetPlotHeight() const { return m_plotHeight; }

    // ---- Operations every channel object runs over its filters ------------------
    // CFilter::SyncRefFreq(value) on every filter.
    void SyncAllRefFreqs(int value);
    // CFilter::SetBypass(on) on the first count filters.
    void BypassFilters(int on, int count);
    // AND of CFilter::IsFlat over the first count filters.
    int AreFiltersFlat(int count) const;
    // One octave step of each crossover filter that is marked changed; 1 when
    // either was marked before its step.
    int StepCrossovers();

    // ---- Copy, records, files -----------------------------------------------------
    // Filter by filter over the common length.
    void CopyFrom(const CKTVEQ& other);
    // The band record of band i (a flat record for an index that is not a band).
    BandRecord GetBandRecord(int band) const;
    // Loads band i from a record without marking it changed; ignored for an index
    // that is not a band.
    void SetBandRecord(const BandRecord& record, int band);
    // Bands 0..GetBandCount()-1 from the band records at the start of a channel
    // block (record i at byte 8i), none of them marked changed.
    void LoadBandRecords(const std::uint8_t* block);
    // Every filter in order, 48 bytes each; loading reads all before it changes any
    // (a short file throws plat::ArchiveError and leaves the equaliser as it was).
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

private:
    CFilter& append();
    void drawFilterCurve(const CFilter& f);
    void resum();
    void initCrossover(CFilter& f, int crossoverItem);
    static constexpr int kNoDragMode = -1;
    void appendReducedCrossovers(int crossoverItem, int lowPassHz, bool slopeZero, int dragMode);

    std::vector<std::unique_ptr<CFilter>> m_filters;
    std::array<double, kCurvePoints> m_sum {};
    std::array<curve::Point, kCurvePoints> m_curve {};
    std::array<curve::PointF, kCurvePoints> m_curveF {};
    int m_plotHeight = 0;
    int m_plotWidth = 0;
};
