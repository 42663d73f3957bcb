#pragma once
// The microphone input channel: a 9-band equaliser with high-pass and low-pass,
// level, on/off, polarity, gain, delay, a basic mode byte, a noise threshold, the
// three values of item 12 and an 8-character name. No page edits it and the polling
// never looks at it (the I/O worker never touches it): its values come from the
// image or a data-set file and are written back into the image before saves.

#include "model/ChangeFlag.h"
#include "model/CurveGeometry.h"
#include "model/DataDefine.h"
#include "model/KTVEQ.h"
#include "model/ParamImage.h"
#include "model/PendingWrite.h"

#include <array>
#include <cstdint>
#include <string>

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

class CMIC_InData {
public:
    static constexpr int kBlockSize = kMicBlockSize;
    static constexpr int kBands = kMicBands;
    static constexpr int kFilterCount = kBands + 2;
    static constexpr int kCrossoverItem = kMicItemCrossover;
    static constexpr int kNameSize = kChannelNameSize;

    CMIC_InData();
    CMIC_InData(const CMIC_InData&) = delete;
    CMIC_InData& operator=(const CMIC_InData&) = delete;

    // 9 bands, high-pass 20 Hz and low-pass 20000 Hz with crossover item 10.
    void InitEq(int lastBand, int crossoverItem);

    // ---- Marking setters ----------------------------------------------------------
    // Keeps as much of the name as fits the 8 bytes of the field.
    void SetName(const std::string& name);
    void SetLevel(int v);
    void SetEnable(int on);
    void SetBasicByte(int v);
    void SetPolarity(int v);
    void SetDelay(int v);
    void SetMute(int v);
    // mute := (gain == 0)
    void SetGain(int gain);
    void SetThreshold(int v);
    void SetItem12Level(int v);
    void SetItem12Byte1(int v);
    void SetItem12Byte2(int v);

    // ---- Plain setters ------------------------------------------------------------
    void SetNameItem(int item) { m_nameItem = item; }
    void SetBasicItem(int item) { m_basicItem = item; }
    void SetThresholdItem(int item) { m_thresholdItem = item; }
    void SetItem12Item(int item) { m_item12Item = item; }
    void SetChannel(int ch) { m_channel = ch; }
    void SetPenColor(std::uint32_t c) { m_penColor = c; }
    void SetCurveColor(std::uint32_t c) { m_curveColor = c; }
    void SetBasicChanged(int v) { m_basicChanged.set(v); }
    void SetNameChanged(int v) { m_nameChanged.set(v); }
    void SetThresholdChanged(int v) { m_thresholdChanged.set(v); }
    void SetItem12Changed(int v) { m_item12Changed.set(v); }

    // ---- Getters --------------------------------------------------------------------
    // The name cut to 8 characters.
    std::string GetName() const;
    int GetNameItem() const { return m_nameItem; }
    int GetLevel() const { return m_level; }
    int GetEnable() const { return m_on; }
    int GetBasicByte() const { return m_basicByte; }
    int GetPolarity() const { return m_polarity; }
    int GetDelay() const { return m_delay; }
    int GetGain() const { return m_gain; }
    int GetMute() const { return m_mute; }
    int GetEffectiveGain() const { return m_mute ? 0 : m_gain; }
    int GetBasicItem() const { return m_basicItem; }
    int GetThreshold() const { return m_threshold; }
    int GetThresholdItem() const { return m_thresholdItem; }
    int GetItem12Level() const { return m_item12Level; }
    int GetItem12Byte1() const { return m_item12Byte1; }
    int GetItem12Byte2() const { return m_item12Byte2; }
    int GetItem12Item() const { return m_item12Item; }
    int GetChannel() const { return m_channel; }
    std::uint32_t GetPenColor() const { return m_penColor; }
    std::uint32_t GetCurveColor() const { return m_curveColor; }
    int IsBasicChanged() const { return m_basicChanged.get(); }
    int IsNameChanged() const { return m_nameChanged.get(); }
    int IsThresholdChanged() const { return m_thresholdChanged.get(); }
    int IsItem12Changed() const { return m_item12Changed.get(); }
    int GetAllBandsFlat() const { return m_allFlat; }

    CKTVEQ& GetEq() { return m_eq; }
    const CKTVEQ& GetEq() const { return m_eq; }
    int GetFilterCount() const { return m_eq.GetSize(); }
    CFilter* GetBand(int i);
    CFilter* GetHighPass();
    CFilter* GetLowPass();

    // ---- Group operations -------------------------------------------------------------
    void SetAllChanged(int value);
    void BypassAllBands(int on);
    int AreAllBandsFlat();
    int IsCrossoverChanged();
    void CopyFrom(const CMIC_InData& other);
    void SetCurveRect(const curve::Rect& rect);
    void UpdateCurve();
    const std::array<curve::Point, kCurvePoints>& GetCurvePoints() const { return m_points; }
    const std::array<curve::PointF, kCurvePoints>& GetCurvePointsF() const { return m_pointsF; }
    int GetZeroLine() const { return m_zeroLine; }

    // ---- Image writers (the microphone block of the live image) ----------------------
    PendingWrite WriteBandItem(int band, int item);
    PendingWrite WriteBasicItem();
    PendingWrite WriteCrossoverItem();
    PendingWrite WriteThresholdItem();
    PendingWrite WriteItem12();
    // The name field holds all 8 bytes of the name (no terminator when it is full),
    // the way the loader reads it, so a name that came from the device goes back
    // unchanged.
    PendingWrite WriteNameItem();
    void FillImage();
    // The whole block written into the live image, then the write of it as preset
    // `preset` (the frame builder sends it; nothing is queued here).
    PendingWrite WriteBlock(int preset);

    // ---- Loader -----------------------------------------------------------------------
    // block: the 112 bytes of the microphone block.
    void LoadFromImage(const std::uint8_t* block);

    // ---- Files ------------------------------------------------------------------------
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

    // ---- Report texts -------------------------------------------------------------------
    std::string GetLevelText() const;
    std::string GetGainText() const;
    std::string GetPolarityText() const;
    std::string GetEnableText() const;
    std::string GetDelayText() const;
    std::string GetItem12Text() const;
    std::string GetThresholdText() const;

private:
    std::uint8_t* liveBlock() const;
    PendingWrite frame(int item) const;
    bool slotInBlock(int item) const;
    void markBasic();

    std::array<curve::Point, kCurvePoints> m_points {};
    std::array<curve::PointF, kCurvePoints> m_pointsF {};
    int m_zeroLine = 0;
    int m_plotHeight = 0;
    int m_plotWidth = 0;
    CKTVEQ m_eq;
    std::string m_name; // UTF-8 whose GBK form fits the 8-byte field
    int m_nameItem = 13;
    int m_level = 0;
    int m_on = 1;
    int m_basicByte = 1;
    int m_polarity = 0;
    int m_delay = 0;
    int m_gain = 400;
    int m_mute = 0;
    int m_basicItem = 9;
    int m_threshold = 40;
    int m_thresholdItem = 11;
    int m_item12Level = 500;
    int m_item12Byte1 = 0;
    int m_item12Byte2 = 0;
    int m_item12Item = 12;
    int m_channel = 0;
    std::uint32_t m_penColor = 0;
    std::uint32_t m_curveColor = 0xFF000000u;
    ChangeFlag m_basicChanged;
    ChangeFlag m_nameChanged;
    ChangeFlag m_thresholdChanged;
    ChangeFlag m_item12Changed;
    int m_allFlat = 0;
};
