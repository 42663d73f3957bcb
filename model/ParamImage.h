#pragma once
// The device's parameter image: 5000 bytes that mirror one preset byte for byte.
// Every parameter sits in an 8-byte item slot inside the block of its channel; item
// n of a block occupies bytes 8n..8n+7. All 16-bit fields are little-endian, so the
// records below are read and written through explicit byte codecs and never by
// casting the image.

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- Block types of the frames -------------------------------------------------
constexpr int kBlockTypeMic = 1;
constexpr int kBlockTypeEffect = 2;
constexpr int kBlockTypeMusic = 3;
constexpr int kBlockTypeOutput = 4;
constexpr int kBlockTypeSystem = 9;

// ---- Image layout ----------------------------------------------------------------
constexpr int kParamItemSize = 8;
constexpr int kParamImageSize = 5000;

constexpr int kPresetNameOffset = 0;
constexpr int kPresetNameSize = 16; // 15 characters and a 0 byte
constexpr int kImageReservedOffset = 16;
constexpr int kImageReservedSize = 16;

constexpr int kEffectBlockOffset = 32;
constexpr int kEffectBlockSize = 152; // items 0..18
constexpr int kMicBlockOffset = 184;
constexpr int kMicBlockSize = 112; // items 0..13
constexpr int kMusicInputs = 4;
constexpr int kMusicBlockOffset = 296;
constexpr int kMusicBlockSize = 288; // items 0..35
constexpr int kOutputs = 12;
constexpr int kOutputBlockOffset = 1448;
constexpr int kOutputBlockSize = 296; // items 0..36
constexpr int kMachinePresets = 6;

constexpr int ImageMusicOffset(int k)
{
    return kMusicBlockOffset + kMusicBlockSize * k;
}
constexpr int ImageOutputOffset(int j)
{
    return kOutputBlockOffset + kOutputBlockSize * j;
}

static_assert(kEffectBlockOffset == kImageReservedOffset + kImageReservedSize);
static_assert(kMicBlockOffset == kEffectBlockOffset + kEffectBlockSize);
static_assert(kMusicBlockOffset == kMicBlockOffset + kMicBlockSize);
static_assert(kOutputBlockOffset == ImageMusicOffset(kMusicInputs));
static_assert(ImageOutputOffset(kOutputs) == kParamImageSize);

// ---- Items of the blocks ------------------------------------------------------------
// Output block.
constexpr int kOutputBands = 31;
constexpr int kOutItemBasic = 31; // on, polarity, gain, delay, EQ mode, speaker type
constexpr int kOutItemCrossover = 32;
constexpr int kOutItemMix1To8 = 33;
constexpr int kOutItemMix9To16 = 34;
constexpr int kOutItemLimiter = 35; // threshold, phase angle, phase frequency, -, link group
constexpr int kOutItemName = 36;
constexpr int kOutNameSize = 8; // 7 characters and a 0 byte
constexpr int kOutBasicEqModeByte = kOutItemBasic * kParamItemSize + 6; // 254
constexpr int kOutBasicSpeakerTypeByte = kOutItemBasic * kParamItemSize + 7; // 255
constexpr int kOutLinkGroupByte = kOutItemLimiter * kParamItemSize + 7; // 287
// Music input block.
constexpr int kMusicBands = 31;
constexpr int kMusicItemBasic = 31;
constexpr int kMusicItemCrossover = 32;
constexpr int kMusicItemThreshold = 33;
constexpr int kMusicItemExtra = 34;
constexpr int kMusicItemName = 35;
constexpr int kMusicBasicEqModeByte = kMusicItemBasic * kParamItemSize + 2;
// Microphone block.
constexpr int kMicBands = 9;
constexpr int kMicItemBasic = 9;
constexpr int kMicItemCrossover = 10;
constexpr int kMicItemThreshold = 11;
constexpr int kMicItemExtra = 12;
constexpr int kMicItemName = 13;
// Effect block.
constexpr int kEffectBandRecords = 3;
constexpr int kEffectItemCrossover = 15;
constexpr int kEffectItemValues1 = 16;
constexpr int kEffectItemValues2 = 17;
constexpr int kEffectItemName = 18;
constexpr int kChannelNameSize = 8; // names of the inputs and the effect block

// ---- Lock record --------------------------------------------------------------------
// Output 0's name item doubles as the lock record whenever a preset travels as a
// whole: the first byte is the marker, the next one unused, then six password
// characters. The marker is the one byte of the output blocks that is never
// scrambled, so a receiver can tell a locked preset before it unscrambles.
constexpr int kLockRecordOffset = kOutputBlockOffset + kOutItemName * kParamItemSize; // 1736
constexpr int kLockMarkerInBlock = kOutItemName * kParamItemSize; // 288
constexpr int kLockPasswordInBlock = kLockMarkerInBlock + 2; // 290
constexpr int kLockPasswordSize = 6;
constexpr std::uint8_t kLockMarkerUnlocked = 0x20; // ' '
constexpr std::uint8_t kLockMarkerLocked = 0x21; // '!'

// ---- The image -----------------------------------------------------------------
struct ParamImage {
    std::uint8_t bytes[kParamImageSize] {};

    constexpr std::uint8_t* data() { return bytes; }
    constexpr const std::uint8_t* data() const { return bytes; }
    static constexpr std::size_t size() { return kParamImageSize; }

    constexpr std::uint8_t* presetName() { return bytes + kPresetNameOffset; }
    constexpr const std::uint8_t* presetName() const { return bytes + kPresetNameOffset; }
    constexpr std::uint8_t* effect() { return bytes + kEffectBlockOffset; }
    constexpr const std::uint8_t* effect() const { return bytes + kEffectBlockOffset; }
    constexpr std::uint8_t* mic() { return bytes + kMicBlockOffset; }
    constexpr const std::uint8_t* mic() const { return bytes + kMicBlockOffset; }
    // k 0..3 and j 0..11; callers that take a channel number from outside use
    // blockOf(), which refuses one out of range.
    constexpr std::uint8_t* music(int k) { return bytes + ImageMusicOffset(k); }
    constexpr const std::uint8_t* music(int k) const { return bytes + ImageMusicOffset(k); }
    constexpr std::uint8_t* output(int j) { return bytes + ImageOutputOffset(j); }
    constexpr const std::uint8_t* output(int j) const { return bytes + ImageOutputOffset(j); }

    // The block of (block type, channel) or nullptr when there is no such block.
    std::uint8_t* blockOf(int blockType, int channel);
    const std::uint8_t* blockOf(int blockType, int channel) const;
    // The 8 bytes of (block type, channel, item) or nullptr when the item lies
    // outside its block.
    std::uint8_t* itemOf(int blockType, int channel, int item);
    const std::uint8_t* itemOf(int blockType, int channel, int item) const;
};
static_assert(sizeof(ParamImage) == kParamImageSize);

// Size in bytes of the block of a block type (0 for none).
int BlockSizeOf(int blockType);
// Number of channels of a block type (0 for none).
int BlockChannelsOf(int blockType);

// ---- 16-bit fields ------------------------------------------------------------------
inline std::uint16_t ReadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void WriteLe16(std::uint8_t* p, int v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// ---- Band record (one equaliser band, 8 bytes) ---------------------------------------
constexpr int kBandGainCodeFlat = 600;
constexpr int kBandGainCodeBase = 400; // gain index 0 = -20 dB
constexpr int kBandGainIndexMax = 400; // +20 dB
constexpr int kBandwidthIndexMax = 295; // 3.00 octaves
constexpr int kBandTypeMax = 2; // parametric, low shelf, high shelf
constexpr int kFamilyCodeMax = 2; // Linkwitz-Riley, Butterworth, Bessel
constexpr int kSlopeCodeMax = 8; // 8 switches a crossover filter off
constexpr int kSlopeCodeOff = 8;

struct BandRecord {
    std::uint16_t freq = 0; // reference (sent) frequency in Hz
    std::uint16_t gainCode = kBandGainCodeFlat;
    std::uint16_t bandwidthIndex = 0; // 0.05 + 0.01 * index octaves
    std::uint8_t slope = 0;
    std::uint8_t type = 0;

    static BandRecord FromBytes(const std::uint8_t* p);
    void ToBytes(std::uint8_t* p) const;
    // Codes that index a table later (bandwidth, slope, type) limited to their
    // tables; a gain code outside 400..800 other than the flat code becomes flat.
    // Applied wherever a record arrives from a file or the device.
    BandRecord Checked() const;
    bool operator==(const BandRecord&) const = default;
};

// Gain code of a band: flat gives 600; otherwise 400 + the whole part of
// (dB + 20) * 10 + 0.5, the gain limited to +-20 dB first.
int BandGainCode(double dB, bool flat);
// dB of a gain code (code * 0.1 - 60); 600 reads as 0 dB.
double BandGainCodeToDb(int code);
// Gain index (0..400) of a gain code, the code limited to 400..800.
int BandGainIndexOfCode(int code);
// Bandwidth index: the whole part of (octaves - 0.05) / 0.01 + 0.05, limited to
// 0..295; and back.
int BandwidthIndexOfOctaves(double octaves);
double BandwidthOctavesOfIndex(int index);

// The flat band the start-up defaults write: 1000 Hz, flat, index 0, slope 0, type 0.
constexpr std::uint16_t kFlatBandFreq = 1000;
void WriteFlatBand(std::uint8_t* p, int freq = kFlatBandFreq, int bandwidthIndex = 0);

// ---- Crossover record (high-pass and low-pass, 8 bytes) -------------------------------
struct CrossoverRecord {
    std::uint16_t highPassFreq = 0;
    std::uint8_t highPassFamily = 0;
    std::uint8_t highPassSlope = 0;
    std::uint16_t lowPassFreq = 0;
    std::uint8_t lowPassFamily = 0;
    std::uint8_t lowPassSlope = 0;

    static CrossoverRecord FromBytes(const std::uint8_t* p);
    void ToBytes(std::uint8_t* p) const;
    // Family and slope codes limited to their tables (see BandRecord::Checked).
    CrossoverRecord Checked() const;
    bool operator==(const CrossoverRecord&) const = default;
};

// ---- Limiter record (first six bytes of output item 35) -------------------------------
struct LimiterRecord {
    std::uint16_t threshold = 0; // 0..420, dBu = value * 0.1 - 30
    std::uint16_t phaseAngle = 0; // 20..200
    std::uint16_t phaseFreq = 0; // 20..20000 Hz

    static LimiterRecord FromBytes(const std::uint8_t* p);
    void ToBytes(std::uint8_t* p) const;
    bool operator==(const LimiterRecord&) const = default;
};

// ---- Lock record -------------------------------------------------------------------
// Any marker other than ' ' counts as locked.
bool IsImageLocked(const ParamImage& image);
// Writes the marker, the unused byte 0 and the first six bytes of the password
// (zero-filled when shorter) into output 0's item 36.
void WriteLockRecord(ParamImage& image, bool locked, const char* password);
// Marker only; the rest of the item is left as it is.
void WriteLockMarker(ParamImage& image, bool locked);
// The six password bytes, up to the first 0 byte.
std::size_t ReadLockPassword(const ParamImage& image, char* out6);

// ---- System items (block type 9) -------------------------------------------------------
constexpr int kSysItemName = 0;
constexpr int kSysItemInputSource = 2;
constexpr int kSysItemStatus = 3;
constexpr int kSysItemVersion = 4;
constexpr int kSysItemMaster = 5;
constexpr int kSysItemSpeakerTypesLow = 6;
constexpr int kSysItemSpeakerTypesHigh = 7;
constexpr int kSysItemCurrentPreset = 52;
constexpr int kSysItemModeTable = 64;

constexpr int kPcSourceSetSize = 8;
constexpr int kPcSourceInputByte = 0;
constexpr int kPcSourceTypeByte = 1;
constexpr int kSystemDataSize = 8;
constexpr int kSystemMasterVolumeByte = 0; // 16-bit
constexpr int kSystemSettingByte2 = 2;
constexpr int kSystemNoiseThresholdByte = 3;
constexpr int kSystemSourcePickedByte = 4;
constexpr int kSystemNoiseValueByte = 5;
constexpr int kSystemMasterOnByte = 6;
constexpr int kSystemSettingByte7 = 7;
constexpr int kSystemSpkTypeSize = 16;
constexpr int kDeviceVersionSize = 12; // 11 characters and a 0 byte
constexpr int kDeviceVersionTextSize = 11;
constexpr int kDeviceStatusEntries = 35;
constexpr int kSoundDelayFieldSize = 98;
constexpr int kModeTableRows = 4;
constexpr int kModeTableColumns = 12;
constexpr int kModeIndexByte = 96;
constexpr int kAdvSettingsSize = 8;
constexpr int kAdvByteBIndex = 5;
constexpr int kAdvByteDIndex = 7;
