#pragma once
// One of the twelve output channels: name, on/off, polarity, level, delay, EQ mode,
// speaker position, a 33-filter equaliser (31 bands, high-pass, low-pass), the
// limiter threshold and phase values, the sixteen input mix levels and the curve
// points of the equaliser display.
//
// Setters run on the UI thread and mark the item they touched with ChangeMarkValue();
// the I/O worker's change polling takes the marks and runs the item writers, which
// copy values into this output's block of the live image. The values the writers
// read are single-word atomics and the marks are ChangeFlags (value first, then the
// mark), so the setters need no lock and a value changed while the worker copies is
// either in that copy or marked again for the next poll.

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

class CKTV_OutData {
public:
    static constexpr int kBlockSize = kOutputBlockSize;
    static constexpr int kBands = kOutputBands;
    static constexpr int kFilterCount = kBands + 2;
    static constexpr int kMixInputs = 8; // per mix item
    static constexpr int kNameFieldSize = kOutNameSize;
    // Items of the output block.
    static constexpr int kItemBasic = kOutItemBasic;
    static constexpr int kItemCrossover = kOutItemCrossover;
    static constexpr int kItemMixLow = kOutItemMix1To8;
    static constexpr int kItemMixHigh = kOutItemMix9To16;
    static constexpr int kItemLimiter = kOutItemLimiter;
    static constexpr int kItemName = kOutItemName;
    static constexpr int kGainMax = 600;
    static constexpr int kSpeakerTypeMax = 24;
    static constexpr int kOutputCount = kOutputs;

    CKTV_OutData();
    CKTV_OutData(const CKTV_OutData&) = delete;
    CKTV_OutData& operator=(const CKTV_OutData&) = delete;

    // Builds the 33 filters (run once by the container).
    void InitEq(int lastBand, int crossoverItem, int highPassDragMode, int highPassHz, int lowPassHz);

    // ---- Setters (mark with ChangeMarkValue()) ------------------------------------------
    void SetName(const std::string& name);
    // Gain and EQ mode repeat themselves on every output of the link group.
    void SetGain(int gain);
    void SetDelay(int delay);
    void SetEnable(int on);
    void SetPolarity(int polarity);
    void SetEqMode(int mode);
    void SetSpeakerTypeOnly(int type);
    void SetSpeakerType(int type);
    void SetSpeakerTypeAndCrossover(int type, const CrossoverRecord& crossover);
    void SetLimiterThreshold(int v);
    void SetLimiterAttack(int v); // the phase angle
    void SetLimiterRelease(int v); // the phase frequency
    // input 1..16
    void SetMixLevel(int input, int level);
    void SetMixLevel1(int v) { SetMixLevel(1, v); }
    void SetMixLevel2(int v) { SetMixLevel(2, v); }
    void SetMixLevel3(int v) { SetMixLevel(3, v); }
    void SetMixLevel4(int v) { SetMixLevel(4, v); }
    void SetMixLevel5(int v) { SetMixLevel(5, v); }
    void SetMixLevel6(int v) { SetMixLevel(6, v); }
    void SetMixLevel7(int v) { SetMixLevel(7, v); }
    void SetMixLevel8(int v) { SetMixLevel(8, v); }
    void SetMixLevel9(int v) { SetMixLevel(9, v); }
    void SetMixLevel10(int v) { SetMixLevel(10, v); }
    void SetMixLevel11(int v) { SetMixLevel(11, v); }
    void SetMixLevel12(int v) { SetMixLevel(12, v); }
    void SetMixLevel13(int v) { SetMixLevel(13, v); }
    void SetMixLevel14(int v) { SetMixLevel(14, v); }
    void SetMixLevel15(int v) { SetMixLevel(15, v); }
    void SetMixLevel16(int v) { SetMixLevel(16, v); }
    // The output keeps no compressor state.
    void SetCompressorThreshold(int) { }
    void SetCompressorAttack(int) { }
    void SetCompressorRelease(int) { }
    void SetCompressorRatio(int) { }
    void SetChannelIndex(int index);
    void SetPenColor(std::uint32_t c) { m_penColor = c; }
    void SetCurveColor(std::uint32_t c) { m_curveColor = c; }
    void SetNameChanged(int v) { m_nameChanged.set(v); }
    void SetSourceChanged(int v) { m_sourceChanged.set(v); }
    void SetBasicChanged(int v) { m_basicChanged.set(v); }
    void SetLimiterChanged(int v) { m_limiterChanged.set(v); }
    void SetMixHighChanged(int v) { m_mixHighChanged.set(v); }
    void SetMixLowChanged(int v) { m_mixLowChanged.set(v); }
    void SetAllChanged(int value);
    void BypassAllBands(int on);
    void CopyEqFrom(const CKTV_OutData& other);
    // Link-group rule: gain, gain zero and EQ mode of `source`; marks basic.
    void ApplyLinkedBasic(const CKTV_OutData& source);
    // Default crossover of a speaker type, set as user changes.
    void ApplyDefaultCrossover(int type);

    // ---- Legacy source group (no item carries it) ------------------------------------
    void SetSourceLeftLevel(int v);
    void SetSourceRightLevel(int v);
    void SetSource3Level(int v);
    void SetSourceLevelA(int v);
    void SetSourceLevelB(int v);
    void SetSourceLeftOff(int v);
    void SetSourceRightOff(int v);
    void SetSource3Off(int v);
    void SetSourceLevelAOff(int v);
    void SetSourceLevelBOff(int v);
    void SetMixRatio(int v);
    void SetSwitchBits(int v);
    void SetSourceSpare(int v) { m_sourceSpare = v; }
    void ApplyLinkedSource(const CKTV_OutData& source);

    // ---- Getters ---------------------------------------------------------------------
    std::string GetName() const { return m_name; }
    int GetGain() const { return m_gainZero ? 0 : m_gain.load(); }
    int IsGainZero() const { return m_gainZero; }
    int GetDelay() const { return m_delay; }
    int GetEnable() const { return m_on; }
    int GetPolarity() const { return m_polarity; }
    int GetEqMode() const { return m_eqMode; }
    int GetSpeakerType() const { return m_speakerType; }
    int GetChannelIndex() const { return m_channelIndex; }
    int GetLimiterThreshold() const { return m_limiterThreshold; }
    int GetLimiterAttack() const { return m_phaseAngle; }
    int GetLimiterRelease() const { return m_phaseFreq; }
    LimiterRecord GetLimiter() const;
    CrossoverRecord GetCrossover() const;
    int GetMixLevel(int input) const; // input 1..16; 0 outside
    int GetMixLevel1() const { return GetMixLevel(1); }
    int GetMixLevel2() const { return GetMixLevel(2); }
    int GetMixLevel3() const { return GetMixLevel(3); }
    int GetMixLevel4() const { return GetMixLevel(4); }
    int GetMixLevel5() const { return GetMixLevel(5); }
    int GetMixLevel6() const { return GetMixLevel(6); }
    int GetMixLevel7() const { return GetMixLevel(7); }
    int GetMixLevel8() const { return GetMixLevel(8); }
    int GetMixLevel9() const { return GetMixLevel(9); }
    int GetMixLevel10() const { return GetMixLevel(10); }
    int GetMixLevel11() const { return GetMixLevel(11); }
    int GetMixLevel12() const { return GetMixLevel(12); }
    int GetMixLevel13() const { return GetMixLevel(13); }
    int GetMixLevel14() const { return GetMixLevel(14); }
    int GetMixLevel15() const { return GetMixLevel(15); }
    int GetMixLevel16() const { return GetMixLevel(16); }
    std::array<std::uint8_t, kMixInputs> GetMixLow() const;
    std::array<std::uint8_t, kMixInputs> GetMixHigh() const;
    int GetSourceLeftLevel() const { return m_sourceLeft; }
    int GetSourceRightLevel() const { return m_sourceRight; }
    int GetSource3Level() const { return m_source3; }
    int GetSourceLevelA() const { return m_levelA; }
    int GetSourceLevelB() const { return m_levelB; }
    int GetSourceSpare() const { return m_sourceSpare; }
    int GetMixRatio() const { return m_mixRatio; }
    int GetSwitchBits() const { return m_switchBits; }
    int GetSourceLeftOff() const { return m_sourceLeftOff; }
    int GetSourceRightOff() const { return m_sourceRightOff; }
    int GetSource3Off() const { return m_source3Off; }
    int GetSourceLevelAOff() const { return m_levelAOff; }
    int GetSourceLevelBOff() const { return m_levelBOff; }
    int IsNameChanged() const { return m_nameChanged.get(); }
    int IsSourceChanged() const { return m_sourceChanged.get(); }
    int IsBasicChanged() const { return m_basicChanged.get(); }
    int IsLimiterChanged() const { return m_limiterChanged.get(); }
    int IsMixHighChanged() const { return m_mixHighChanged.get(); }
    int IsMixLowChanged() const { return m_mixLowChanged.get(); }
    std::uint32_t GetPenColor() const { return m_penColor; }
    std::uint32_t GetCurveColor() const { return m_curveColor; }
    CKTVEQ& GetEq() { return m_eq; }
    const CKTVEQ& GetEq() const { return m_eq; }
    int GetFilterCount() const { return m_eq.GetSize(); }
    CFilter* GetBand(int i) { return m_eq.GetAt(i); }
    CFilter* GetHighPass() { return m_eq.GetHighPass(); }
    CFilter* GetLowPass() { return m_eq.GetLowPass(); }
    int GetHighPassIndex() const { return m_eq.GetSize() - 2; }
    int GetLowPassIndex() const { return m_eq.GetSize() - 1; }
    int GetCompressorThreshold() const { return 0; }
    int GetCompressorAttack() const { return 0; }
    int GetCompressorRelease() const { return 0; }
    int GetAllFlat() const { return m_allFlat; }

    // ---- Tests with a side effect ----------------------------------------------------
    // Steps each marked crossover filter one octave; answers whether one was marked.
    int IsCrossoverChanged();
    int AreAllBandsFlat();

    // ---- Polling (I/O worker, under g_sendLock) ---------------------------------------
    bool TakeNameChanged() { return m_nameChanged.take(); }
    bool TakeBasicChanged() { return m_basicChanged.take(); }
    bool TakeLimiterChanged() { return m_limiterChanged.take(); }
    bool TakeMixHighChanged() { return m_mixHighChanged.take(); }
    bool TakeMixLowChanged() { return m_mixLowChanged.take(); }

    // ---- Item writers (this output's block of the live image) ---------------------------
    // None when the name does not fit (refused with the notice; the field keeps its
    // bytes) and always for output 0, whose item 36 is the preset's lock record.
    PendingWrite WriteNameItem();
    PendingWrite WriteBasicItem();
    PendingWrite WriteCrossoverItem();
    PendingWrite SyncCrossoverItem();
    PendingWrite WriteMixLowItem();
    PendingWrite WriteMixHighItem();
    PendingWrite WriteLimiterItem();
    PendingWrite WriteBandItem(int band, int item);
    // Items 0..30, 31, 32, 34, 35, 33; not the name nor the link-group byte. Output 0
    // also sets the lock marker from g_presetLocked.
    void FillImage();

    // ---- Loaders (mark nothing) ----------------------------------------------------------
    // block: the 296 bytes of an output block.
    void LoadFromImage(const std::uint8_t* block);
    void LoadBasicItem(const std::uint8_t* item);
    void LoadCrossoverItem(const CrossoverRecord& crossover);
    void LoadLimiterItem(const LimiterRecord& limiter);

    // ---- Curve ------------------------------------------------------------------------------
    void SetCurveRect(const curve::Rect& rect);
    void UpdateCurve();
    const std::array<curve::Point, kCurvePoints>& GetCurvePoints() const { return m_points; }
    const std::array<curve::PointF, kCurvePoints>& GetCurvePointsF() const { return m_pointsF; }
    int GetGainLineY() const { return m_gainLineY; }
    int GetPlotWidth() const { return m_plotWidth; }
    int GetPlotHeight() const { return m_plotHeight; }

    // ---- Files ---------------------------------------------------------------------------------
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

    // ---- Report texts ---------------------------------------------------------------------------
    std::string GetGainText() const;
    std::string GetPolarityText() const;
    std::string GetEnableText() const;
    // The delay in milliseconds of its 1/48-ms steps.
    std::string GetDelayText() const;
    std::string GetLimiterThresholdText() const;
    std::string GetLimiterAttackText() const;
    std::string GetLimiterReleaseText() const;
    std::string GetSourceLeftText() const;
    std::string GetSourceRightText() const;
    std::string GetSource3Text() const;
    std::string GetBlankText1() const { return {}; }
    std::string GetBlankText2() const { return {}; }

private:
    std::uint8_t* liveBlock() const;
    bool hasBlock() const;
    PendingWrite frame(int item) const;
    void mark(ChangeFlag& flag);
    void applyEqModeToBands(int mode);
    template <typename Fn> void forEachLinked(Fn fn);

    std::array<curve::Point, kCurvePoints> m_points {};
    std::array<curve::PointF, kCurvePoints> m_pointsF {};
    int m_gainLineY = 0;
    int m_plotHeight = 0;
    int m_plotWidth = 0;
    std::string m_name;
    CKTVEQ m_eq;
    SharedValue<int> m_polarity { 0 };
    SharedValue<int> m_on { 1 };
    SharedValue<int> m_gain { kGainMax };
    SharedValue<int> m_gainZero { 0 };
    SharedValue<int> m_delay { 0 };
    SharedValue<int> m_eqMode { 0 };
    SharedValue<int> m_speakerType { 0 };
    SharedValue<int> m_limiterThreshold { 420 };
    SharedValue<int> m_phaseAngle { 20 };
    SharedValue<int> m_phaseFreq { 20 };
    int m_sourceLeft = 50;
    int m_sourceRight = 50;
    int m_levelA = 50;
    int m_levelB = 40;
    int m_sourceSpare = 0;
    int m_source3 = 80;
    int m_mixRatio = 50;
    int m_switchBits = 0x10;
    std::array<SharedValue<int>, kMixInputs> m_mixLow;
    std::array<SharedValue<int>, kMixInputs> m_mixHigh;
    int m_sourceLeftOff = 1;
    int m_sourceRightOff = 1;
    int m_levelAOff = 0;
    int m_levelBOff = 0;
    int m_source3Off = 0;
    ChangeFlag m_nameChanged;
    ChangeFlag m_sourceChanged;
    ChangeFlag m_basicChanged;
    ChangeFlag m_limiterChanged;
    ChangeFlag m_mixHighChanged;
    ChangeFlag m_mixLowChanged;
    int m_channelIndex = 0;
    std::uint32_t m_penColor = 0;
    std::uint32_t m_curveColor = 0xFF000000u; // opaque black
    int m_allFlat = 0;
};
