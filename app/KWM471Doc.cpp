#include "app/KWM471Doc.h"

#include "link/OutputScramble.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/SpeakerRules.h"
#include "model/ValueLimits.h"
#include "platform/ByteArchive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace {

// Positions in the all-presets file's system tail.
constexpr int kSourceCodeMax = 5; // byte 0 of g_pcSourceSet
constexpr int kSourceCodeNone = 6;
constexpr int kSourceTypeMax = 5; // byte 1 of g_pcSourceSet
constexpr std::uint8_t kSourceTypeNone = 255;

bool magicMatches(plat::ArchiveReader& ar, const char* magic)
{
    // Exact and case-sensitive. A magic stored as 16-bit characters matches too:
    // the reader hands such a string over in the file's own code page.
    return ar.readString() == magic;
}

void writeImage(plat::ArchiveWriter& ar, const ParamImage& image)
{
    ar.writeBytes(std::span<const std::uint8_t>(image.data(), ParamImage::size()));
}

void readImage(plat::ArchiveReader& ar, ParamImage& image)
{
    ar.readBytes(std::span<std::uint8_t>(image.data(), ParamImage::size()));
}

// The system tail of the all-presets file, in file order.
struct AllPresetsSystemTail {
    std::array<std::uint8_t, kPcSourceSetSize> pcSourceSet {};
    std::array<std::uint8_t, kSystemDataSize> systemData {}; // the master volume word, then bytes 2..7
    std::array<std::uint8_t, kFileSpeakerTypes> speakerTypes {};
    std::array<std::uint8_t, kAdvSettingsSize> advSettings {}; // word, 3 bytes, B, byte, D
};

void writeTail(plat::ArchiveWriter& ar, const AllPresetsSystemTail& t)
{
    ar.writeBytes(t.pcSourceSet);
    ar.writeU16(ReadLe16(t.systemData.data() + kSystemMasterVolumeByte));
    ar.writeBytes(std::span<const std::uint8_t>(t.systemData.data() + 2, kSystemDataSize - 2));
    ar.writeBytes(t.speakerTypes);
    // The advanced-settings block: a 16-bit word, then six bytes (5 = B, 7 = D).
    ar.writeU16(ReadLe16(t.advSettings.data()));
    ar.writeBytes(std::span<const std::uint8_t>(t.advSettings.data() + 2, kAdvSettingsSize - 2));
}

void readTail(plat::ArchiveReader& ar, AllPresetsSystemTail& t)
{
    ar.readBytes(t.pcSourceSet);
    WriteLe16(t.systemData.data() + kSystemMasterVolumeByte, ar.readU16());
    ar.readBytes(std::span<std::uint8_t>(t.systemData.data() + 2, kSystemDataSize - 2));
    ar.readBytes(t.speakerTypes);
    WriteLe16(t.advSettings.data(), ar.readU16());
    ar.readBytes(std::span<std::uint8_t>(t.advSettings.data() + 2, kAdvSettingsSize - 2));
}

void checkTail(AllPresetsSystemTail& t)
{
    for (std::uint8_t& code : t.speakerTypes)
        code = static_cast<std::uint8_t>(CheckedSpeakerCode(code));
    CheckPcSourceSet(t.pcSourceSet.data());
    // Kept as the program's own controls could have set them: the all-presets send
    // writes the system block to the device twice, every later write of it (a mute
    // click, the noise threshold dialog) carries it again, and the next file keeps
    // it. The master volume is stored as the strip shows it.
    limits::SystemData(t.systemData.data());
    limits::AdvSettings(t.advSettings.data());
}

// The positions the file's outputs take once the view applies them (a position an
// earlier output holds already is dropped), so the tweeter rule follows the
// positions the device is sent with these presets, not the outgoing ones.
std::array<std::uint8_t, kOutputs> positionsInForce(const AllPresetsSystemTail& t)
{
    std::array<std::uint8_t, kOutputs> positions {};
    std::copy_n(t.speakerTypes.begin(), kOutputs, positions.begin());
    RemoveDuplicateSpeakerTypes(positions.data());
    return positions;
}

// A stored preset is sent back to the device as it stands. One that was locked
// there came with its output blocks scrambled (only the marker travels in clear),
// so its values are judged unscrambled and the blocks scrambled again; the names
// and the lock record are not touched.
void limitStoredPreset(ParamImage& preset, const std::uint8_t* positions)
{
    const bool scrambled = IsImageLocked(preset);
    const std::uint8_t mask = dsplink::outputScrambleMask();
    auto flipOutputs = [&] {
        for (int j = 0; j < kOutputs; ++j)
            dsplink::scrambleBytes(std::span<std::uint8_t>(preset.output(j), kLockMarkerInBlock), mask);
    };
    if (scrambled)
        flipOutputs();
    limits::Preset(preset, positions);
    if (scrambled)
        flipOutputs();
}

void writeMapEntry(plat::ArchiveWriter& ar, const CrossoverRecord& r)
{
    // The file puts the slope before the family, the reverse of the record.
    ar.writeU16(r.highPassFreq);
    ar.writeU8(r.highPassSlope);
    ar.writeU8(r.highPassFamily);
    ar.writeU16(r.lowPassFreq);
    ar.writeU8(r.lowPassSlope);
    ar.writeU8(r.lowPassFamily);
}

CrossoverRecord readMapEntry(plat::ArchiveReader& ar)
{
    CrossoverRecord r;
    r.highPassFreq = ar.readU16();
    r.highPassSlope = ar.readU8();
    r.highPassFamily = ar.readU8();
    r.lowPassFreq = ar.readU16();
    r.lowPassSlope = ar.readU8();
    r.lowPassFamily = ar.readU8();
    return r;
}

std::uint8_t* modeRow(int row)
{
    return g_soundDelayField + row * kModeRowBytes;
}

} // namespace

// ---- Checks of file values ------------------------------------------------------------

int CheckedSpeakerCode(int code)
{
    return limits::SpeakerCode(code);
}

CrossoverRecord CheckedFileCrossover(const CrossoverRecord& in)
{
    return limits::Crossover(in);
}

void CheckPcSourceSet(std::uint8_t* set)
{
    // The view selects the source and the source type in its lists by these codes.
    if (set[kPcSourceInputByte] > kSourceCodeMax)
        set[kPcSourceInputByte] = kSourceCodeNone;
    if (set[kPcSourceTypeByte] > kSourceTypeMax && set[kPcSourceTypeByte] != kSourceTypeNone)
        set[kPcSourceTypeByte] = kSourceTypeNone;
}

void ApplyLockRecordForSave(ParamImage& image, bool locked, const std::string& password)
{
    std::uint8_t* rec = image.bytes + kLockRecordOffset;
    if (!locked) {
        rec[0] = kLockMarkerUnlocked;
        return;
    }
    // A password that does not fit is refused with the length notice and leaves
    // the buffer empty; the lock prompt only ever stores six characters.
    std::uint8_t buffer[kLockPasswordBufferSize] {};
    CopyStringToFixedBuffer(buffer, kLockPasswordBufferSize, password);
    rec[0] = kLockMarkerLocked;
    std::memcpy(rec + 2, buffer, kLockPasswordSize);
}

// ---- The document -----------------------------------------------------------------------

CKWM471Doc::CKWM471Doc() = default;

bool CKWM471Doc::OnNewDocument()
{
    m_title.clear();
    return true;
}

void CKWM471Doc::fillLiveImageForSave()
{
    std::lock_guard lock(g_sendLock);
    m_data.FillImage();
    // These writes change the live image itself, not only the file.
    ApplyLockRecordForSave(g_deviceImage, g_presetLocked != 0, g_presetPassword);
}

// ---- Single preset ------------------------------------------------------------------------

int CKWM471Doc::SerializePreset(plat::ArchiveWriter& ar)
{
    ar.writeString(kPresetFileMagic);
    ParamImage image;
    {
        std::lock_guard lock(g_sendLock);
        fillLiveImageForSave();
        image = g_deviceImage;
    }
    writeImage(ar, image);
    return 1;
}

int CKWM471Doc::SerializePreset(plat::ArchiveReader& ar)
{
    if (!magicMatches(ar, kPresetFileMagic))
        return 0;
    ParamImage image;
    readImage(ar, image);

    std::lock_guard lock(g_sendLock);
    g_deviceImage = image;
    g_presetLocked = IsImageLocked(g_deviceImage) ? 1 : 0;
    // The file holds no positions: the outputs keep theirs.
    limits::Preset(g_deviceImage, g_outputSpeakerType);
    m_data.LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
    return 1;
}

// ---- All presets -------------------------------------------------------------------------

int CKWM471Doc::SerializeAllPresets(plat::ArchiveWriter& ar)
{
    ar.writeString(kAllPresetsFileMagic);
    std::array<ParamImage, kMachinePresets> presets;
    ParamImage live;
    AllPresetsSystemTail tail;
    {
        std::lock_guard lock(g_sendLock);
        presets = g_machinePresets;
        fillLiveImageForSave();
        live = g_deviceImage;
        std::copy_n(g_pcSourceSet, kPcSourceSetSize, tail.pcSourceSet.begin());
        std::copy_n(g_systemData, kSystemDataSize, tail.systemData.begin());
        std::copy_n(g_systemSpkType, kFileSpeakerTypes, tail.speakerTypes.begin());
        std::copy_n(g_advSettings, kAdvSettingsSize, tail.advSettings.begin());
    }
    for (const ParamImage& p : presets)
        writeImage(ar, p);
    writeImage(ar, live);
    writeTail(ar, tail);
    return 1;
}

int CKWM471Doc::SerializeAllPresets(plat::ArchiveReader& ar)
{
    if (!magicMatches(ar, kAllPresetsFileMagic))
        return 0;
    std::array<ParamImage, kMachinePresets> presets;
    ParamImage live;
    AllPresetsSystemTail tail;
    for (ParamImage& p : presets)
        readImage(ar, p);
    readImage(ar, live);
    readTail(ar, tail);
    checkTail(tail);
    // Every image the file brings is limited alike, the stored presets included:
    // the all-presets send writes all seven to the device.
    const std::array<std::uint8_t, kOutputs> positions = positionsInForce(tail);
    limits::Preset(live, positions.data());
    for (ParamImage& p : presets)
        limitStoredPreset(p, positions.data());

    std::lock_guard lock(g_sendLock);
    g_machinePresets = presets;
    g_deviceImage = live;
    g_presetLocked = IsImageLocked(g_deviceImage) ? 1 : 0;
    std::copy(tail.pcSourceSet.begin(), tail.pcSourceSet.end(), g_pcSourceSet);
    std::copy(tail.systemData.begin(), tail.systemData.end(), g_systemData);
    std::copy(tail.speakerTypes.begin(), tail.speakerTypes.end(), g_systemSpkType);
    std::copy(tail.advSettings.begin(), tail.advSettings.end(), g_advSettings);
    m_data.LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindFile);
    return 1;
}

// ---- Output map --------------------------------------------------------------------------

int CKWM471Doc::SerializeOutputMap(plat::ArchiveWriter& ar)
{
    ar.writeString(kOutputMapFileMagic);
    std::array<std::uint8_t, kFileSpeakerTypes> types {};
    std::array<CrossoverRecord, kOutputs> crossovers {};
    {
        std::lock_guard lock(g_sendLock);
        std::copy_n(g_systemSpkType, kFileSpeakerTypes, types.begin());
        m_data.SaveCrossovers();
        crossovers = g_savedCrossovers;
    }
    ar.writeBytes(types);
    for (const CrossoverRecord& r : crossovers)
        writeMapEntry(ar, r);
    return 1;
}

int CKWM471Doc::SerializeOutputMap(plat::ArchiveReader& ar)
{
    if (!magicMatches(ar, kOutputMapFileMagic))
        return 0;
    std::array<std::uint8_t, kFileSpeakerTypes> types {};
    std::array<CrossoverRecord, kOutputs> crossovers {};
    ar.readBytes(types);
    for (CrossoverRecord& r : crossovers)
        r = readMapEntry(ar);
    for (std::uint8_t& code : types)
        code = static_cast<std::uint8_t>(CheckedSpeakerCode(code));
    for (CrossoverRecord& r : crossovers)
        r = CheckedFileCrossover(r);

    // The output page applies the map; the data set is not touched here.
    std::lock_guard lock(g_sendLock);
    std::copy(types.begin(), types.end(), g_systemSpkType);
    g_savedCrossovers = crossovers;
    return 1;
}

// ---- Mode file ---------------------------------------------------------------------------

int CKWM471Doc::SerializeModeTable(plat::ArchiveWriter& ar)
{
    std::array<std::uint8_t, kModeRowBytes> row {};
    std::uint8_t index = 0;
    {
        std::lock_guard lock(g_sendLock);
        index = g_modeIndex;
        if (index >= kModeTableRows)
            return 0;
        std::copy_n(modeRow(index), kModeRowBytes, row.begin());
    }
    ar.writeString(kModeFileMagic);
    ar.writeU8(index);
    ar.writeBytes(row);
    return 1;
}

int CKWM471Doc::SerializeModeTable(plat::ArchiveReader& ar)
{
    if (!magicMatches(ar, kModeFileMagic))
        return 0;
    const std::uint8_t index = ar.readU8();
    std::array<std::uint8_t, kModeRowBytes> row {};
    ar.readBytes(row);
    if (index >= kModeTableRows)
        return 0;
    // The current mode index is not changed.
    std::lock_guard lock(g_sendLock);
    std::copy(row.begin(), row.end(), modeRow(index));
    return 1;
}
