/*
 * Holds the settings of one music input and moves them between the setters, the parameter image,
 * archive files and report texts. A marking setter stores its value and raises the mark of the
 * item that carries it; a writer then packs the current values into the channel's part of the live
 * image and returns a PendingWrite for the sender. An empty PendingWrite means that the item was
 * not written. LoadFromImage() goes the other way, from a block the caller supplies. Equaliser
 * work is passed on to m_eq, whose summed response also feeds the curve points.
 */
#include "model/Music_InData.h"

#include "model/ChannelImage.h"
#include "model/ChannelText.h"
#include "model/Globals.h"
#include "model/ParamImage.h"
#include "model/ValueLimits.h"
#include "platform/ByteArchive.h"
#include "platform/Trace.h"

#include <algorithm>
#include <mutex>

using chimage::slot;

namespace {
constexpr int kLowPassHz = 20000;
constexpr int kItemsInBlock = CMusic_InData::kBlockSize / kParamItemSize; // 36
constexpr int kItem34Offset = 30;
} // namespace

CMusic_InData::CMusic_InData() = default;

void CMusic_InData::InitEq(int lastBand, int crossoverItem)
{
    m_eq.InitMusicBands(lastBand, crossoverItem, kLowPassHz);
}

// Shared by the setters whose values travel in the basic item. They call it after storing: with
// the mark raised first, the polling could take it, send the old value and leave the new one
// unsent.
void CMusic_InData::markBasic()
{
    m_basicChanged.set(ChangeMarkValue());
}

// ---- Marking setters --------------------------------------------------------------------

void CMusic_InData::SetName(const std::string& name)
{
    m_name = name;
    m_nameChanged.set(ChangeMarkValue());
}
void CMusic_InData::SetGain(int gain)
{
    m_gain = gain;
    markBasic();
}
void CMusic_InData::SetEnable(int on)
{
    m_on = on;
    markBasic();
}
void CMusic_InData::SetPolarity(int polarity)
{
    m_polarity = polarity;
    markBasic();
}
void CMusic_InData::SetDelay(int delay)
{
    m_delay = delay;
    markBasic();
}

void CMusic_InData::SetEqMode(int mode)
{
    m_eqMode = mode;
    // The mode is kept here for the basic item and also handed to each band filter.
    // LoadFromImage() runs the same loop, so the two stay in step.
    for (int i = 0; i < m_eq.GetBandCount(); ++i)
        m_eq.GetAt(i)->SetGeqMode(mode);
    markBasic();
}

void CMusic_InData::SetThreshold(int threshold)
{
    m_threshold = threshold;
    m_thresholdChanged.set(ChangeMarkValue());
}
void CMusic_InData::SetItem34Level(int level)
{
    m_item34Level = level;
    m_item34Changed.set(ChangeMarkValue());
}
void CMusic_InData::SetItem34Byte1(int v)
{
    m_item34Byte1 = v;
    m_item34Changed.set(ChangeMarkValue());
}
void CMusic_InData::SetItem34Byte2(int v)
{
    m_item34Byte2 = v;
    m_item34Changed.set(ChangeMarkValue());
}

// ---- Filters --------------------------------------------------------------------------------

CFilter* CMusic_InData::GetBand(int i)
{
    CFilter* f = m_eq.GetAt(i);
    DSP_ASSERT(f != nullptr);
    return f;
}
CFilter* CMusic_InData::GetHighPass()
{
    return m_eq.GetHighPass();
}
CFilter* CMusic_InData::GetLowPass()
{
    return m_eq.GetLowPass();
}

void CMusic_InData::SetAllChanged(int value)
{
    m_basicChanged.set(value);
    m_nameChanged.set(value);
    m_thresholdChanged.set(value);
    m_item34Changed.set(value);
    m_eq.SyncAllRefFreqs(value);
}

int CMusic_InData::BypassAllBands(int on)
{
    m_eq.BypassFilters(on, m_eq.GetBandCount());
    return m_eq.GetBandCount();
}

// Works the answer out anew and keeps it in m_allFlat. GetAllBandsFlat() returns that kept value,
// so it is only as fresh as the last call here.
int CMusic_InData::AreAllBandsFlat()
{
    m_allFlat = m_eq.AreFiltersFlat(m_eq.GetBandCount());
    return m_allFlat;
}

int CMusic_InData::IsCrossoverChanged()
{
    return m_eq.StepCrossovers();
}

// Assigns the fields directly instead of going through the setters, so none of this channel's four
// marks is raised. The channel and item numbers stay as they are, so the target still writes to
// its own block.
void CMusic_InData::CopyFrom(const CMusic_InData& other)
{
    m_name = other.m_name;
    m_gain = other.m_gain.load();
    m_item34Level = other.m_item34Level.load();
    m_item34Byte1 = other.m_item34Byte1.load();
    m_item34Byte2 = other.m_item34Byte2.load();
    m_on = other.m_on.load();
    m_polarity = other.m_polarity.load();
    m_delay = other.m_delay.load();
    m_eq.CopyFrom(other.m_eq);
}

// The plot size has to be stored before UpdateCurve() runs, because the zero line and the x
// positions are scaled with it.
void CMusic_InData::SetCurveRect(const curve::Rect& rect)
{
    m_plotHeight = rect.height();
    m_plotWidth = rect.width();
    chimage::layoutCurve(m_points, m_pointsF, m_plotWidth, m_plotHeight);
    m_eq.SetCurveRect(rect);
    UpdateCurve();
}

void CMusic_InData::UpdateCurve()
{
    m_zeroLine = GainToGraphY(0, m_plotHeight) + curve::kPlotTop;
    // The sum has to come before the points are read, or the loop would copy the previous curve.
    m_eq.SumResponse();
    const auto& pts = m_eq.GetCurvePoints();
    const auto& ptsF = m_eq.GetCurvePointsF();
    for (int i = 0; i < kCurvePoints; ++i) {
        // Only y changes in the integer points; their x is left to layoutCurve() in
        // SetCurveRect(). The float points get both coordinates here.
        m_points[i].y = pts[i].y;
        m_pointsF[i] = { FreqToGraphXF(g_curveFreqs[i], m_plotWidth) + curve::kPlotLeft, ptsF[i].y };
    }
}

// ---- Image writers ------------------------------------------------------------------------------

std::uint8_t* CMusic_InData::liveBlock() const
{
    // The blocks of the inputs lie one after another, so channel 2 starts two block sizes after
    // kMusicBlockOffset. The channel is not checked here: the writers call slotInBlock() first.
    return chimage::liveBlock(kMusicBlockOffset + kMusicBlockSize * m_channel);
}

// Checks both parts of the address. A 288-byte block holds 36 items of 8 bytes, so item 35 passes
// and item 36 would start past the block's end.
bool CMusic_InData::slotInBlock(int item) const
{
    return item >= 0 && item < kItemsInBlock && m_channel >= 0 && m_channel < kMusicInputs;
}

PendingWrite CMusic_InData::frame(int item) const
{
    return PendingWrite::itemWrite(kBlockMusic, static_cast<std::uint8_t>(m_channel), static_cast<std::uint8_t>(item));
}

// The band picks both the record and its place in the image, while item is only the number put
// into the returned write. FillImage() passes the same number for both.
PendingWrite CMusic_InData::WriteBandItem(int band, int item)
{
    if (band < 0 || band >= m_eq.GetBandCount() || !slotInBlock(band))
        return {};
    m_eq.GetBandRecord(band).ToBytes(slot(liveBlock(), band));
    return frame(item);
}

PendingWrite CMusic_InData::WriteBasicItem()
{
    if (!slotInBlock(m_basicItem))
        return {};
    std::uint8_t* p = slot(liveBlock(), m_basicItem);
    // Byte 0 is left as it is. LoadFromImage() reads these same positions, so a change of layout
    // has to be made in both.
    p[1] = static_cast<std::uint8_t>(m_polarity);
    p[2] = static_cast<std::uint8_t>(m_eqMode);
    p[3] = static_cast<std::uint8_t>(m_on);
    WriteLe16(p + 4, m_delay);
    // A muted channel is written with gain 0 while m_gain keeps its value for unmuting.
    WriteLe16(p + 6, std::clamp(GetEffectiveGain(), 0, limits::kMusicGainMax));
    return frame(m_basicItem);
}

PendingWrite CMusic_InData::WriteCrossoverItem()
{
    if (!slotInBlock(kCrossoverItem))
        return {};
    chimage::writeCrossover(slot(liveBlock(), kCrossoverItem), *GetHighPass(), *GetLowPass());
    return frame(kCrossoverItem);
}

PendingWrite CMusic_InData::WriteThresholdItem()
{
    if (!slotInBlock(m_thresholdItem))
        return {};
    // Only byte 0 carries the threshold; the other bytes of the item keep what the image holds.
    slot(liveBlock(), m_thresholdItem)[0] = static_cast<std::uint8_t>(m_threshold);
    return frame(m_thresholdItem);
}

PendingWrite CMusic_InData::WriteItem34()
{
    if (!slotInBlock(m_item34Item))
        return {};
    std::uint8_t* p = slot(liveBlock(), m_item34Item);
    WriteLe16(p, m_item34Level);
    p[2] = static_cast<std::uint8_t>(m_item34Byte1);
    p[3] = static_cast<std::uint8_t>(m_item34Byte2);
    return frame(m_item34Item);
}

PendingWrite CMusic_InData::WriteNameItem()
{
    if (!slotInBlock(m_nameItem))
        return {};
    if (!CopyStringToFixedBuffer(slot(liveBlock(), m_nameItem), kNameFieldSize, m_name))
        return {};
    return frame(m_nameItem);
}

// Uses the writers for their effect on the image and drops the writes they return. A refused item,
// such as a name that does not fit, does not stop the ones after it.
void CMusic_InData::FillImage()
{
    for (int i = 0; i < m_eq.GetBandCount(); ++i)
        WriteBandItem(i, i);
    WriteNameItem();
    WriteBasicItem();
    WriteCrossoverItem();
    WriteItem34();
    WriteThresholdItem();
}

PendingWrite CMusic_InData::WriteBlock(int preset)
{
    std::lock_guard lock(g_sendLock); // the whole block changes at once for the I/O worker
    FillImage();
    return PendingWrite::blockWrite(kBlockMusic, static_cast<std::uint8_t>(m_channel), static_cast<std::uint8_t>(preset));
}

// ---- Loader ------------------------------------------------------------------------------------

void CMusic_InData::LoadFromImage(const std::uint8_t* block)
{
    // The values are assigned without the setters, so loading raises none of this channel's four
    // marks.
    m_eq.LoadBandRecords(block);
    const std::uint8_t* basic = slot(block, kMusicItemBasic);
    m_on = basic[3];
    m_polarity = basic[1];
    m_gain = ReadLe16(basic + 6);
    m_delay = ReadLe16(basic + 4);
    m_eqMode = basic[2];
    for (int i = 0; i < m_eq.GetBandCount(); ++i)
        m_eq.GetAt(i)->SetGeqMode(m_eqMode);
    chimage::loadCrossover(slot(block, kCrossoverItem), *GetHighPass(), *GetLowPass());
    m_threshold = slot(block, kMusicItemThreshold)[0];
    const std::uint8_t* i34 = slot(block, kMusicItemExtra);
    m_item34Level = ReadLe16(i34);
    m_item34Byte1 = i34[2];
    m_item34Byte2 = i34[3];
}

// ---- Files -------------------------------------------------------------------------------------

void CMusic_InData::Serialize(plat::ArchiveWriter& ar)
{
    channeltext::writeName(ar, m_name);
    // The order of these eight values is part of the file format: the reader takes them back in
    // the same sequence, between the name and the equaliser.
    for (int v : { m_on.load(), m_polarity.load(), m_gain.load(), m_delay.load(), m_threshold.load(),
             m_item34Level.load(), m_item34Byte1.load(), m_item34Byte2.load() })
        ar.writeI32(v);
    m_eq.Serialize(ar);
}

void CMusic_InData::Serialize(plat::ArchiveReader& ar)
{
    m_name = channeltext::readName(ar);
    for (SharedValue<int>* v :
        { &m_on, &m_polarity, &m_gain, &m_delay, &m_threshold, &m_item34Level, &m_item34Byte1, &m_item34Byte2 })
        *v = ar.readI32();
    m_eq.Serialize(ar);
    // Mute is not stored in the file, so it is derived: gain 0 loads as muted, any other gain as
    // unmuted.
    m_mute = m_gain == 0 ? 1 : 0;
}

// ---- Report texts ------------------------------------------------------------------------------

std::string CMusic_InData::GetGainText() const
{
    return channeltext::inputGain(m_gain);
}
std::string CMusic_InData::GetPolarityText() const
{
    return channeltext::polarity(m_polarity == 1);
}
std::string CMusic_InData::GetEnableText() const
{
    return channeltext::enable(m_on);
}
std::string CMusic_InData::GetDelayText() const
{
    return channeltext::inputDelay(m_delay);
}
std::string CMusic_InData::GetItem34Text() const
{
    // The level counts in tenths above -30: the default 500 gives 500 * 0.1 - 30 = 20.
    return channeltext::fixed(m_item34Level * 0.1 - kItem34Offset, 1);
}
std::string CMusic_InData::GetThresholdText() const
{
    return channeltext::inputThreshold(m_threshold);
}
