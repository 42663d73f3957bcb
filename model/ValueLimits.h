#pragma once
// The limits of every value the program takes from outside (a preset file or the
// device). A value outside its range is brought into it where it enters, so the
// model never holds, shows or sends back anything the device could not have
// accepted, and codes that index a table later always fit their table.
//
// These work on raw (unscrambled) blocks: a locked preset's output blocks travel
// scrambled, so limit them only after they have been unscrambled.

#include "model/ParamImage.h"

#include <cstdint>

namespace limits {

constexpr int kFreqMinHz = 20;
constexpr int kFreqMaxHz = 20000;
constexpr int kOutputGainMax = 600; // dB = value * 0.1 - 60
constexpr int kDelayMaxSteps = 960; // 1/48 ms steps, 20 ms
constexpr int kSpeakerCodeMax = 24;
constexpr int kMixLevelMax = 100;
constexpr int kLimiterThresholdMax = 420;
constexpr int kPhaseAngleMin = 20;
constexpr int kPhaseAngleMax = 200;
constexpr int kMusicGainMax = 600;
constexpr int kMasterVolumeMax = 66; // +6 dB
constexpr int kMasterVolumeDefault = 60; // 0 dB
constexpr int kHighUnitSlopeWhenOff = 7;

// A speaker position outside 0..24 becomes 0 (none).
int SpeakerCode(int code);
// Band: codes as BandRecord::Checked, the frequency into 20..20000 Hz.
BandRecord Band(const BandRecord& r);
// Crossover: families and slopes as CrossoverRecord::Checked; a high-pass below
// 20 Hz becomes 20 Hz, a low-pass below 20 Hz opens to 20000 Hz, anything above
// 20000 Hz becomes 20000 Hz.
CrossoverRecord Crossover(const CrossoverRecord& r);
// Limiter threshold 0..420, phase angle 20..200, phase frequency 20..20000 Hz.
LimiterRecord Limiter(const LimiterRecord& r);

// One output block of the image (296 bytes), in place. Channel j (0..11) bounds
// the link-group byte; output 0's lock record and the names are left alone.
void OutputBlock(std::uint8_t* block, int channel);
// One music input block (288 bytes), in place.
void MusicBlock(std::uint8_t* block);
// Every music input and output block of the image.
void Image(ParamImage& image);
// The crossover protection of high-frequency units: every output whose position
// (positions[j], twelve of them) is a tweeter position gets a high-pass of 20 Hz
// at least (a low-pass below 20 Hz then opens to 20000 Hz), and a high-pass that
// is off (slope code 8 or above) gets slope 7. Runs on a limited image.
void HighUnitCrossovers(ParamImage& image, const std::uint8_t* positions);
// A whole preset as it enters from a file or the device: Image, then
// HighUnitCrossovers for the positions that will be in force with it.
void Preset(ParamImage& image, const std::uint8_t* positions);
// Speaker positions as a file or the device sends them (g_systemSpkType).
void SpeakerCodes(std::uint8_t* codes, int count);

// Master volume (bytes 0-1 of g_systemData, 0..66): the strip cannot show a value
// above 66, which is taken as 60 (0 dB).
int MasterVolume(int volume);

// The rest of the system block (system item 5) as the program's own controls set
// it: the advanced settings' time (byte 2, 0.00..1.00 s), the noise threshold
// dialog's threshold (byte 3, -120..-40 dBu) and main-source attenuation (byte 5,
// 100..0 %), and the advanced settings' second threshold (byte 7, -120..-20 dBu).
constexpr int kSystemByte2Max = 100;
constexpr int kNoiseThresholdMax = 80;
constexpr int kSourceAttenuationMax = 100;
constexpr int kSystemByte7Max = 100;
// The advanced settings' g_advByteB (-120..0) and g_advByteD (2..30 s).
constexpr int kAdvByteBMax = 120;
constexpr int kAdvByteDMin = 2;
constexpr int kAdvByteDMax = 30;

// The eight bytes of g_systemData, in place: the master volume as MasterVolume,
// bytes 2, 3, 5 and 7 brought down to their maxima, the mixing flag (byte 4) and
// master on (byte 6) 0 or 1 (any other value reads as set, and as on).
void SystemData(std::uint8_t* block);
// The eight bytes of g_advSettings, in place: g_advByteB and g_advByteD into their
// ranges; the reserved bytes are kept as they stand.
void AdvSettings(std::uint8_t* block);

// Output gain and delay as the item writers put them into the image.
int OutputGain(int gain);
int Delay(int steps);

} // namespace limits
