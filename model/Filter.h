#pragma once
// One filter of an equaliser: a parametric band, a low or high shelf, or a
// high-pass / low-pass crossover filter. It holds what the device receives for the
// filter, the frequency last handed to the device (the reference frequency, which
// approaches a new frequency by at most one octave per send), its own 241-point dB
// response on the curve grid, and the geometry of its handles on the curve display.
//
// The UI thread runs the setters, texts, layout and serialisation; the I/O worker's
// change polling reads the device fields and steps the reference frequency. Those
// fields are single-word atomics, so neither side needs the other's lock.

#include "model/ChangeFlag.h"
#include "model/CurveGeometry.h"
#include "model/DataDefine.h"
#include "model/SharedValue.h"

#include <array>
#include <atomic>
#include <string>

class LinkedSlider;

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

class CFilter {
public:
    // Filter types.
    static constexpr int kTypePeq = 0;
    static constexpr int kTypeLowShelf = 1;
    static constexpr int kTypeHighShelf = 2;
    static constexpr int kTypeHighPass = 3;
    static constexpr int kTypeLowPass = 4;
    // Families of the crossover filters.
    static constexpr int kFamilyLinkwitzRiley = 0;
    static constexpr int kFamilyButterworth = 1;
    static constexpr int kFamilyBessel = 2;
    // Slope sets: 0 = 6..48 dB/Oct and off, 1 = 6, 12, 24 dB/Oct.
    static constexpr int kSlopeSetFull = 0;
    static constexpr int kSlopeSetReduced = 1;
    static constexpr int kSlopeOff = 8;
    // Handle kinds.
    static constexpr int kHandleCrossover = 0;
    static constexpr int kHandleBand = 1;
    // Gain index: gain = index * 0.1 - 20 dB.
    static constexpr int kGainIndexMin = 0;
    static constexpr int kGainIndexZero = 200;
    static constexpr int kGainIndexMax = 400;
    static constexpr double kGainMinDb = -20.0;
    static constexpr double kGainMaxDb = 20.0;
    static constexpr double kDragGainLimitDb = 12.0;
    static constexpr int kShelfLimitHz = 2000;
    static constexpr int kMinFreqHz = 20;
    static constexpr int kMaxFreqHz = 20000;
    static constexpr int kDefaultFreqHz = 1000;
    static constexpr double kDefaultBandwidthOct = 1.17;
    // Drag modes with their own crossover limits.
    static constexpr int kDragModeStandard = 9;
    static constexpr int kDragModeBelowZero = 10;
    static constexpr int kDragModeJumpToTop = 11;
    // Bytes of one filter in a data-set file.
    static constexpr int kSerializedSize = 48;
    static constexpr int kCurvePolygonPoints = kCurvePoints + 2;

    CFilter();
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // ---- Setters --------------------------------------------------------------
    void SetFreq(int hz, int fromUser);
    void SetRefFreq(int hz);
    void SetGainIndex(int index);
    void SetGain(double dB);
    void SetBandwidthIndex(int index);
    void SetBandwidth(double octaves);
    void SetSlope(int slope, int mark);
    void SetFamily(int family, int mark);
    void SetType(int type);
    void SetBandOff(int off);
    void SetBypass(int on);
    void Reset(int hz);
    void SetGeqMode(int on);
    void SetHandleKind(int kind);
    void SetSlopeSet(int set);
    void SetBandIndex(int index);
    void SetDragMode(int mode);
    void SetLinkedSlider(LinkedSlider* slider);
    void SetGraphRect(const curve::Rect& rect);
    // Band-type menu and shelf slopes.
    void SetTypeByMenu(int item);
    int GetTypeMenuIndex() const;
    void SetLowShelfSlope(int slope);
    void SetHighShelfSlope(int slope);

    // One octave step of the reference frequency towards the frequency; mark is
    // the changed flag to leave when both are already equal.
    void SyncRefFreq(int mark);

    // ---- Getters --------------------------------------------------------------
    int GetType() const { return m_type; }
    int GetFreq() const { return m_freq; }
    int GetFrequency() const { return m_freq; }
    int GetRefFreq() const { return m_refFreq; }
    double GetGain() const { return m_gain; }
    int GetGainIndex() const;
    double GetBandwidth() const { return m_bandwidth; }
    int GetBandwidthIndex() const;
    int GetFamily() const { return m_family; }
    int GetSlope() const { return m_slope; }
    int GetSlopeSet() const { return m_slopeSet; }
    int GetBandIndex() const { return m_bandIndex; }
    int GetHandleKind() const { return m_handleKind; }
    int GetDragMode() const { return m_dragMode; }
    int IsFlat() const { return m_bypass ? m_bypass.load() : m_off.load(); }
    int IsOff() const { return m_off; }
    int IsBypassed() const { return m_bypass; }
    int IsChanged() const { return m_changed.get(); }
    int GetGeqMode() const { return m_graphicMode; }
    LinkedSlider* GetLinkedSlider() const { return m_linkedSlider; }

    // ---- Texts ----------------------------------------------------------------
    std::string GetFreqText() const;
    std::string GetGainText() const;
    std::string GetBandwidthText() const;
    std::string GetQText() const;
    std::string GetFamilyText() const;
    std::string GetShelfSlopeText() const;
    std::string GetSlopeText() const;
    std::string GetTypeText() const;
    std::string GetLabelText();
    const std::string& GetLabel() const { return m_label; }

    // ---- Copy and files -------------------------------------------------------
    void CopyFrom(const CFilter& other);
    // 48 bytes: type, frequency, reference, gain, bypass, off, bandwidth, family,
    // slope, band index. Loading reads every field before it changes any.
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

    // ---- Response and geometry ------------------------------------------------
    void ComputeResponse();
    void ComputePeaking();
    void ComputeShelf();
    void ComputeHighPass();
    void ComputeLowPass();
    void LayoutCrossoverHandle();
    void LayoutBandHandle();
    void LayoutBandwidthHandles();

    const std::array<double, kCurvePoints>& GetResponse() const { return m_response; }
    // The owning equaliser's running sum: every new response adds its change to it,
    // so a band edit never has to read every other filter's curve again.
    void AttachSum(std::array<double, kCurvePoints>* sum);
    const std::array<curve::Point, kCurvePolygonPoints>& GetCurvePoints() const { return m_curve; }
    const curve::Rect& GetHandleRect() const { return m_handle; }
    const curve::Rect& GetLeftBandwidthRect() const { return m_leftBw; }
    const curve::Rect& GetRightBandwidthRect() const { return m_rightBw; }
    const curve::Rect& GetLabelRect() const { return m_labelRect; }
    int GetPlotWidth() const { return m_plotWidth; }
    int GetPlotHeight() const { return m_plotHeight; }

    // ---- Drags (the curve display sets the flags) -----------------------------
    void BeginDrag(curve::Point point);
    void BeginBandwidthDrag(int x);
    int DragBand(curve::Point point);
    int DragBandwidth(int x);
    // The curve display's names for the same two steps (points in display pixels).
    void MoveBandwidthHandle(curve::Point point) { BeginBandwidthDrag(point.x); }
    int DragBandwidth(curve::Point point) { return DragBandwidth(point.x); }
    int DragCutoff(curve::Point point, int partnerFreq);

    // Hover and drag flags of the curve display: over the handle, over the left or
    // right bandwidth handle; dragging the handle or a bandwidth handle.
    int selected = 0;
    int overLeftBandwidth = 0;
    int overRightBandwidth = 0;
    int dragging = 0;
    int draggingLeftBandwidth = 0;
    int draggingRightBandwidth = 0;

    // The stored fields of one filter, as a data-set file carries them.
    struct Fields {
        int type = 0, freq = 0, refFreq = 0;
        double gain = 0;
        int bypass = 0, off = 0;
        double bandwidth = 0;
        int family = 0, slope = 0, bandIndex = 0;
    };
    static Fields ReadFields(plat::ArchiveReader& ar);
    // Takes the fields (out-of-range values limited), then layout and response.
    void ApplyFields(const Fields& f);

private:
    void layoutByKind();
    void markSynced();
    void setFlat();
    void commitResponse(const std::array<double, kCurvePoints>& next);
    void updateCurveY();
    std::string gainPart() const;

    std::array<double, kCurvePoints> m_response {};
    std::array<double, kCurvePoints>* m_sumSink = nullptr;
    curve::Point m_grabOffset;
    int m_leftGrabOffset = 0;
    int m_rightGrabOffset = 0;
    curve::Rect m_handle;
    curve::Rect m_leftBw;
    curve::Rect m_rightBw;
    LinkedSlider* m_linkedSlider = nullptr;
    SharedValue<int> m_type { kTypePeq };
    SharedValue<int> m_freq { kDefaultFreqHz };
    SharedValue<int> m_refFreq { kMinFreqHz };
    int m_dragMode = 0;
    SharedValue<double> m_gain { 0.0 };
    SharedValue<int> m_off { 1 };
    SharedValue<int> m_bypass { 0 };
    int m_savedBypass = 0;
    SharedValue<double> m_bandwidth { kDefaultBandwidthOct };
    SharedValue<int> m_family { kFamilyLinkwitzRiley };
    SharedValue<int> m_slope { 2 };
    int m_bandIndex = 0;
    int m_plotWidth = 0;
    int m_plotHeight = 0;
    int m_handleKind = kHandleBand;
    // Stored after the values it covers (release), so the polling that sees it set
    // also sees them.
    ChangeFlag m_changed;
    int m_slopeSet = kSlopeSetFull;
    int m_graphicMode = 0;
    std::array<curve::Point, kCurvePolygonPoints> m_curve {};
    curve::Rect m_labelRect;
    std::string m_label;
};
