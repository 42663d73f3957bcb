/*
 * Brings the values of preset, system and settings blocks into range, in place on the raw bytes.
 * Preset is the widest path: Image walks the music and output blocks, decoding bands, crossovers
 * and limiters into records, limiting copies and writing them back, and HighUnitCrossovers then
 * works on the result. Single bytes and words are limited directly in the block. The functions
 * keep no state between calls, so what matters is the order: limit first, then apply the high-unit
 * rule.
 */
#include "model/ValueLimits.h"

#include "model/InitAllData.h"

#include <algorithm>

namespace limits {

namespace {

std::uint8_t* item(std::uint8_t* block, int n)
{
    return block + n * kParamItemSize;
}

// Gives the two bytes a sign before they are clamped: 0xFFFF reads as -1 and ends at the lower
// limit, where 65535 would end at the upper one.
std::int16_t getS16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(ReadLe16(p));
}

// A switch byte (on, polarity, EQ mode) reads as set whenever it is not 0.
void limitFlag(std::uint8_t& b)
{
    b = b != 0 ? 1 : 0;
}

void atMost(std::uint8_t& b, int max)
{
    b = static_cast<std::uint8_t>(std::min<int>(b, max));
}

void limitBands(std::uint8_t* block, int count)
{
    for (int i = 0; i < count; ++i)
        Band(BandRecord::FromBytes(item(block, i))).ToBytes(item(block, i));
}

void limitCrossover(std::uint8_t* p)
{
    Crossover(CrossoverRecord::FromBytes(p)).ToBytes(p);
}

} // namespace

int SpeakerCode(int code)
{
    return code >= 0 && code <= kSpeakerCodeMax ? code : 0;
}

BandRecord Band(const BandRecord& in)
{
    BandRecord r = in.Checked();
    // Frequency 0 would reach log10 and a division in the response.
    r.freq = static_cast<std::uint16_t>(std::clamp<int>(r.freq, kFreqMinHz, kFreqMaxHz));
    return r;
}

CrossoverRecord Crossover(const CrossoverRecord& in)
{
    CrossoverRecord r = in.Checked();
    // A filter below 20 Hz is opened, not pulled to the nearest limit: a high-pass of 5 becomes
    // 20, but a low-pass of 0 becomes 20000, since 20 would cut nearly the whole band.
    if (r.highPassFreq < kFreqMinHz)
        r.highPassFreq = kFreqMinHz;
    if (r.lowPassFreq < kFreqMinHz)
        r.lowPassFreq = kFreqMaxHz;
    r.highPassFreq = std::min<std::uint16_t>(r.highPassFreq, kFreqMaxHz);
    r.lowPassFreq = std::min<std::uint16_t>(r.lowPassFreq, kFreqMaxHz);
    return r;
}

LimiterRecord Limiter(const LimiterRecord& in)
{
    LimiterRecord r = in;
    // Signed on the model's side: a value above 0x7FFF arrives negative there.
    auto limit = [](std::uint16_t v, int lo, int hi) {
        return static_cast<std::uint16_t>(std::clamp<int>(static_cast<std::int16_t>(v), lo, hi));
    };
    r.threshold = limit(r.threshold, 0, kLimiterThresholdMax);
    r.phaseAngle = limit(r.phaseAngle, kPhaseAngleMin, kPhaseAngleMax);
    r.phaseFreq = limit(r.phaseFreq, kFreqMinHz, kFreqMaxHz);
    return r;
}

int OutputGain(int gain)
{
    return std::clamp(gain, 0, kOutputGainMax);
}

int Delay(int steps)
{
    return std::clamp(steps, 0, kDelayMaxSteps);
}

void OutputBlock(std::uint8_t* block, int channel)
{
    limitBands(block, kOutputBands);

    std::uint8_t* basic = item(block, kOutItemBasic);
    limitFlag(basic[0]);
    limitFlag(basic[1]);
    // The sign matters for loudness: 0xFFFF is read as -1 and clamped to 0, which is -60 dB; read
    // unsigned it would end at 600, which is 0 dB.
    WriteLe16(basic + 2, OutputGain(getS16(basic + 2)));
    WriteLe16(basic + 4, Delay(getS16(basic + 4)));
    limitFlag(basic[6]);
    basic[7] = static_cast<std::uint8_t>(SpeakerCode(basic[7]));

    limitCrossover(item(block, kOutItemCrossover));
    for (int mix : { kOutItemMix1To8, kOutItemMix9To16 }) {
        std::uint8_t* p = item(block, mix);
        for (int i = 0; i < kParamItemSize; ++i)
            p[i] = std::min<std::uint8_t>(p[i], kMixLevelMax);
    }

    std::uint8_t* limiter = item(block, kOutItemLimiter);
    // Limiter bounds the threshold and the two phase fields, so byte 7 is checked separately, in
    // the block, after the record has been written back.
    Limiter(LimiterRecord::FromBytes(limiter)).ToBytes(limiter);
    // The link group names another output; one that names none stands alone.
    if (limiter[7] >= kOutputs)
        limiter[7] = static_cast<std::uint8_t>(std::clamp(channel, 0, kOutputs - 1));
}

void MusicBlock(std::uint8_t* block)
{
    limitBands(block, kMusicBands);
    std::uint8_t* basic = item(block, kMusicItemBasic);
    limitFlag(basic[1]);
    limitFlag(basic[2]);
    limitFlag(basic[3]);
    // Read unsigned, unlike the output gain: 0xFFFF ends at 600 here, not at 0.
    WriteLe16(basic + 6, std::min<int>(ReadLe16(basic + 6), kMusicGainMax));
    limitCrossover(item(block, kMusicItemCrossover));
}

void Image(ParamImage& image)
{
    for (int k = 0; k < kMusicInputs; ++k)
        MusicBlock(image.music(k));
    for (int j = 0; j < kOutputs; ++j)
        OutputBlock(image.output(j), j);
}

void HighUnitCrossovers(ParamImage& image, const std::uint8_t* positions)
{
    for (int j = 0; j < kOutputs; ++j) {
        if (!IsHighUnitSpeakerType(positions[j]))
            continue;
        std::uint8_t* x = item(image.output(j), kOutItemCrossover);
        CrossoverRecord r = CrossoverRecord::FromBytes(x);
        // After Image both frequencies are already 20 or more, so these tests change something
        // just for an image that was not limited first.
        if (r.highPassFreq < kFreqMinHz) {
            r.highPassFreq = kFreqMinHz;
            if (r.lowPassFreq < kFreqMinHz)
                r.lowPassFreq = kFreqMaxHz;
        }
        // A code past the table reads as off once limited, so it must not get
        // through here as a steepness the tweeter keeps.
        if (r.highPassSlope >= kSlopeCodeOff)
            r.highPassSlope = kHighUnitSlopeWhenOff;
        r.ToBytes(x);
    }
}

void Preset(ParamImage& image, const std::uint8_t* positions)
{
    // Codes are limited before the high-unit rule looks at them.
    Image(image);
    HighUnitCrossovers(image, positions);
}

int MasterVolume(int volume)
{
    return volume >= 0 && volume <= kMasterVolumeMax ? volume : kMasterVolumeDefault;
}

void SystemData(std::uint8_t* block)
{
    // The word is read unsigned, so 0xFFFF falls back to 60 just as 67 does; neither is pulled to
    // 66.
    WriteLe16(block + kSystemMasterVolumeByte, MasterVolume(ReadLe16(block + kSystemMasterVolumeByte)));
    atMost(block[kSystemSettingByte2], kSystemByte2Max);
    atMost(block[kSystemNoiseThresholdByte], kNoiseThresholdMax);
    limitFlag(block[kSystemSourcePickedByte]);
    atMost(block[kSystemNoiseValueByte], kSourceAttenuationMax);
    limitFlag(block[kSystemMasterOnByte]);
    atMost(block[kSystemSettingByte7], kSystemByte7Max);
}

void AdvSettings(std::uint8_t* block)
{
    atMost(block[kAdvByteBIndex], kAdvByteBMax);
    block[kAdvByteDIndex]
        = static_cast<std::uint8_t>(std::clamp<int>(block[kAdvByteDIndex], kAdvByteDMin, kAdvByteDMax));
}

void SpeakerCodes(std::uint8_t* codes, int count)
{
    for (int i = 0; i < count; ++i)
        codes[i] = static_cast<std::uint8_t>(SpeakerCode(codes[i]));
}

} // namespace limits
