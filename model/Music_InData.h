#pragma once
// One of the four music input channels: a 31-band equaliser with high-pass and
// low-pass, on/off, polarity, gain, delay, EQ mode, a noise threshold, the three
// values of item 34 and a name. The change polling sends its basic item, its
// threshold item and changed bands; its other items travel with whole blocks.
//
// The I/O worker reads the values the item writers copy, so those are single-word
// atomics (SharedValue) and the marks are ChangeFlags: the setters need no lock.

#include "model/ChangeFlag.h"
#include "model/CurveGeometry.h"
#include "model/DataDefine.h"
#include "model/KTVEQ.h"
#include "model/ParamImage.h"
#include "model/PendingWrite.h"
#include "model/SharedValue.h"

#include <array>
#include <cstdint>
#include <string>

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

class CMusic_InData {
public:
    static constexpr int kBlockSize = kMusicBlockSize;
    static constexpr int kBands = kMusicBands;
    static constexpr int kFilterCount = kBands + 2;
    static constexpr int kCrossoverItem = kMusicItemCrossover;
    static constexpr int kNameFieldSize = kChannelNameSize;
    static constexpr int kDefaultGain = 600;

    CMusic_InData();
    CMusic_InData(const CMusic_InData&) = delete;
    CMusic_InData& operator=(const CMusic_InData&) = delete;

    // 31 bands, high-pass 20 Hz and low-pass 20000 Hz with crossover item 32.
    void InitEq(int lastBand, int crossoverItem);

    // ---- Marking setters ----------------------------------------------------------
    void SetName(const std::string& name);
    void SetGain(int gain);
    void SetEnable(int on);
    void SetPolarity(int polarity);
    void SetDelay(int delay);
    void SetEqMode(int mode);
    void SetThreshold(int threshold);
    void SetItem34Level(int level);
    void SetItem34Byte1(int v);
    void SetItem34Byte2(int v);

    // ---- Plain setters --------------------------------------------------------------
    void SetMute(int mute) { m_mute = mute; }
    void SetNameItem(int item) { m_nameItem = item; }
    void SetBasicItem(int item) { m_basicItem = item; }
    void SetThresholdItem(int item) { m_thresholdItem = item; }
    void SetItem34Item(int item) { m_item34Item = item; }
    void SetChannel(int ch) { m_channel = ch; }
    void SetPenColor(std::uint32_t c) { m_penColor = c; }
    void SetCurveColor(std::uint32_t c) { m_curveColor = c; }
    void SetBasicChanged(int v) { m_basicChanged.set(v); }
    void SetNameChanged(int v) { m_nameChanged.set(v); }
    void SetThresholdChanged(int v) { m_thresholdChanged.set(v); }
    void SetItem34Changed(int v) { m_item34Changed.set(v); }

    // ---- Getters ----------------------------------------------------------------------
    std::string GetName() const { return m_name; }
    int GetNameItem() const { return m_nameItem; }
    int GetEnable() const { return m_on; }
    int GetPolarity() const { return m_polarity; }
    int GetGain() const { return m_gain; }
    int GetEffectiveGain() const { return m_mute ? 0 : m_gain.load(); }
    int GetEqMode() const { return m_eqMode; }
    int GetMute() const { return m_mute; }
    int GetDelay() const { return m_delay; }
    int GetBasicItem() const { return m_basicItem; }
    int GetThreshold() const { return m_threshold; }
    int GetThresholdItem() const { return m_thresholdItem; }
    int GetItem34Level() const { return m_item34Level; }
    int GetItem34Byte1() const { return m_item34Byte1; }
    int GetItem34Byte2() const { return m_item34Byte2; }
    int GetItem34Item() const { return m_item34Item; }
    int IsBasicChanged() const { return m_basicChanged.get(); }
    int IsNameChanged() const { return m_nameChanged.get(); }
    int IsThresholdChanged() const { return m_thresholdChanged.get(); }
    int IsItem34Changed() const { return m_item34Changed.get(); }
    int GetChannel() const { return m_channel; }
    std::uint32_t GetPenColor() const { return m_penColor; }
    std::uint32_t GetCurveColor() const { return m_curveColor; }
    int GetAllBandsFlat() const { return m_allFlat; }

    CKTVEQ& GetEq() { return m_eq; }
    const CKTVEQ& GetEq() const { return m_eq; }
    int GetFilterCount() const { return m_eq.GetSize(); }
    CFilter* GetBand(int i);
    CFilter* GetHighPass();
    CFilter* GetLowPass();

    // ---- Group operations -------------------------------------------------------------
    void SetAllChanged(int value);
    int BypassAllBands(int on);
    int AreAllBandsFlat();
    int IsCrossoverChanged();
    void CopyFrom(const CMusic_InData& other);
    void SetCurveRect(const curve::Rect& rect);
    void UpdateCurve();
    const std::array<curve::Point, kCurvePoints>& GetCurvePoints() const { return m_points; }
    const std::array<curve::PointF, kCurvePoints>& GetCurvePointsF() const { return m_pointsF; }
    int GetZeroLine() const { return m_zeroLine; }

    // ---- Polling ------------------------------------------------------------------------
    // Takes the basic mark: true when it was set (the caller then writes item 31).
    bool TakeBasicChanged() { return m_basicChanged.take(); }
    bool TakeThresholdChanged() { return m_thresholdChanged.take(); }

    // ---- Image writers (this channel's block of the live image) --------------------------
    PendingWrite WriteBandItem(int band, int item);
    PendingWrite WriteBasicItem();
    PendingWrite WriteCrossoverItem();
    PendingWrite WriteThresholdItem();
    PendingWrite WriteItem34();
    // None when the name does not fit its field (the field keeps its bytes).
    PendingWrite WriteNameItem();
    void FillImage();
    // The whole block written into the live image, then the write of it as preset
    // `preset` (the frame builder sends it; nothing is queued here).
    PendingWrite WriteBlock(int preset);

    // ---- Loader ---------------------------------------------------------------------------
    // block: the 288 bytes of a music input block. The name is not read.
    void LoadFromImage(const std::uint8_t* block);

    // ---- Files ----------------------------------------------------------------------------
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

    // ---- Report texts ---------------------------------------------------------------------
    std::string GetGainText() const;
    std::string GetPolarityText() const;
    std::string GetEnableText() const;
    std::string GetDelayText() const;
    std::string GetItem34Text() const;
    std::string GetThresholdText() const;

private:
    std::uint8_t* liveBlock() const;
    PendingWrite frame(int item) const;
    void markBasic();
    bool slotInBlock(int item) const;

    std::array<curve::Point, kCurvePoints> m_points {};
    std::array<curve::PointF, kCurvePoints> m_pointsF {};
    int m_zeroLine = 0;
    int m_plotHeight = 0;
    int m_plotWidth = 0;
    CKTVEQ m_eq;
    std::string m_name;
    int m_nameItem = 35;
    SharedValue<int> m_on { 1 };
    SharedValue<int> m_polarity { 0 };
    SharedValue<int> m_gain { kDefaultGain };
    SharedValue<int> m_eqMode { 1 };
    SharedValue<int> m_mute { 0 };
    SharedValue<int> m_delay { 0 };
    int m_basicItem = 31;
    SharedValue<int> m_threshold { 40 };
    int m_thresholdItem = 33;
    SharedValue<int> m_item34Level { 500 };
    SharedValue<int> m_item34Byte1 { 0 };
    SharedValue<int> m_item34Byte2 { 0 };
    int m_item34Item = 34;
    ChangeFlag m_basicChanged;
    ChangeFlag m_nameChanged;
    ChangeFlag m_thresholdChanged;
    ChangeFlag m_item34Changed;
    int m_channel = 0;
    std::uint32_t m_penColor = 0;
    std::uint32_t m_curveColor = 0xFF000000u;
    int m_allFlat = 0;
};
