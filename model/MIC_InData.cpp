/*
 * Holds one microphone input and moves its settings between the user interface, the live parameter
 * image and files. Setters store a value and mark the item that carries it; the item writers later
 * pack the values into this channel's image block and return a PendingWrite naming what to send.
 * LoadFromImage and the reading Serialize go the other way and mark no flag of this class. Names
 * pass through fitName wherever they enter from outside, so the name writer can rely on their
 * length. The filters and their summed curve live in m_eq.
 */
#include "model/MIC_InData.h"

#include "model/ChannelImage.h"
#include "model/ChannelText.h"
#include "model/Globals.h"
#include "model/ParamImage.h"
#include "platform/ByteArchive.h"
#include "platform/Gbk.h"
#include "platform/Trace.h"

#include <cstring>
#include <mutex>

using chimage::getS16;
using chimage::slot;

namespace {
constexpr int kLowPassHz = 20000;
constexpr int kItemsInBlock = CMIC_InData::kBlockSize / kParamItemSize; // 14
constexpr int kItem12Offset = 30;

// The longest head of `name` whose GBK form fits `size` bytes, cut between
// characters. Blanks a cut leaves at the end go too: the name item reads back
// without them, and a name must read back as it was written.
std::string fitName(const std::string& name, std::size_t size)
{
    // A failed conversion is treated like a name that is too long: characters drop off the end
    // until the rest converts and fits. With size 3, one letter and two Chinese characters need 5
    // GBK bytes; dropping the last character leaves 3, which fits.
    std::string text = name;
    while (!text.empty()) {
        auto gbk = plat::utf8ToGbk(text);
        if (gbk && gbk->size() <= size) {
            // Only a cut name is trimmed; one that fits whole keeps its trailing blanks. If just
            // blanks remain, npos + 1 is 0 and the text becomes empty.
            if (text.size() < name.size())
                text.erase(text.find_last_not_of(' ') + 1);
            return text;
        }
        // Drop the last UTF-8 character.
        std::size_t cut = text.size() - 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so this steps back to the lead byte and
        // a three-byte character goes as a unit.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}
} // namespace

CMIC_InData::CMIC_InData() = default;

void CMIC_InData::InitEq(int lastBand, int crossoverItem)
{
    m_eq.InitMicBands(lastBand, crossoverItem, kLowPassHz);
}

// One flag serves level, enable, polarity, basic byte, delay, mute and gain because WriteBasicItem
// packs them into one item. Setters store the value before calling this, so whoever sees the mark
// finds the new value.
void CMIC_InData::markBasic()
{
    m_basicChanged.set(ChangeMarkValue());
}

// ---- Marking setters ------------------------------------------------------------------------

void CMIC_InData::SetName(const std::string& name)
{
    m_name = fitName(name, kNameSize);
    m_nameChanged.set(ChangeMarkValue());
}
void CMIC_InData::SetLevel(int v)
{
    m_level = v;
    markBasic();
}
void CMIC_InData::SetEnable(int on)
{
    m_on = on;
    markBasic();
}
void CMIC_InData::SetBasicByte(int v)
{
    m_basicByte = v;
    markBasic();
}
void CMIC_InData::SetPolarity(int v)
{
    m_polarity = v;
    markBasic();
}
void CMIC_InData::SetDelay(int v)
{
    m_delay = v;
    markBasic();
}
void CMIC_InData::SetMute(int v)
{
    m_mute = v;
    markBasic();
}
void CMIC_InData::SetGain(int gain)
{
    m_gain = gain;
    // The mute state follows the gain: 0 sets it, and any other gain clears a mute set earlier
    // through SetMute.
    m_mute = gain == 0 ? 1 : 0;
    markBasic();
}
void CMIC_InData::SetThreshold(int v)
{
    m_threshold = v;
    m_thresholdChanged.set(ChangeMarkValue());
}
void CMIC_InData::SetItem12Level(int v)
{
    // The image and the file carry this value in 16 bits, so it is narrowed here; 40000 would
    // become -25536.
    m_item12Level = static_cast<std::int16_t>(v);
    m_item12Changed.set(ChangeMarkValue());
}
void CMIC_InData::SetItem12Byte1(int v)
{
    m_item12Byte1 = v;
    m_item12Changed.set(ChangeMarkValue());
}
void CMIC_InData::SetItem12Byte2(int v)
{
    m_item12Byte2 = v;
    m_item12Changed.set(ChangeMarkValue());
}

std::string CMIC_InData::GetName() const
{
    return m_name;
}

// ---- Filters ----------------------------------------------------------------------------------

CFilter* CMIC_InData::GetBand(int i)
{
    CFilter* f = m_eq.GetAt(i);
    DSP_ASSERT(f != nullptr);
    return f;
}
CFilter* CMIC_InData::GetHighPass()
{
    return m_eq.GetHighPass();
}
CFilter* CMIC_InData::GetLowPass()
{
    return m_eq.GetLowPass();
}

// The value goes into the flags as given, not through ChangeMarkValue(); the filters receive it
// through m_eq.
void CMIC_InData::SetAllChanged(int value)
{
    m_basicChanged.set(value);
    m_nameChanged.set(value);
    m_thresholdChanged.set(value);
    m_item12Changed.set(value);
    m_eq.SyncAllRefFreqs(value);
}

// GetSize() counts the high-pass and low-pass too, so the crossover is bypassed along with the
// bands.
void CMIC_InData::BypassAllBands(int on)
{
    m_eq.BypassFilters(on, m_eq.GetSize());
}

int CMIC_InData::AreAllBandsFlat()
{
    // The result is kept because Serialize stores it; the file therefore holds the answer of the
    // latest call, not a fresh test.
    m_allFlat = m_eq.AreFiltersFlat(m_eq.GetSize());
    return m_allFlat;
}

int CMIC_InData::IsCrossoverChanged()
{
    return m_eq.StepCrossovers();
}

// Level, enable, polarity, basic byte, threshold and item 12 stay as they are. No flag of this
// object is marked here, so sending the copy is up to the caller.
void CMIC_InData::CopyFrom(const CMIC_InData& other)
{
    m_name = other.m_name;
    m_gain = other.m_gain;
    m_delay = other.m_delay;
    m_eq.CopyFrom(other.m_eq);
}

void CMIC_InData::SetCurveRect(const curve::Rect& rect)
{
    m_plotHeight = rect.height();
    m_plotWidth = rect.width();
    // Sizes and point layout come before UpdateCurve, which needs the height for the zero line and
    // fills in only the Y values.
    chimage::layoutCurve(m_points, m_pointsF, m_plotWidth, m_plotHeight);
    m_eq.SetCurveRect(rect);
    UpdateCurve();
}

void CMIC_InData::UpdateCurve()
{
    m_zeroLine = GainToGraphY(0, m_plotHeight) + curve::kPlotTop;
    // The sum must be refreshed before the copy, or the points would show the previous response.
    m_eq.SumResponse();
    chimage::copyCurveY(m_eq, m_points, m_pointsF);
}

// ---- Image writers --------------------------------------------------------------------------------

std::uint8_t* CMIC_InData::liveBlock() const
{
    return chimage::liveBlock(kMicBlockOffset);
}

// Accepts items 0 to 13. The writers test their slot with it so that a wrong item number cannot
// write past the block.
bool CMIC_InData::slotInBlock(int item) const
{
    return item >= 0 && item < kItemsInBlock;
}

// Takes no data, only block, channel and item, so a writer fills its image slot before calling it.
PendingWrite CMIC_InData::frame(int item) const
{
    return PendingWrite::itemWrite(kBlockMic, static_cast<std::uint8_t>(m_channel), static_cast<std::uint8_t>(item));
}

// The band selects the image slot, while item only goes into the returned frame. A band outside
// the equaliser or the block writes nothing and returns an empty PendingWrite.
PendingWrite CMIC_InData::WriteBandItem(int band, int item)
{
    if (band < 0 || band >= m_eq.GetBandCount() || !slotInBlock(band))
        return {};
    m_eq.GetBandRecord(band).ToBytes(slot(liveBlock(), band));
    return frame(item);
}

PendingWrite CMIC_InData::WriteBasicItem()
{
    if (!slotInBlock(m_basicItem))
        return {};
    std::uint8_t* p = slot(liveBlock(), m_basicItem);
    p[0] = static_cast<std::uint8_t>(m_level);
    p[1] = static_cast<std::uint8_t>(m_polarity);
    p[2] = static_cast<std::uint8_t>(m_basicByte);
    p[3] = static_cast<std::uint8_t>(m_on);
    // Delay and gain are little-endian words in bytes 4-5 and 6-7; a delay of 300 (0x012C) is
    // stored as 2C 01.
    WriteLe16(p + 4, m_delay);
    WriteLe16(p + 6, GetEffectiveGain());
    return frame(m_basicItem);
}

PendingWrite CMIC_InData::WriteCrossoverItem()
{
    // Both filters are dereferenced unchecked, so they must exist before this runs.
    chimage::writeCrossover(slot(liveBlock(), kCrossoverItem), *GetHighPass(), *GetLowPass());
    return frame(kCrossoverItem);
}

PendingWrite CMIC_InData::WriteThresholdItem()
{
    if (!slotInBlock(m_thresholdItem))
        return {};
    // Only the first byte of the slot is written; the others keep their contents.
    slot(liveBlock(), m_thresholdItem)[0] = static_cast<std::uint8_t>(m_threshold);
    return frame(m_thresholdItem);
}

PendingWrite CMIC_InData::WriteItem12()
{
    if (!slotInBlock(m_item12Item))
        return {};
    std::uint8_t* p = slot(liveBlock(), m_item12Item);
    WriteLe16(p, m_item12Level);
    p[2] = static_cast<std::uint8_t>(m_item12Byte1);
    p[3] = static_cast<std::uint8_t>(m_item12Byte2);
    return frame(m_item12Item);
}

PendingWrite CMIC_InData::WriteNameItem()
{
    if (!slotInBlock(m_nameItem))
        return {};
    // Zero filling clears what a longer earlier name left behind. Building the field aside means a
    // failed conversion leaves the image untouched.
    std::uint8_t field[kNameSize] = {};
    auto gbk = plat::utf8ToGbk(m_name);
    if (!gbk || gbk->size() > kNameSize)
        return {}; // SetName and the loaders never leave such a name
    std::memcpy(field, gbk->data(), gbk->size());
    std::memcpy(slot(liveBlock(), m_nameItem), field, kNameSize);
    return frame(m_nameItem);
}

// Runs the item writers for their effect on the image and drops the returned frames. It takes no
// lock itself; WriteBlock holds g_sendLock around it.
void CMIC_InData::FillImage()
{
    for (int i = 0; i < m_eq.GetBandCount(); ++i)
        WriteBandItem(i, i);
    WriteNameItem();
    WriteBasicItem();
    WriteCrossoverItem();
    WriteItem12();
    WriteThresholdItem();
}

PendingWrite CMIC_InData::WriteBlock(int preset)
{
    std::lock_guard lock(g_sendLock); // the whole block changes at once for the I/O worker
    FillImage();
    // A single block write stands for all the items; their change flags are left as they were.
    return PendingWrite::blockWrite(kBlockMic, static_cast<std::uint8_t>(m_channel), static_cast<std::uint8_t>(preset));
}

// ---- Loader ----------------------------------------------------------------------------------------

void CMIC_InData::LoadFromImage(const std::uint8_t* block)
{
    m_eq.LoadBandRecords(block);
    // The slots read here are fixed constants, while several writers use item members; both must
    // name the same slots for a block to read back correctly.
    m_name = fitName(FixedBufferToStringN(slot(block, kMicItemName), kNameSize), kNameSize);
    const std::uint8_t* basic = slot(block, kMicItemBasic);
    m_level = basic[0];
    m_polarity = basic[1];
    m_on = basic[3];
    m_basicByte = basic[2];
    m_delay = ReadLe16(basic + 4);
    m_gain = ReadLe16(basic + 6);
    // The image has no mute field, so a stored gain of 0 is read as muted.
    m_mute = m_gain == 0 ? 1 : 0;
    m_threshold = slot(block, kMicItemThreshold)[0];
    const std::uint8_t* i12 = slot(block, kMicItemExtra);
    // Read as signed, unlike delay and gain: bytes FF FF give -1.
    m_item12Level = getS16(i12);
    m_item12Byte1 = i12[2];
    m_item12Byte2 = i12[3];
    chimage::loadCrossover(slot(block, kCrossoverItem), *GetHighPass(), *GetLowPass());
}

// ---- Files ------------------------------------------------------------------------------------------

void CMIC_InData::Serialize(plat::ArchiveWriter& ar)
{
    // The order and widths below are the file format. The reading Serialize must match them
    // exactly, or every later field shifts.
    channeltext::writeName(ar, m_name);
    for (int v : { m_level, m_on, m_polarity, m_basicByte, m_gain, m_delay, m_threshold })
        ar.writeI32(v);
    ar.writeU16(static_cast<std::uint16_t>(m_item12Level));
    for (int v : { m_item12Byte1, m_item12Byte2, m_allFlat })
        ar.writeI32(v);
    m_eq.Serialize(ar);
}

void CMIC_InData::Serialize(plat::ArchiveReader& ar)
{
    m_name = fitName(channeltext::readName(ar), kNameSize);
    for (int* v : { &m_level, &m_on, &m_polarity, &m_basicByte, &m_gain, &m_delay, &m_threshold })
        *v = ar.readI32();
    // The cast restores the sign: -1 is written as 65535 and comes back as -1.
    m_item12Level = static_cast<std::int16_t>(ar.readU16());
    for (int* v : { &m_item12Byte1, &m_item12Byte2, &m_allFlat })
        *v = ar.readI32();
    m_eq.Serialize(ar);
    // Mute is not in the file, so it is derived once the gain has been read.
    m_mute = m_gain == 0 ? 1 : 0;
}

// ---- Report texts -------------------------------------------------------------------------------------

std::string CMIC_InData::GetLevelText() const
{
    if (m_level == 0)
        return g_chineseUi ? " 关 " : " OFF ";
    return " " + channeltext::integer(m_level) + (g_chineseUi ? "级" : "Level");
}
std::string CMIC_InData::GetGainText() const
{
    return channeltext::inputGain(m_gain);
}
std::string CMIC_InData::GetPolarityText() const
{
    return channeltext::polarity(m_polarity == 1);
}
std::string CMIC_InData::GetEnableText() const
{
    return channeltext::enable(m_on);
}
std::string CMIC_InData::GetDelayText() const
{
    return channeltext::inputDelay(m_delay);
}
std::string CMIC_InData::GetItem12Text() const
{
    // The value is in tenths with an offset of 30: 355 gives 35.5 - 30 = 5.5, and 300 gives 0.0.
    return channeltext::fixed(m_item12Level * 0.1 - kItem12Offset, 1);
}
std::string CMIC_InData::GetThresholdText() const
{
    return channeltext::inputThreshold(m_threshold);
}
