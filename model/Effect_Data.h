#pragma once
// The effect block of a preset: eleven effect parameters in two groups, a
// three-band equaliser with high-pass and low-pass, and a name. No page edits it
// and the polling never looks at it (the I/O worker never touches it): it comes from
// preset files and images, is kept in the data-set file and written back into the
// image before saves.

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

class CEffect_Data {
public:
    static constexpr int kBlockSize = kEffectBlockSize;
    // Where the values sit in the block. The writers store the crossover, the two
    // groups and the name at items 15..18, where the loader reads them back.
    static constexpr int kCrossoverSlot = kEffectItemCrossover;
    static constexpr int kGroup1Slot = kEffectItemValues1;
    static constexpr int kGroup2Slot = kEffectItemValues2;
    static constexpr int kNameSlot = kEffectItemName;
    static constexpr int kNameFieldSize = kChannelNameSize;
    static constexpr int kBands = kEffectBandRecords;
    static constexpr int kFilterCount = kBands + 2;
    static constexpr int kCrossoverItem = 8;

    CEffect_Data();
    CEffect_Data(const CEffect_Data&) = delete;
    CEffect_Data& operator=(const CEffect_Data&) = delete;

    // ---- Marking setters (nothing in the system calls them) -------------------
    void SetName(const std::string& name);
    void SetBalance(int v);
    void SetDelay1(int v);
    void SetLevel1(int v);
    void SetLevel2(int v);
    void SetValue1(int v);
    void SetTime(int v);
    void SetLevel3(int v);
    void SetValue2(int v);
    void SetLevel4(int v);
    void SetLevel5(int v);
    void SetDelay2(int v);

    // ---- Plain setters --------------------------------------------------------
    void SetNameItem(int item) { m_nameItem = item; }
    void SetGroup1Item(int item) { m_group1Item = item; }
    void SetGroup2Item(int item) { m_group2Item = item; }
    void SetNameChanged(int v) { m_nameChanged.set(v); }
    void SetGroup1Changed(int v) { m_group1Changed.set(v); }
    void SetGroup2Changed(int v) { m_group2Changed.set(v); }
    void SetChannel(int ch) { m_channel = ch & 0xFF; }
    void SetPenColor(std::uint32_t c) { m_penColor = c; }
    void SetCurveColor(std::uint32_t c) { m_curveColor = c; }

    // ---- Getters --------------------------------------------------------------
    std::string GetName() const { return m_name; }
    int GetNameItem() const { return m_nameItem; }
    int GetGroup1Item() const { return m_group1Item; }
    int GetGroup2Item() const { return m_group2Item; }
    int GetBalance() const { return m_balance; }
    int GetDelay1() const { return m_delay1; }
    int GetLevel1() const { return m_level1; }
    int GetLevel2() const { return m_level2; }
    int GetValue1() const { return m_value1; }
    int GetTime() const { return m_time; }
    int GetLevel3() const { return m_level3; }
    int GetValue2() const { return m_value2; }
    int GetLevel4() const { return m_level4; }
    int GetLevel5() const { return m_level5; }
    int GetDelay2() const { return m_delay2; }
    int GetChannel() const { return m_channel; }
    std::uint32_t GetPenColor() const { return m_penColor; }
    std::uint32_t GetCurveColor() const { return m_curveColor; }
    int IsNameChanged() const { return m_nameChanged.get(); }
    int IsGroup1Changed() const { return m_group1Changed.get(); }
    int IsGroup2Changed() const { return m_group2Changed.get(); }
    int GetAllBandsFlat() const { return m_allFlat; }

    CKTVEQ& GetEq() { return m_eq; }
    const CKTVEQ& GetEq() const { return m_eq; }
    int GetFilterCount() const { return kFilterCount; }
    CFilter* GetBand(int i);
    CFilter* GetHighPass();
    CFilter* GetLowPass();

    // ---- Group operations -----------------------------------------------------
    void SetAllChanged(int value);
    void BypassAllBands(int on);
    int AreAllBandsFlat();
    int IsCrossoverChanged();
    void SetCurveRect(const curve::Rect& rect);
    void UpdateCurve();
    const std::array<curve::Point, kCurvePoints>& GetCurvePoints() const { return m_points; }
    const std::array<curve::PointF, kCurvePoints>& GetCurvePointsF() const { return m_pointsF; }

    // ---- Image writers (live image) -------------------------------------------
    // Each answers the item write that would carry what it stored; the effect block
    // is never sent item by item, so nothing queues these.
    PendingWrite WriteBandItem(int band, int item);
    PendingWrite WriteCrossoverItem();
    PendingWrite WriteGroup1Item();
    PendingWrite WriteGroup2Item();
    PendingWrite WriteNameItem();
    void FillImage();
    // The whole block written into the live image, then the write of it as preset
    // `preset` (the frame builder sends it; nothing is queued here).
    PendingWrite WriteBlock(int preset);

    // ---- Loader ---------------------------------------------------------------
    // block: the 152 bytes of an effect block. Answers 1 (the main view passes it on).
    int LoadFromImage(const std::uint8_t* block);
    void LoadCrossoverItem(const std::uint8_t* item);

    // ---- Files ----------------------------------------------------------------
    // Level5 has no place in the file format; a load leaves it as it was.
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

    // ---- Report texts ---------------------------------------------------------
    std::string GetBalanceText() const;
    std::string GetLevel1Text() const;
    std::string GetDelay1Text() const;
    std::string GetLevel2Text() const;
    std::string GetValue1Text() const;
    std::string GetTimeText() const;
    std::string GetLevel3Text() const;
    std::string GetValue2Text() const;
    std::string GetDelay2Text() const;
    std::string GetLevel4Text() const;
    std::string GetLevel5Text() const;

private:
    std::uint8_t* liveBlock() const;
    void markGroup1();
    void markGroup2();

    std::string m_name = "Effect";
    int m_nameItem = 11;
    int m_balance = 20;
    int m_delay1 = 84;
    int m_level2 = 68;
    int m_value1 = 0;
    int m_level1 = 50;
    int m_group1Item = 9;
    int m_level5 = 50;
    int m_time = 18;
    int m_level3 = 50;
    int m_value2 = 0;
    int m_level4 = 40;
    int m_delay2 = 0;
    int m_group2Item = 10;
    CKTVEQ m_eq;
    std::array<curve::Point, kCurvePoints> m_points {};
    std::array<curve::PointF, kCurvePoints> m_pointsF {};
    int m_plotHeight = 0;
    int m_plotWidth = 0;
    int m_channel = 0;
    std::uint32_t m_penColor = 0x000000FFu; // RGB(255,0,0) as a COLORREF
    std::uint32_t m_curveColor;
    int m_allFlat = 0;
    ChangeFlag m_nameChanged;
    ChangeFlag m_group1Changed;
    ChangeFlag m_group2Changed;
};
