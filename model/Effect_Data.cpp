/*
 * Keeps one set of effect values in memory and moves it between three forms: the live parameter
 * image, an archive, and short report texts. Image traffic goes through fixed slots of one block,
 * and each writer stores its values there and returns a PendingWrite that describes the transfer
 * without queuing it. Filter work, from band records to the summed response, is delegated to the
 * equaliser member, whose result is copied into the curve points. The curve must be laid out for a
 * plot rectangle before its heights are meaningful, and the archive reader must follow the
 * writer's order exactly.
 */
#include "model/Effect_Data.h"

#include "model/ChannelImage.h"
#include "model/ChannelText.h"
#include "model/Globals.h"
#include "model/ParamImage.h"
#include "platform/ByteArchive.h"

#include <mutex>

using chimage::slot;

namespace {
constexpr int kEffectLowPassHz = 20000;
constexpr int kEffectLastBand = CEffect_Data::kBands - 1;
// The balance byte is centred on 100: smaller values lean right, larger ones left, up to 195.
constexpr int kBalanceOff = 100;
constexpr int kBalanceLeftMax = 195;
} // namespace

CEffect_Data::CEffect_Data()
    : m_curveColor(ArgbValue(g_effectCurveColour))
{
    m_eq.InitEffectBands(kEffectLastBand, kCrossoverItem, kEffectLowPassHz);
}

// ---- Marking setters ------------------------------------------------------------

void CEffect_Data::markGroup1()
{
    // One flag covers the whole group because its values share one slot, so a single item write
    // carries them all.
    m_group1Changed.set(ChangeMarkValue());
}
void CEffect_Data::markGroup2()
{
    m_group2Changed.set(ChangeMarkValue());
}

void CEffect_Data::SetName(const std::string& name)
{
    m_name = name;
    m_nameChanged.set(ChangeMarkValue());
}
void CEffect_Data::SetBalance(int v)
{
    m_balance = v;
    markGroup1();
}
void CEffect_Data::SetDelay1(int v)
{
    m_delay1 = v;
    markGroup1();
}
void CEffect_Data::SetLevel1(int v)
{
    m_level1 = v;
    markGroup1();
}
void CEffect_Data::SetLevel2(int v)
{
    m_level2 = v;
    markGroup1();
}
void CEffect_Data::SetValue1(int v)
{
    m_value1 = v;
    markGroup1();
}
void CEffect_Data::SetTime(int v)
{
    m_time = v;
    markGroup2();
}
void CEffect_Data::SetLevel3(int v)
{
    m_level3 = v;
    markGroup2();
}
void CEffect_Data::SetValue2(int v)
{
    m_value2 = v;
    markGroup2();
}
void CEffect_Data::SetLevel4(int v)
{
    m_level4 = v;
    markGroup2();
}
void CEffect_Data::SetLevel5(int v)
{
    m_level5 = v;
    markGroup2();
}
void CEffect_Data::SetDelay2(int v)
{
    m_delay2 = v;
    markGroup2();
}

// ---- Filters ----------------------------------------------------------------------

CFilter* CEffect_Data::GetBand(int i)
{
    return m_eq.GetAt(i);
}
CFilter* CEffect_Data::GetHighPass()
{
    return m_eq.GetHighPass();
}
CFilter* CEffect_Data::GetLowPass()
{
    return m_eq.GetLowPass();
}

// The crossover has no flag of its own here; its state is asked of the equaliser through
// IsCrossoverChanged.
void CEffect_Data::SetAllChanged(int value)
{
    m_nameChanged.set(value);
    m_group1Changed.set(value);
    m_group2Changed.set(value);
    m_eq.SyncAllRefFreqs(value);
}

void CEffect_Data::BypassAllBands(int on)
{
    m_eq.BypassFilters(on, m_eq.GetSize());
}

// The result is also cached in m_allFlat, which GetAllBandsFlat returns and the archive stores, so
// both show the state at the last call or archive load.
int CEffect_Data::AreAllBandsFlat()
{
    m_allFlat = m_eq.AreFiltersFlat(m_eq.GetSize());
    return m_allFlat;
}

int CEffect_Data::IsCrossoverChanged()
{
    return m_eq.StepCrossovers();
}

void CEffect_Data::SetCurveRect(const curve::Rect& rect)
{
    m_plotHeight = rect.height();
    m_plotWidth = rect.width();
    // The points are laid out for the new size first, because UpdateCurve below refreshes only
    // their heights.
    chimage::layoutCurve(m_points, m_pointsF, m_plotWidth, m_plotHeight);
    m_eq.SetCurveRect(rect);
    UpdateCurve();
}

void CEffect_Data::UpdateCurve()
{
    // The sum has to be rebuilt before the copy, otherwise the points would show the response from
    // before the latest filter change.
    m_eq.SumResponse();
    chimage::copyCurveY(m_eq, m_points, m_pointsF);
}

// ---- Image writers ----------------------------------------------------------------

std::uint8_t* CEffect_Data::liveBlock() const
{
    return chimage::liveBlock(kEffectBlockOffset);
}

// The band number picks the slot that is filled, while item only goes into the returned write. A
// band outside 0..kBands-1 leaves the image untouched and gives an empty write.
PendingWrite CEffect_Data::WriteBandItem(int band, int item)
{
    if (band < 0 || band >= kBands)
        return {};
    m_eq.GetBandRecord(band).ToBytes(slot(liveBlock(), band));
    return PendingWrite::itemWrite(kBlockEffect, static_cast<std::uint8_t>(m_channel), static_cast<std::uint8_t>(item));
}

PendingWrite CEffect_Data::WriteCrossoverItem()
{
    chimage::writeCrossover(slot(liveBlock(), kCrossoverSlot), *GetHighPass(), *GetLowPass());
    return PendingWrite::itemWrite(kBlockEffect, static_cast<std::uint8_t>(m_channel), kCrossoverSlot);
}

PendingWrite CEffect_Data::WriteGroup1Item()
{
    std::uint8_t* p = slot(liveBlock(), kGroup1Slot);
    // Only bytes 0 to 3 and 6 are stored, so the others keep what the image already held. The
    // casts keep the low eight bits: 256 would be stored as 0.
    p[0] = static_cast<std::uint8_t>(m_balance);
    p[1] = static_cast<std::uint8_t>(m_delay1);
    p[2] = static_cast<std::uint8_t>(m_level1);
    p[3] = static_cast<std::uint8_t>(m_level2);
    p[6] = static_cast<std::uint8_t>(m_value1);
    return PendingWrite::itemWrite(kBlockEffect, static_cast<std::uint8_t>(m_channel), kGroup1Slot);
}

PendingWrite CEffect_Data::WriteGroup2Item()
{
    std::uint8_t* p = slot(liveBlock(), kGroup2Slot);
    p[0] = static_cast<std::uint8_t>(m_time);
    p[1] = static_cast<std::uint8_t>(m_level3);
    p[2] = static_cast<std::uint8_t>(m_value2);
    p[3] = static_cast<std::uint8_t>(m_level4);
    p[4] = static_cast<std::uint8_t>(m_level5);
    // The second delay sits at byte 7, apart from the rest; bytes 5 and 6 are left as they are.
    // LoadFromImage relies on the same offsets.
    p[7] = static_cast<std::uint8_t>(m_delay2);
    return PendingWrite::itemWrite(kBlockEffect, static_cast<std::uint8_t>(m_channel), kGroup2Slot);
}

PendingWrite CEffect_Data::WriteNameItem()
{
    // A refused name leaves the old bytes in the slot and yields an empty write. FillImage ignores
    // that result, so a block write then carries the earlier name.
    if (!CopyStringToFixedBuffer(slot(liveBlock(), kNameSlot), kNameFieldSize, m_name))
        return {};
    return PendingWrite::itemWrite(kBlockEffect, static_cast<std::uint8_t>(m_channel), kNameSlot);
}

void CEffect_Data::FillImage()
{
    WriteNameItem();
    WriteGroup1Item();
    WriteGroup2Item();
    for (int i = 0; i < kBands; ++i)
        WriteBandItem(i, i);
    WriteCrossoverItem();
}

PendingWrite CEffect_Data::WriteBlock(int preset)
{
    std::lock_guard lock(g_sendLock); // the whole block changes at once for the I/O worker
    FillImage(); // each item has its own slot: the order of the writes is free
    return PendingWrite::blockWrite(
        kBlockEffect, static_cast<std::uint8_t>(m_channel), static_cast<std::uint8_t>(preset));
}

// ---- Loader -------------------------------------------------------------------------

int CEffect_Data::LoadFromImage(const std::uint8_t* block)
{
    m_name = FixedBufferToString(slot(block, kNameSlot), kNameFieldSize);
    const std::uint8_t* g1 = slot(block, kGroup1Slot);
    // Each byte widens to 0..255, and the three change flags of this class are not touched by the
    // load.
    m_balance = g1[0];
    m_delay1 = g1[1];
    m_level1 = g1[2];
    m_level2 = g1[3];
    m_value1 = g1[6];
    const std::uint8_t* g2 = slot(block, kGroup2Slot);
    m_time = g2[0];
    m_level3 = g2[1];
    m_value2 = g2[2];
    m_level4 = g2[3];
    m_level5 = g2[4];
    m_delay2 = g2[7];
    LoadCrossoverItem(slot(block, kCrossoverSlot));
    // The equaliser gets the start of the block because band i lies in slot i, as WriteBandItem
    // stores it. The curve points keep their old heights until UpdateCurve runs.
    m_eq.LoadBandRecords(block);
    return 1;
}

void CEffect_Data::LoadCrossoverItem(const std::uint8_t* item)
{
    chimage::loadCrossover(item, *GetHighPass(), *GetLowPass());
}

// ---- Files ----------------------------------------------------------------------------

void CEffect_Data::Serialize(plat::ArchiveWriter& ar)
{
    channeltext::writeName(ar, m_name);
    // The order is part of the file format: both groups, then the cached flat flag, each as a
    // 32-bit integer. A value added or moved here needs the same change in the reader, or every
    // later field shifts.
    for (int v : { m_balance, m_delay1, m_level1, m_level2, m_value1, m_time, m_level3, m_value2, m_level4, m_delay2,
             m_allFlat })
        ar.writeI32(v);
    m_eq.Serialize(ar);
}

void CEffect_Data::Serialize(plat::ArchiveReader& ar)
{
    m_name = channeltext::readName(ar);
    // Pointers let one loop fill the members in the writer's order. Values are taken at full width
    // with no range check, unlike the single bytes of the image.
    for (int* v : { &m_balance, &m_delay1, &m_level1, &m_level2, &m_value1, &m_time, &m_level3, &m_value2, &m_level4,
             &m_delay2, &m_allFlat })
        *v = ar.readI32();
    m_eq.Serialize(ar);
}

// ---- Report texts -----------------------------------------------------------------------

using channeltext::integer;

// Shows the distance from the centre: 20 gives "R_80%", 100 gives "OFF" and 195 gives "L_95%".
// Values above 195, which a loaded byte can hold, give an empty text.
std::string CEffect_Data::GetBalanceText() const
{
    if (m_balance < kBalanceOff)
        return "R_" + integer(kBalanceOff - m_balance) + "%";
    if (m_balance == kBalanceOff)
        return "OFF";
    if (m_balance <= kBalanceLeftMax)
        return "L_" + integer(m_balance - kBalanceOff) + "%";
    return {};
}
std::string CEffect_Data::GetLevel1Text() const
{
    return integer(m_level1) + "%";
}
std::string CEffect_Data::GetDelay1Text() const
{
    // The first delay counts in steps of 2 ms, so 84 reads "168ms"; the second delay is shown in
    // single milliseconds.
    return integer(m_delay1 * 2) + "ms";
}
std::string CEffect_Data::GetLevel2Text() const
{
    return integer(m_level2) + "%";
}
std::string CEffect_Data::GetValue1Text() const
{
    return integer(m_value1);
}
std::string CEffect_Data::GetTimeText() const
{
    // The time counts in tenths of a second: 18 reads "1.8s".
    return channeltext::fixed(m_time * 0.1, 1) + "s";
}
std::string CEffect_Data::GetLevel3Text() const
{
    return integer(m_level3) + "%";
}
std::string CEffect_Data::GetValue2Text() const
{
    return integer(m_value2);
}
std::string CEffect_Data::GetDelay2Text() const
{
    return integer(m_delay2) + "ms";
}
std::string CEffect_Data::GetLevel4Text() const
{
    return integer(m_level4) + "%";
}
std::string CEffect_Data::GetLevel5Text() const
{
    return integer(m_level5) + "%";
}
