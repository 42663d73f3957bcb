/*
 * Finds blocks and items inside the parameter image and converts their bytes to and from band,
 * crossover, limiter and lock values. Address lookups all rest on shapeOf(), and a block type,
 * channel or item out of range ends as a null pointer. Reading a record and correcting it are
 * separate steps: FromBytes() takes the bytes as they are, and Checked() returns a corrected copy
 * where a record has one. The gain and bandwidth helpers translate between physical units and the
 * stored codes.
 */
#include "model/ParamImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Place of one block type in the image: offset is where channel 0 starts, size is the length of
// one channel's block.
struct BlockShape {
    int offset;
    int size;
    int channels;
};

BlockShape shapeOf(int blockType)
{
    switch (blockType) {
    case kBlockTypeMic:
        return { kMicBlockOffset, kMicBlockSize, 1 };
    case kBlockTypeEffect:
        return { kEffectBlockOffset, kEffectBlockSize, 1 };
    case kBlockTypeMusic:
        return { kMusicBlockOffset, kMusicBlockSize, kMusicInputs };
    case kBlockTypeOutput:
        return { kOutputBlockOffset, kOutputBlockSize, kOutputs };
    default:
        // Zero channels make blockOffset() refuse every channel of an unknown type, and
        // BlockSizeOf() reports 0 for it.
        return { 0, 0, 0 };
    }
}

int blockOffset(int blockType, int channel)
{
    const BlockShape s = shapeOf(blockType);
    if (channel < 0 || channel >= s.channels)
        return -1;
    return s.offset + s.size * channel;
}

// Accepts an item only when it fits whole. In a 288-byte music block with 8-byte items, item 35
// ends exactly at 288 and passes, while item 36 would end at 296 and gives -1.
int itemOffset(int blockType, int channel, int item)
{
    const int block = blockOffset(blockType, channel);
    if (block < 0 || item < 0 || (item + 1) * kParamItemSize > shapeOf(blockType).size)
        return -1;
    return block + item * kParamItemSize;
}

} // namespace

int BlockSizeOf(int blockType)
{
    return shapeOf(blockType).size;
}
int BlockChannelsOf(int blockType)
{
    return shapeOf(blockType).channels;
}

std::uint8_t* ParamImage::blockOf(int blockType, int channel)
{
    const int at = blockOffset(blockType, channel);
    return at < 0 ? nullptr : bytes + at;
}
const std::uint8_t* ParamImage::blockOf(int blockType, int channel) const
{
    const int at = blockOffset(blockType, channel);
    return at < 0 ? nullptr : bytes + at;
}
std::uint8_t* ParamImage::itemOf(int blockType, int channel, int item)
{
    const int at = itemOffset(blockType, channel, item);
    return at < 0 ? nullptr : bytes + at;
}
const std::uint8_t* ParamImage::itemOf(int blockType, int channel, int item) const
{
    const int at = itemOffset(blockType, channel, item);
    return at < 0 ? nullptr : bytes + at;
}

// ---- Band record -------------------------------------------------------------------
BandRecord BandRecord::FromBytes(const std::uint8_t* p)
{
    BandRecord r;
    r.freq = ReadLe16(p);
    r.gainCode = ReadLe16(p + 2);
    r.bandwidthIndex = ReadLe16(p + 4);
    r.slope = p[6];
    r.type = p[7];
    return r;
}

void BandRecord::ToBytes(std::uint8_t* p) const
{
    WriteLe16(p, freq);
    WriteLe16(p + 2, gainCode);
    WriteLe16(p + 4, bandwidthIndex);
    p[6] = slope;
    p[7] = type;
}

// Works on a copy, so the record as read stays available. The frequency passes through unchecked.
BandRecord BandRecord::Checked() const
{
    BandRecord r = *this;
    // The flat code is tested by itself so that it is kept whether or not it lies in the normal
    // gain range.
    if (r.gainCode != kBandGainCodeFlat
        && (r.gainCode < kBandGainCodeBase || r.gainCode > kBandGainCodeBase + kBandGainIndexMax))
        r.gainCode = kBandGainCodeFlat;
    r.bandwidthIndex = std::min<std::uint16_t>(r.bandwidthIndex, kBandwidthIndexMax);
    r.slope = std::min<std::uint8_t>(r.slope, kSlopeCodeMax);
    if (r.type > kBandTypeMax)
        r.type = 0;
    return r;
}

int BandGainCode(double dB, bool flat)
{
    // NaN is the one value that differs from itself; it is caught here because clamp would let it
    // through to the integer conversion.
    if (flat || !(dB == dB))
        return kBandGainCodeFlat;
    const double limited = std::clamp(dB, -20.0, 20.0);
    // Steps of 0.1 dB counted from -20 dB, with 0.5 added to round to the nearest: -3.5 dB gives
    // 165.5, cut to 165, and 0 dB gives 200.
    const int index = static_cast<int>((limited + 20.0) * 10.0 + 0.5);
    return kBandGainCodeBase + std::clamp(index, 0, kBandGainIndexMax);
}

double BandGainCodeToDb(int code)
{
    // Code 600 is 0 dB and each step is 0.1 dB, so 635 gives 3.5 dB. The code is not limited here.
    return code * 0.1 - 60.0;
}

int BandGainIndexOfCode(int code)
{
    return std::clamp(code - kBandGainCodeBase, 0, kBandGainIndexMax);
}

int BandwidthIndexOfOctaves(double octaves)
{
    if (!(octaves == octaves))
        return 0;
    // Steps of 0.01 octave from 0.05. The extra 0.05 of a step keeps a rounding error from
    // dropping an exact value one index: 1.00 octave gives about 95.05, cut to 95.
    const double raw = (octaves - 0.05) / 0.01 + 0.05;
    if (raw <= 0.0)
        return 0;
    // The inner limit comes before the cast because converting a double beyond the range of int is
    // undefined; the outer one applies the real maximum.
    return std::min(static_cast<int>(std::min(raw, 1.0e6)), kBandwidthIndexMax);
}

double BandwidthOctavesOfIndex(int index)
{
    return 0.05 + 0.01 * std::clamp(index, 0, kBandwidthIndexMax);
}

void WriteFlatBand(std::uint8_t* p, int freq, int bandwidthIndex)
{
    BandRecord r;
    r.freq = static_cast<std::uint16_t>(freq);
    r.gainCode = kBandGainCodeFlat;
    r.bandwidthIndex = static_cast<std::uint16_t>(bandwidthIndex);
    r.ToBytes(p);
}

// ---- Crossover record -------------------------------------------------------------
CrossoverRecord CrossoverRecord::FromBytes(const std::uint8_t* p)
{
    CrossoverRecord r;
    r.highPassFreq = ReadLe16(p);
    r.highPassFamily = p[2];
    r.highPassSlope = p[3];
    r.lowPassFreq = ReadLe16(p + 4);
    r.lowPassFamily = p[6];
    r.lowPassSlope = p[7];
    return r;
}

// High-pass takes bytes 0 to 3 and low-pass bytes 4 to 7, each as frequency, family, slope.
// FromBytes() relies on the same layout.
void CrossoverRecord::ToBytes(std::uint8_t* p) const
{
    WriteLe16(p, highPassFreq);
    p[2] = highPassFamily;
    p[3] = highPassSlope;
    WriteLe16(p + 4, lowPassFreq);
    p[6] = lowPassFamily;
    p[7] = lowPassSlope;
}

CrossoverRecord CrossoverRecord::Checked() const
{
    CrossoverRecord r = *this;
    // An unknown family falls back to the first one; an unknown slope switches the
    // filter off rather than inventing a steepness.
    if (r.highPassFamily > kFamilyCodeMax)
        r.highPassFamily = 0;
    if (r.lowPassFamily > kFamilyCodeMax)
        r.lowPassFamily = 0;
    if (r.highPassSlope > kSlopeCodeMax)
        r.highPassSlope = kSlopeCodeOff;
    if (r.lowPassSlope > kSlopeCodeMax)
        r.lowPassSlope = kSlopeCodeOff;
    return r;
}

// ---- Limiter record -------------------------------------------------------------
LimiterRecord LimiterRecord::FromBytes(const std::uint8_t* p)
{
    return { ReadLe16(p), ReadLe16(p + 2), ReadLe16(p + 4) };
}

// Fills six bytes; whatever follows them in the item is left alone.
void LimiterRecord::ToBytes(std::uint8_t* p) const
{
    WriteLe16(p, threshold);
    WriteLe16(p + 2, phaseAngle);
    WriteLe16(p + 4, phaseFreq);
}

// ---- Lock record -------------------------------------------------------------------
bool IsImageLocked(const ParamImage& image)
{
    // Any marker other than the unlocked one counts as locked, not just kLockMarkerLocked.
    return image.bytes[kLockRecordOffset] != kLockMarkerUnlocked;
}

// Changes the marker byte alone, so the stored password survives; WriteLockRecord() replaces both.
void WriteLockMarker(ParamImage& image, bool locked)
{
    image.bytes[kLockRecordOffset] = locked ? kLockMarkerLocked : kLockMarkerUnlocked;
}

void WriteLockRecord(ParamImage& image, bool locked, const char* password)
{
    std::uint8_t* rec = image.bytes + kLockRecordOffset;
    rec[0] = locked ? kLockMarkerLocked : kLockMarkerUnlocked;
    rec[1] = 0;
    std::uint8_t* pw = rec + 2;
    // Clearing the field first keeps the tail of a longer old password from remaining behind a
    // shorter new one. A null password leaves it all zero.
    std::fill(pw, pw + kLockPasswordSize, std::uint8_t { 0 });
    for (int i = 0; password != nullptr && i < kLockPasswordSize && password[i] != '\0'; ++i)
        pw[i] = static_cast<std::uint8_t>(password[i]);
}

// Writes no terminator: the returned count is the only length, and out6 needs room for
// kLockPasswordSize characters. A password that fills the field has no zero after it, so the size
// test ends the loop.
std::size_t ReadLockPassword(const ParamImage& image, char* out6)
{
    const std::uint8_t* pw = image.bytes + kLockRecordOffset + 2;
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(kLockPasswordSize) && pw[n] != 0) {
        out6[n] = static_cast<char>(pw[n]);
        ++n;
    }
    return n;
}
