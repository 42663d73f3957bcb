#pragma once
// Constant tables and small stateless conversions shared by the filters, the curve
// display, the faders and the numeric fields: the 241-point frequency grid every
// response is computed on, the Q of each bandwidth step, the graph mappings, the
// delay step and its distance stepping, and the fixed-length text fields of the
// parameter image (GBK bytes on the device side, UTF-8 in the program).

#include "model/ParamImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Frequency grid --------------------------------------------------------
constexpr int kCurvePoints = 241;
constexpr int kCurveLastIndex = kCurvePoints - 1;
extern const std::array<double, kCurvePoints> g_curveFreqs;

// ---- Bandwidth steps -------------------------------------------------------
// Bandwidth index i stands for 0.05 + 0.01 * i octaves.
constexpr int kQTableSize = 296;
constexpr int kQLastIndex = kQTableSize - 1;
constexpr double kBandwidthMinOct = 0.05;
constexpr double kBandwidthStepOct = 0.01;
constexpr double kBandwidthMaxOct = kBandwidthMinOct + kBandwidthStepOct * kQLastIndex; // 3.00
extern const std::array<double, kQTableSize> g_qTable;

// ---- Band frequency tables -------------------------------------------------
constexpr int kIso31Bands = 31;
extern const std::array<int, kIso31Bands> g_iso31Freqs;
constexpr int kEqBands15 = 15;
extern const std::array<int, kEqBands15> g_eqBandFreqs15;
constexpr int kEffectBands = 3;
extern const std::array<int, kEffectBands> g_effectBandFreqs;

// ---- Delay -----------------------------------------------------------------
constexpr double g_delayStepMs = 1.0 / 48.0; // one sample at 48 kHz
constexpr int kDelayMaxStep = 960; // 20 ms
constexpr double kDelayMaxMs = 20.0;
constexpr double kSoundTemperature = 75.0;
constexpr double kSoundSpeedBase = 331.0; // m/s, centimetre stepping
constexpr double kSoundSpeedBaseInch = 331.4; // m/s, inch stepping
// (331 + 0.6 * (T - 50)) m/s at the fixed T.
double SoundSpeed(double base = kSoundSpeedBase);

// ---- Lookups and graph mappings ---------------------------------------------
int QToIndex(double q);
// height / 24 * (12 - dB) + 0.5, truncated (every curve point of every filter
// goes through this, so it is inline). A value beyond int (or NaN) is limited.
inline int GainToGraphY(double dB, int height)
{
    const double y = height / 24.0 * (12.0 - dB) + 0.5;
    if (!(y > -1.0e9))
        return y == y ? -1000000000 : 0;
    return y < 1.0e9 ? static_cast<int>(y) : 1000000000;
}
inline float GainToGraphYF(double dB, int height)
{
    return static_cast<float>(height / 24.0 * (12.0 - dB));
}
double GraphYToGain(int y, int height);
int FreqToGraphX(double hz, int width);
float FreqToGraphXF(double hz, int width);
int GraphXToFreq(int x, int width);
// FreqToGraphX of every curve point (g_curveFreqs) at a plot width: every filter of
// every equaliser lays its curve out on the same columns.
const std::array<int, kCurvePoints>& CurvePointXs(int width);
int NearestFreqIndex(double hz);

// ---- Delay distance stepping (delta +1 or -1 per spin step) -------------------
int StepDelayByCentimetre(int step, int delta);
int StepDelayByInch(int step, int delta);
// Whole-number distance shown for a delay step ("%0.0f" of the real distance).
int DelayStepToCentimetre(int step);
int DelayStepToInch(int step);

// ---- Fixed-length text fields ------------------------------------------------
// A field holds GBK bytes, zero-filled; a full field carries no terminator and is
// never read past its size. The texts here are UTF-8.
//
// size - 1 bytes, ended at the first 0 byte, trimmed at both ends.
std::string FixedBufferToString(const char* field, int size);
std::string FixedBufferToString(const std::uint8_t* field, int size);
// All n bytes, ended at the first 0 byte, trimmed at both ends.
std::string FixedBufferToStringN(const char* field, int n);
std::string FixedBufferToStringN(const std::uint8_t* field, int n);
// Stores text when its GBK encoding is shorter than size bytes and zero-fills the
// rest; otherwise (or when GBK cannot encode it) the field keeps its old bytes and
// the "Char len error!" notice is requested without waiting for it. Returns true
// when the text was stored.
bool CopyStringToFixedBuffer(char* field, int size, std::string_view text);
bool CopyStringToFixedBuffer(std::uint8_t* field, int size, std::string_view text);

// Notice texts of a refused field.
constexpr const char* kTextCharLenErrorCn = "字符长度错误!";
constexpr const char* kTextCharLenErrorEn = "Char len error!";
constexpr int kNoticeCodePromptCn = -2;
constexpr int kNoticeCodePromptEn = -3;

// ---- Small tests -------------------------------------------------------------
constexpr int kStoredPresets = kMachinePresets;
constexpr int kPresetNameCompareLength = 13;
// 1 when the first length bytes of name (UTF-8, compared as GBK bytes) equal those
// of the name field of a stored preset other than exceptIndex (0-based).
int IsPresetNameTaken(int exceptIndex, std::string_view name, int storedPresets, int length);
int IsBlankText(std::string_view text);
// Compressor-ratio code snapping.
constexpr int kRatioMaxCode = 191;
int SnapRatio(int code);
int SnapRatioValue(int code);
// 1 when another output has the same group number in g_linkGroup.
int IsLinkGroupShared(int output);
// "延时(秒)=%f " of a performance-counter difference.
std::string DelayText(std::int64_t counterDifference);
// The text of a delay index in ms: above 476 the index less 466, else index x 0.021;
// one decimal from 10 ms up, three below, then "ms" ("9.996ms", "11.0ms").
std::string DelayIndexText(int index);
// `value` in `radix` (2..36; anything else gives an empty text) as itoa writes it:
// a minus sign only in radix 10, other radices show the 32-bit pattern. Hexadecimal
// comes upper-case with at least four digits ("00FF").
std::string IntToRadixText(int value, int radix);

// Trims spaces at both ends.
std::string TrimSpaces(std::string_view text);
