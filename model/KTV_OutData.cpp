#include "model/KTV_OutData.h"

#include "model/ChannelImage.h"
#include "model/ChannelText.h"
#include "model/Globals.h"
#include "model/ValueLimits.h"
#include "platform/ByteArchive.h"

#include <algorithm>
#include <mutex>

using chimage::getS16;
using chimage::slot;

namespace {
constexpr int kOutputLowPassDefaultHz = 20000;
constexpr int kHighPassDefaultHz = 20;
constexpr int kHighUnitDragMode = 11;
constexpr int kOtherDragMode = 12;
constexpr int kMixLevelMax = 100;
// Bessel, 48 dB/Oct for the full-range speaker types; Linkwitz-Riley 24 dB/Oct for
// the others.
constexpr int kFullRangeFamily = CFilter::kFamilyBessel;
constexpr int kFullRangeSlope = 7;
constexpr int kOtherFamily = CFilter::kFamilyLinkwitzRiley;
constexpr int kOtherSlope = 3;
constexpr int kLinkOutputs = CKTV_OutData::kOutputCount;
// Report texts.
constexpr double kGainDbOffset = 60.0;
constexpr double kThresholdDbuOffset = 30.0;
constexpr int kAttackWholeFrom = 6;
constexpr int kAttackTenthsOffset = 3;

bool isHighUnitType(int type)
{
    return type == 1 || type == 7 || type == 13 || type == 16 || type == 19;
}

bool isFullRangeType(int type)
{
    return (type >= 1 && type <= 5) || (type >= 7 && type <= 11) || type == 13 || type == 14 || type == 16 || type == 17
        || type == 19 || type == 20;
}

// Speaker positions index tables everywhere; an unknown code from outside is none.
int checkedSpeakerType(int type)
{
    return type >= 0 && type <= CKTV_OutData::kSpeakerTypeMax ? type : 0;
}
} // namespace

CKTV_OutData::CKTV_OutData()
{
    for (auto& v : m_mixLow)
        v = kMixLevelMax;
    for (auto& v : m_mixHigh)
        v = kMixLevelMax;
}

void CKTV_OutData::InitEq(int lastBand, int crossoverItem, int highPassDragMode, int highPassHz, int lowPassHz)
{
    m_eq.InitOutputBands(lastBand, crossoverItem, highPassDragMode, highPassHz, lowPassHz);
}

void CKTV_OutData::mark(ChangeFlag& flag)
{
    flag.set(ChangeMarkValue());
}

void CKTV_OutData::applyEqModeToBands(int mode)
{
    for (int i = 0; i < m_eq.GetBandCount(); ++i)
        m_eq.GetAt(i)->SetGeqMode(mode);
}

// Calls fn on every other output of this output's link group. Only the registered
// output of a channel passes changes on, so a data set that is not the live one
// never reaches into the live outputs.
template <typename Fn> void CKTV_OutData::forEachLinked(Fn fn)
{
    const int c = m_channelIndex;
    if (c < 0 || c >= kLinkOutputs || g_outputData[c] != this)
        return;
    for (int i = 0; i < kLinkOutputs; ++i) {
        CKTV_OutData* other = g_outputData[i];
        if (i != c && other != nullptr && other != this && g_linkGroup[i] == g_linkGroup[c])
            fn(*other);
    }
}

// ---- Setters -------------------------------------------------------------------------------

void CKTV_OutData::SetName(const std::string& name)
{
    // A text is no single word: the worker's name write reads it under the lock.
    std::lock_guard lock(g_sendLock);
    m_name = name;
    mark(m_nameChanged);
}

void CKTV_OutData::SetGain(int gain)
{
    m_gain = gain;
    m_gainZero = gain == 0 ? 1 : 0;
    forEachLinked([this](CKTV_OutData& o) { o.ApplyLinkedBasic(*this); });
    mark(m_basicChanged);
}

void CKTV_OutData::SetDelay(int delay)
{
    m_delay = delay;
    mark(m_basicChanged);
}

void CKTV_OutData::SetEnable(int on)
{
    m_on = on;
    mark(m_basicChanged);
}

void CKTV_OutData::SetPolarity(int polarity)
{
    m_polarity = polarity;
    mark(m_basicChanged);
}

void CKTV_OutData::SetEqMode(int mode)
{
    m_eqMode = mode;
    applyEqModeToBands(mode);
    forEachLinked([this](CKTV_OutData& o) { o.ApplyLinkedBasic(*this); });
    mark(m_basicChanged);
}

void CKTV_OutData::ApplyLinkedBasic(const CKTV_OutData& source)
{
    m_gain = source.m_gain.load();
    m_gainZero = m_gain == 0 ? 1 : 0;
    if (m_eqMode != source.m_eqMode) {
        m_eqMode = source.m_eqMode.load();
        applyEqModeToBands(m_eqMode);
    }
    mark(m_basicChanged);
}

void CKTV_OutData::SetSpeakerTypeOnly(int type)
{
    m_speakerType = type;
    GetHighPass()->SetDragMode(isHighUnitType(type) ? kHighUnitDragMode : kOtherDragMode);
}

void CKTV_OutData::SetSpeakerType(int type)
{
    m_speakerType = type;
    ApplyDefaultCrossover(type);
}

void CKTV_OutData::ApplyDefaultCrossover(int type)
{
    CFilter* hp = GetHighPass();
    CFilter* lp = GetLowPass();
    hp->SetDragMode(isHighUnitType(type) ? kHighUnitDragMode : kOtherDragMode);
    const bool full = isFullRangeType(type);
    const int family = full ? kFullRangeFamily : kOtherFamily;
    const int slope = full ? kFullRangeSlope : kOtherSlope;
    hp->SetFreq(kHighPassDefaultHz, 1);
    hp->SetFamily(family, 1);
    hp->SetSlope(slope, 1);
    lp->SetFreq(kOutputLowPassDefaultHz, 1);
    lp->SetFamily(family, 1);
    lp->SetSlope(slope, 1);
}

void CKTV_OutData::SetSpeakerTypeAndCrossover(int type, const CrossoverRecord& record)
{
    // The record may come from an output-map file.
    const CrossoverRecord crossover = record.Checked();
    m_speakerType = type;
    CFilter* hp = GetHighPass();
    CFilter* lp = GetLowPass();
    hp->SetFreq(crossover.highPassFreq, 1);
    hp->SetFamily(crossover.highPassFamily, 1);
    hp->SetSlope(crossover.highPassSlope, 1);
    lp->SetFreq(crossover.lowPassFreq, 1);
    lp->SetFamily(crossover.lowPassFamily, 1);
    lp->SetSlope(crossover.lowPassSlope, 1);
}

void CKTV_OutData::SetLimiterThreshold(int v)
{
    if (m_limiterThreshold == v)
        return;
    m_limiterThreshold = v;
    mark(m_limiterChanged);
}

void CKTV_OutData::SetLimiterAttack(int v)
{
    if (m_phaseAngle == v)
        return;
    m_phaseAngle = v;
    mark(m_limiterChanged);
}

void CKTV_OutData::SetLimiterRelease(int v)
{
    if (m_phaseFreq == v)
        return;
    m_phaseFreq = v;
    mark(m_limiterChanged);
}

void CKTV_OutData::SetMixLevel(int input, int level)
{
    if (input < 1 || input > 2 * kMixInputs)
        return;
    const bool low = input <= kMixInputs;
    SharedValue<int>& slotValue = low ? m_mixLow[input - 1] : m_mixHigh[input - 1 - kMixInputs];
    if (slotValue == level)
        return;
    slotValue = level;
    mark(low ? m_mixLowChanged : m_mixHighChanged);
}

int CKTV_OutData::GetMixLevel(int input) const
{
    if (input < 1 || input > 2 * kMixInputs)
        return 0;
    return input <= kMixInputs ? m_mixLow[input - 1].load() : m_mixHigh[input - 1 - kMixInputs].load();
}

std::array<std::uint8_t, CKTV_OutData::kMixInputs> CKTV_OutData::GetMixLow() const
{
    std::array<std::uint8_t, kMixInputs> out {};
    for (int i = 0; i < kMixInputs; ++i)
        out[i] = static_cast<std::uint8_t>(m_mixLow[i].load());
    return out;
}

std::array<std::uint8_t, CKTV_OutData::kMixInputs> CKTV_OutData::GetMixHigh() const
{
    std::array<std::uint8_t, kMixInputs> out {};
    for (int i = 0; i < kMixInputs; ++i)
        out[i] = static_cast<std::uint8_t>(m_mixHigh[i].load());
    return out;
}

void CKTV_OutData::SetChannelIndex(int index)
{
    m_channelIndex = index;
    if (index == 1 || index == 3 || index == 5) {
        m_sourceRightOff = 0;
        m_sourceRight = 1;
    } else if (index == 0 || index == 2 || index == 4) {
        m_sourceLeftOff = 0;
        m_sourceLeft = 1;
    }
}

void CKTV_OutData::SetAllChanged(int value)
{
    m_sourceChanged.set(value);
    m_basicChanged.set(value);
    m_limiterChanged.set(value);
    m_mixHighChanged.set(value);
    m_mixLowChanged.set(value);
    m_eq.SyncAllRefFreqs(value);
}

void CKTV_OutData::BypassAllBands(int on)
{
    m_eq.BypassFilters(on, m_eq.GetSize());
}

void CKTV_OutData::CopyEqFrom(const CKTV_OutData& other)
{
    m_eq.CopyFrom(other.m_eq);
    m_gain = other.m_gain.load();
    m_gainZero = m_gain == 0 ? 1 : 0;
    m_eqMode = other.m_eqMode.load();
    applyEqModeToBands(m_eqMode);
    m_limiterThreshold = other.m_limiterThreshold.load();
    m_phaseAngle = other.m_phaseAngle.load();
    m_phaseFreq = other.m_phaseFreq.load();
    UpdateCurve();
}

// ---- Legacy source group -------------------------------------------------------------------

void CKTV_OutData::ApplyLinkedSource(const CKTV_OutData& source)
{
    m_sourceLeft = source.m_sourceLeft;
    m_sourceRight = source.m_sourceRight;
    m_source3 = source.m_source3;
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSourceLeftLevel(int v)
{
    m_sourceLeft = v;
    forEachLinked([this](CKTV_OutData& o) { o.ApplyLinkedSource(*this); });
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSourceRightLevel(int v)
{
    m_sourceRight = v;
    forEachLinked([this](CKTV_OutData& o) { o.ApplyLinkedSource(*this); });
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSource3Level(int v)
{
    m_source3 = v;
    forEachLinked([this](CKTV_OutData& o) { o.ApplyLinkedSource(*this); });
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSourceLevelA(int v)
{
    m_levelA = v;
    m_levelAOff = v == 0 ? 1 : 0;
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSourceLevelB(int v)
{
    m_levelB = v;
    m_levelBOff = v == 0 ? 1 : 0;
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSourceLeftOff(int v)
{
    m_sourceLeftOff = v;
    m_sourceLeft = v == 0 ? 1 : 0;
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSourceRightOff(int v)
{
    m_sourceRightOff = v;
    m_sourceRight = v == 0 ? 1 : 0;
    mark(m_sourceChanged);
}

void CKTV_OutData::SetSource3Off(int v)
{
    m_source3Off = v;
    mark(m_sourceChanged);
}
void CKTV_OutData::SetSourceLevelAOff(int v)
{
    m_levelAOff = v;
    mark(m_sourceChanged);
}
void CKTV_OutData::SetSourceLevelBOff(int v)
{
    m_levelBOff = v;
    mark(m_sourceChanged);
}
void CKTV_OutData::SetMixRatio(int v)
{
    m_mixRatio = v;
    mark(m_sourceChanged);
}
void CKTV_OutData::SetSwitchBits(int v)
{
    m_switchBits = v;
    mark(m_sourceChanged);
}

// ---- Getters with records --------------------------------------------------------------------

LimiterRecord CKTV_OutData::GetLimiter() const
{
    LimiterRecord r;
    r.threshold = static_cast<std::uint16_t>(m_limiterThreshold.load());
    r.phaseAngle = static_cast<std::uint16_t>(m_phaseAngle.load());
    r.phaseFreq = static_cast<std::uint16_t>(m_phaseFreq.load());
    return r;
}

CrossoverRecord CKTV_OutData::GetCrossover() const
{
    const CFilter* hp = m_eq.GetHighPass();
    const CFilter* lp = m_eq.GetLowPass();
    CrossoverRecord r;
    r.highPassFreq = static_cast<std::uint16_t>(hp->GetRefFreq());
    r.highPassFamily = static_cast<std::uint8_t>(hp->GetFamily());
    r.highPassSlope = static_cast<std::uint8_t>(hp->GetSlope());
    r.lowPassFreq = static_cast<std::uint16_t>(lp->GetRefFreq());
    r.lowPassFamily = static_cast<std::uint8_t>(lp->GetFamily());
    r.lowPassSlope = static_cast<std::uint8_t>(lp->GetSlope());
    return r;
}

// ---- Tests with a side effect -----------------------------------------------------------------

int CKTV_OutData::IsCrossoverChanged()
{
    return m_eq.StepCrossovers();
}

int CKTV_OutData::AreAllBandsFlat()
{
    m_allFlat = m_eq.AreFiltersFlat(m_eq.GetSize());
    return m_allFlat;
}

// ---- Item writers -----------------------------------------------------------------------------

std::uint8_t* CKTV_OutData::liveBlock() const
{
    return chimage::liveBlock(kOutputBlockOffset + kOutputBlockSize * m_channelIndex);
}

bool CKTV_OutData::hasBlock() const
{
    return m_channelIndex >= 0 && m_channelIndex < kOutputCount;
}

PendingWrite CKTV_OutData::frame(int item) const
{
    return PendingWrite::itemWrite(
        kBlockOutput, static_cast<std::uint8_t>(m_channelIndex), static_cast<std::uint8_t>(item));
}

PendingWrite CKTV_OutData::WriteNameItem()
{
    // Output 0's item 36 carries the lock marker and the password of the preset.
    if (m_channelIndex == 0 || !hasBlock())
        return {};
    if (!CopyStringToFixedBuffer(slot(liveBlock(), kItemName), kNameFieldSize, m_name))
        return {};
    return frame(kItemName);
}

PendingWrite CKTV_OutData::WriteBasicItem()
{
    if (!hasBlock())
        return {};
    std::uint8_t* p = slot(liveBlock(), kItemBasic);
    p[0] = static_cast<std::uint8_t>(m_on);
    p[1] = static_cast<std::uint8_t>(m_polarity);
    // Never a level or delay the device cannot take, whatever reached the object.
    WriteLe16(p + 2, m_gainZero ? 0 : limits::OutputGain(m_gain.load()));
    WriteLe16(p + 4, limits::Delay(m_delay));
    p[6] = static_cast<std::uint8_t>(m_eqMode);
    p[7] = static_cast<std::uint8_t>(m_speakerType);
    return frame(kItemBasic);
}

PendingWrite CKTV_OutData::WriteCrossoverItem()
{
    if (!hasBlock())
        return {};
    GetCrossover().ToBytes(slot(liveBlock(), kItemCrossover));
    return frame(kItemCrossover);
}

PendingWrite CKTV_OutData::SyncCrossoverItem()
{
    if (!hasBlock())
        return {};
    for (CFilter* f : { GetHighPass(), GetLowPass() })
        f->SetRefFreq(f->GetFreq());
    GetCrossover().ToBytes(slot(liveBlock(), kItemCrossover));
    for (CFilter* f : { GetHighPass(), GetLowPass() })
        f->SyncRefFreq(0);
    return frame(kItemCrossover);
}

PendingWrite CKTV_OutData::WriteMixLowItem()
{
    if (!hasBlock())
        return {};
    std::uint8_t* p = slot(liveBlock(), kItemMixLow);
    for (int i = 0; i < kMixInputs; ++i)
        p[i] = static_cast<std::uint8_t>(std::clamp<int>(m_mixLow[i].load(), 0, limits::kMixLevelMax));
    return frame(kItemMixLow);
}

PendingWrite CKTV_OutData::WriteMixHighItem()
{
    if (!hasBlock())
        return {};
    std::uint8_t* p = slot(liveBlock(), kItemMixHigh);
    for (int i = 0; i < kMixInputs; ++i)
        p[i] = static_cast<std::uint8_t>(std::clamp<int>(m_mixHigh[i].load(), 0, limits::kMixLevelMax));
    return frame(kItemMixHigh);
}

PendingWrite CKTV_OutData::WriteLimiterItem()
{
    if (!hasBlock())
        return {};
    std::uint8_t* p = slot(liveBlock(), kItemLimiter);
    LimiterRecord r;
    r.threshold = static_cast<std::uint16_t>(m_limiterThreshold.load());
    r.phaseAngle = static_cast<std::uint16_t>(m_phaseAngle.load());
    r.phaseFreq = static_cast<std::uint16_t>(m_phaseFreq.load());
    limits::Limiter(r).ToBytes(p);
    return frame(kItemLimiter);
}

PendingWrite CKTV_OutData::WriteBandItem(int band, int item)
{
    if (band < 0 || band >= m_eq.GetBandCount() || !hasBlock())
        return {};
    m_eq.GetBandRecord(band).ToBytes(slot(liveBlock(), band));
    return frame(item);
}

void CKTV_OutData::FillImage()
{
    for (int i = 0; i < m_eq.GetBandCount(); ++i)
        WriteBandItem(i, i);
    WriteBasicItem();
    WriteCrossoverItem();
    WriteMixHighItem();
    WriteLimiterItem();
    WriteMixLowItem();
    if (m_channelIndex == 0)
        WriteLockMarker(g_deviceImage, g_presetLocked != 0);
}

// ---- Loaders ----------------------------------------------------------------------------------

void CKTV_OutData::LoadFromImage(const std::uint8_t* block)
{
    m_eq.LoadBandRecords(block);
    // Output 0's item 36 is the lock record, not a name.
    if (m_channelIndex != 0)
        m_name = FixedBufferToStringN(slot(block, kItemName), kNameFieldSize);
    LoadBasicItem(slot(block, kItemBasic));
    LoadCrossoverItem(CrossoverRecord::FromBytes(slot(block, kItemCrossover)).Checked());
    LoadLimiterItem(LimiterRecord::FromBytes(slot(block, kItemLimiter)));
    const std::uint8_t* low = slot(block, kItemMixLow);
    const std::uint8_t* high = slot(block, kItemMixHigh);
    for (int i = 0; i < kMixInputs; ++i) {
        m_mixLow[i] = low[i];
        m_mixHigh[i] = high[i];
    }
}

void CKTV_OutData::LoadBasicItem(const std::uint8_t* item)
{
    m_on = item[0];
    m_polarity = item[1];
    m_delay = getS16(item + 4);
    m_gain = getS16(item + 2);
    m_gainZero = m_gain == 0 ? 1 : 0;
    m_eqMode = item[6];
    applyEqModeToBands(m_eqMode);
    m_speakerType = checkedSpeakerType(item[7]);
}

void CKTV_OutData::LoadCrossoverItem(const CrossoverRecord& crossover)
{
    std::uint8_t bytes[kParamItemSize];
    crossover.ToBytes(bytes);
    chimage::loadCrossover(bytes, *GetHighPass(), *GetLowPass());
}

void CKTV_OutData::LoadLimiterItem(const LimiterRecord& limiter)
{
    m_limiterThreshold = limiter.threshold;
    m_phaseAngle = limiter.phaseAngle;
    m_phaseFreq = limiter.phaseFreq;
}

// ---- Curve ------------------------------------------------------------------------------------

void CKTV_OutData::SetCurveRect(const curve::Rect& rect)
{
    m_plotHeight = rect.height();
    m_plotWidth = rect.width();
    chimage::layoutCurve(m_points, m_pointsF, m_plotWidth, m_plotHeight);
    m_eq.SetCurveRect(rect);
    UpdateCurve();
}

void CKTV_OutData::UpdateCurve()
{
    m_gainLineY = GainToGraphY(0, m_plotHeight) + curve::kPlotTop;
    m_eq.SumResponseFloat();
    const auto& ptsF = m_eq.GetCurvePointsF();
    for (int i = 0; i < kCurvePoints; ++i)
        m_pointsF[i].y = ptsF[i].y;
}

// ---- Files --------------------------------------------------------------------------------------

void CKTV_OutData::Serialize(plat::ArchiveWriter& ar)
{
    channeltext::writeName(ar, m_name);
    ar.writeU8(static_cast<std::uint8_t>(m_on));
    ar.writeU8(static_cast<std::uint8_t>(m_polarity));
    ar.writeU16(static_cast<std::uint16_t>(m_gain.load()));
    ar.writeU16(static_cast<std::uint16_t>(m_delay.load()));
    ar.writeU8(static_cast<std::uint8_t>(m_speakerType));
    ar.writeU8(static_cast<std::uint8_t>(m_sourceLeft));
    ar.writeU8(static_cast<std::uint8_t>(m_sourceRight));
    ar.writeU8(static_cast<std::uint8_t>(m_source3));
    ar.writeU8(static_cast<std::uint8_t>(m_mixRatio));
    ar.writeU16(static_cast<std::uint16_t>(m_phaseAngle.load()));
    ar.writeU16(static_cast<std::uint16_t>(m_limiterThreshold.load()));
    ar.writeU16(static_cast<std::uint16_t>(m_phaseFreq.load()));
    ar.writeI32(m_allFlat);
    m_eq.Serialize(ar);
}

void CKTV_OutData::Serialize(plat::ArchiveReader& ar)
{
    m_name = channeltext::readName(ar);
    m_on = ar.readU8();
    m_polarity = ar.readU8();
    m_gain = static_cast<std::int16_t>(ar.readU16());
    m_delay = static_cast<std::int16_t>(ar.readU16());
    m_speakerType = checkedSpeakerType(ar.readU8());
    m_sourceLeft = ar.readU8();
    m_sourceRight = ar.readU8();
    m_source3 = ar.readU8();
    m_mixRatio = ar.readU8();
    m_phaseAngle = static_cast<std::int16_t>(ar.readU16());
    m_limiterThreshold = static_cast<std::int16_t>(ar.readU16());
    m_phaseFreq = static_cast<std::int16_t>(ar.readU16());
    m_allFlat = ar.readI32();
    m_eq.Serialize(ar);
    m_gainZero = m_gain == 0 ? 1 : 0;
    m_sourceLeftOff = m_sourceLeft == 0 ? 1 : 0;
    m_sourceRightOff = m_sourceRight == 0 ? 1 : 0;
    m_source3Off = m_source3 == 0 ? 1 : 0;
}

// ---- Report texts ---------------------------------------------------------------------------------

std::string CKTV_OutData::GetGainText() const
{
    if (m_gainZero)
        return "-60.0dB";
    return channeltext::fixed(m_gain * 0.1 - kGainDbOffset, 1) + "dB";
}

std::string CKTV_OutData::GetPolarityText() const
{
    return channeltext::polarity(m_polarity != 0);
}

std::string CKTV_OutData::GetEnableText() const
{
    return channeltext::enable(m_on);
}

std::string CKTV_OutData::GetDelayText() const
{
    return channeltext::fixed(m_delay * g_delayStepMs, 1) + "ms";
}

std::string CKTV_OutData::GetLimiterThresholdText() const
{
    return channeltext::fixed(m_limiterThreshold * 0.1 - kThresholdDbuOffset, 1) + "dBu";
}

std::string CKTV_OutData::GetLimiterAttackText() const
{
    const int v = m_phaseAngle;
    if (v > kAttackWholeFrom)
        return channeltext::integer(v - kAttackWholeFrom) + "ms";
    return channeltext::fixed((v + kAttackTenthsOffset) * 0.1, 1) + "ms";
}

std::string CKTV_OutData::GetLimiterReleaseText() const
{
    static const char* const kTexts[] = { "Atk * 2", "Atk * 4", "Atk * 6", "Atk * 8", "Atk * 16", "Atk * 32" };
    const int v = m_phaseFreq;
    if (v < 0 || v >= static_cast<int>(std::size(kTexts)))
        return {};
    return kTexts[v];
}

namespace {
std::string sourceText(int off, int level)
{
    return off ? "0%" : channeltext::integer(level) + "%";
}
} // namespace

std::string CKTV_OutData::GetSourceLeftText() const
{
    return sourceText(m_sourceLeftOff, m_sourceLeft);
}
std::string CKTV_OutData::GetSourceRightText() const
{
    return sourceText(m_sourceRightOff, m_sourceRight);
}
std::string CKTV_OutData::GetSource3Text() const
{
    return sourceText(m_source3Off, m_source3);
}
