/*
 * Holds the frequency and Q tables and the conversions built on them: between plot pixels and
 * frequency or gain, between delay steps and whole centimetres or inches, and between fixed-size
 * GBK fields and UTF-8 strings. The delay functions turn a step into milliseconds, then into a
 * rounded distance, and walk step by step until that distance changes. The text readers all pass
 * through one helper that cuts, decodes and trims a field. Smaller helpers snap ratio codes, look
 * for duplicate preset names and shared link groups, and format numbers. Apart from a per-thread
 * cache of curve positions, nothing here keeps state of its own.
 */
#include "model/DataDefine.h"

#include "model/ChannelText.h"
#include "model/Globals.h"
#include "model/ParamImage.h"
#include "platform/Gbk.h"
#include "platform/UserNotice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// clang-format off
const std::array<double, kCurvePoints> g_curveFreqs = {
    19.7, 20.3, 20.9, 21.5, 22.1, 22.7, 23.4, 24.1, 24.8, 25.5, 26.3, 27,
    27.8, 28.7, 29.5, 30.4, 31.3, 32.2, 33.1, 34.1, 35.1, 36.1, 37.2, 38.3,
    39.4, 40.5, 41.7, 42.9, 44.2, 45.5, 46.8, 48.2, 49.6, 51.1, 52.6, 54.1,
    55.7, 57.3, 59, 60.7, 62.5, 64.3, 66.2, 68.2, 70.2, 72.2, 74.3, 76.5,
    78.7, 81.1, 83.4, 85.9, 88.4, 91, 93.6, 96.4, 99.2, 102, 105, 108,
    111, 115, 118, 121, 125, 129, 132, 136, 140, 144, 149, 153,
    158, 162, 167, 172, 179, 182, 187, 193, 198, 204, 210, 216,
    223, 229, 236, 243, 250, 257, 265, 273, 281, 289, 297, 306,
    315, 324, 334, 344, 354, 364, 375, 386, 397, 409, 420, 433,
    445, 459, 472, 486, 500, 515, 530, 545, 561, 578, 595, 612,
    630, 648, 667, 687, 707, 728, 749, 771, 794, 817, 841, 866,
    891, 917, 944, 972, 1000, 1030, 1060, 1090, 1123, 1155, 1190, 1224,
    1260, 1297, 1335, 1374, 1414, 1456, 1498, 1542, 1587, 1634, 1682, 1731,
    1782, 1834, 1888, 1943, 2000, 2059, 2119, 2181, 2245, 2311, 2378, 2448,
    2520, 2594, 2670, 2748, 2828, 2911, 2997, 3084, 3175, 3268, 3364, 3462,
    3564, 3668, 3776, 3886, 4000, 4117, 4238, 4362, 4490, 4621, 4757, 4896,
    5000, 5187, 5339, 5496, 5657, 5823, 5993, 6169, 6350, 6536, 6727, 6924,
    7127, 7336, 7551, 7772, 8000, 8234, 8476, 8724, 8980, 9243, 9514, 9792,
    10079, 10374, 10679, 10992, 11314, 11645, 11987, 12338, 12699, 13071, 13454, 13849,
    14254, 14672, 15102, 15545, 16000, 16469, 16951, 17448, 17959, 18486, 19027, 19585,
    20000,
};

// Q = sqrt(2^N) / (2^N - 1) for N = 0.05 + 0.01 i octaves, to three decimals.
const std::array<double, kQTableSize> g_qTable = {
    28.852, 24.043, 20.608, 18.031, 16.027, 14.424, 13.112, 12.019, 11.094, 10.301,
    9.614, 9.012, 8.482, 8.010, 7.588, 7.208, 6.864, 6.551, 6.266, 6.004,
    5.764, 5.541, 5.336, 5.144, 4.966, 4.800, 4.645, 4.499, 4.362, 4.233,
    4.112, 3.997, 3.889, 3.786, 3.688, 3.595, 3.507, 3.423, 3.343, 3.266,
    3.193, 3.123, 3.056, 2.992, 2.930, 2.871, 2.814, 2.759, 2.707, 2.656,
    2.607, 2.560, 2.515, 2.471, 2.428, 2.387, 2.348, 2.309, 2.272, 2.236,
    2.201, 2.167, 2.134, 2.102, 2.071, 2.041, 2.012, 1.983, 1.955, 1.928,
    1.902, 1.877, 1.852, 1.827, 1.804, 1.780, 1.758, 1.736, 1.714, 1.693,
    1.673, 1.653, 1.633, 1.614, 1.596, 1.577, 1.559, 1.542, 1.525, 1.508,
    1.492, 1.475, 1.460, 1.444, 1.429, 1.414, 1.400, 1.385, 1.371, 1.358,
    1.344, 1.331, 1.318, 1.305, 1.293, 1.280, 1.268, 1.256, 1.245, 1.233,
    1.222, 1.211, 1.200, 1.189, 1.179, 1.168, 1.158, 1.148, 1.138, 1.128,
    1.119, 1.109, 1.100, 1.091, 1.082, 1.073, 1.064, 1.056, 1.047, 1.039,
    1.031, 1.023, 1.015, 1.007, 0.999, 0.991, 0.984, 0.976, 0.969, 0.961,
    0.954, 0.947, 0.940, 0.933, 0.927, 0.920, 0.913, 0.907, 0.900, 0.894,
    0.887, 0.881, 0.875, 0.869, 0.863, 0.857, 0.851, 0.845, 0.840, 0.834,
    0.828, 0.823, 0.817, 0.812, 0.807, 0.801, 0.796, 0.791, 0.786, 0.781,
    0.776, 0.771, 0.766, 0.761, 0.757, 0.752, 0.747, 0.742, 0.738, 0.733,
    0.729, 0.724, 0.720, 0.716, 0.711, 0.707, 0.703, 0.699, 0.695, 0.690,
    0.686, 0.682, 0.678, 0.674, 0.671, 0.667, 0.663, 0.659, 0.655, 0.652,
    0.648, 0.644, 0.641, 0.637, 0.633, 0.630, 0.626, 0.623, 0.620, 0.616,
    0.613, 0.609, 0.606, 0.603, 0.600, 0.596, 0.593, 0.590, 0.587, 0.584,
    0.581, 0.577, 0.574, 0.571, 0.568, 0.565, 0.563, 0.560, 0.557, 0.554,
    0.551, 0.548, 0.545, 0.543, 0.540, 0.537, 0.534, 0.532, 0.529, 0.526,
    0.524, 0.521, 0.518, 0.516, 0.513, 0.511, 0.508, 0.506, 0.503, 0.501,
    0.498, 0.496, 0.493, 0.491, 0.489, 0.486, 0.484, 0.482, 0.479, 0.477,
    0.475, 0.473, 0.470, 0.468, 0.466, 0.464, 0.461, 0.459, 0.457, 0.455,
    0.453, 0.451, 0.449, 0.447, 0.445, 0.442, 0.440, 0.438, 0.436, 0.434,
    0.432, 0.430, 0.428, 0.427, 0.425, 0.423, 0.421, 0.419, 0.417, 0.415,
    0.413, 0.411, 0.410, 0.408, 0.406, 0.404,
};
// clang-format on

const std::array<int, kIso31Bands> g_iso31Freqs = { 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500,
    630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 };

// The bands are evenly spaced on a log scale: 14 steps, each a factor of 1000^(1/14) or about
// 1.638, cut to whole hertz. So 20 leads to 32.76, kept as 32, then 53.65, kept as 53.
const std::array<int, kEqBands15> g_eqBandFreqs15
    = { 20, 32, 53, 87, 143, 235, 386, 632, 1035, 1696, 2778, 4551, 7455, 12210, 20000 };

const std::array<int, kEffectBands> g_effectBandFreqs = { 100, 1000, 10000 };

double SoundSpeed(double base)
{
    // The speed changes by 0.6 for each unit of temperature, and a kSoundTemperature of 50 leaves
    // the base as it is.
    return base + 0.6 * (kSoundTemperature - 50.0);
}

// The table falls as the index rises, so the first entry not above q is the answer: 1.414 gives
// index 95, while 1.41 moves on to 96 (1.400). A q above the whole table gives 0; one below it, or
// a NaN, gives the last index.
int QToIndex(double q)
{
    for (int i = 0; i < kQTableSize; ++i)
        if (g_qTable[i] <= q)
            return i;
    return kQLastIndex;
}

namespace {

// Keeps a real value inside the range of int before a truncating conversion, so a
// stray value (NaN, huge) never makes the conversion undefined.
int truncToInt(double v)
{
    // Only a NaN differs from itself, and it has to be caught here because std::clamp would hand
    // it on to the conversion.
    if (!(v == v))
        return 0;
    constexpr double lim = 1.0e9;
    return static_cast<int>(std::clamp(v, -lim, lim));
}

} // namespace

// Maps the plot's top to +12 dB and its bottom to -12 dB, then moves the result half a unit away
// from zero so that truncating it to an integer rounds to the nearest dB. With height 240, y = 25
// is 9.5 dB and returns 10.0; the top returns 12.5. The middle line returns -0.5 and a zero height
// 0.5, both of which truncate to 0.
double GraphYToGain(int y, int height)
{
    if (height == 0)
        return 0.5;
    const double g = 12.0 - 24.0 * y / height;
    return g > 0 ? g + 0.5 : g - 0.5;
}

float FreqToGraphXF(double hz, int width)
{
    // Written as a negated test so that a NaN is turned away together with zero and negative
    // frequencies, before the logarithm.
    if (!(hz > 0))
        return 0.0f;
    // The plot spans three decades, 20 Hz to 20 kHz, each width / 3 pixels wide. That division is
    // in integers, so widths of 600 and 602 both give 200 pixels a decade.
    return static_cast<float>(std::log10(hz / 20.0) * (width / 3));
}

int FreqToGraphX(double hz, int width)
{
    if (!(hz > 0))
        return 0;
    return truncToInt(std::log10(hz / 20.0) * (width / 3));
}

// The returned reference points at the calling thread's own table, so its contents change when the
// same thread asks for another width. Copy the values if two widths are needed at once.
const std::array<int, kCurvePoints>& CurvePointXs(int width)
{
    // One table per thread, for the last width asked for (the plots share one).
    thread_local int cachedWidth = -1;
    thread_local std::array<int, kCurvePoints> xs {};
    if (width != cachedWidth) {
        for (int i = 0; i < kCurvePoints; ++i)
            xs[static_cast<std::size_t>(i)] = FreqToGraphX(g_curveFreqs[static_cast<std::size_t>(i)], width);
        // Recorded only after the table is filled, so the remembered width always describes the
        // values in it.
        cachedWidth = width;
    }
    return xs;
}

// Inverse of FreqToGraphX with the same width / 3 pixels a decade: at width 600, x = 200 gives 200
// Hz. Positions outside the plot are held to 20 or 20000 Hz.
int GraphXToFreq(int x, int width)
{
    const int third = width / 3;
    // A width under 3 leaves no pixels for a decade and would divide by zero below, so x only
    // picks one end of the range.
    if (third == 0)
        return x > 0 ? 20000 : 20;
    const double f = 20.0 * std::pow(10.0, static_cast<double>(x) / third);
    return truncToInt(std::clamp(f, 20.0, 20000.0));
}

// Relies on g_curveFreqs rising: the first point not below hz and the one before it are the only
// candidates. 1010 lies 10 above 1000 and 20 below 1030, so it takes the index of 1000; 1015 is a
// tie and takes that of 1030. Anything above the table gives the last index.
int NearestFreqIndex(double hz)
{
    for (int i = 0; i < kCurvePoints; ++i) {
        if (g_curveFreqs[i] < hz)
            continue;
        if (i == 0)
            return 0;
        // An exact tie goes to the higher point.
        return (hz - g_curveFreqs[i - 1] < g_curveFreqs[i] - hz) ? i - 1 : i;
    }
    return kCurveLastIndex;
}

// ---- Delay distance stepping ----------------------------------------------------

namespace {

// 3.2808 feet to the metre times 12, or 39.3696 inches.
constexpr double kMetresToInches = 3.2808 * 12.0;

double stepToMs(int step)
{
    return step >= kDelayMaxStep ? kDelayMaxMs : step * g_delayStepMs;
}

// The last step carries the exact 20 ms, and the inch display of it uses the
// 331.4 m/s speed; every other step uses 331 m/s.
double distanceCm(double ms)
{
    // Speed divided by 1000 is metres per millisecond, and the final 100 turns metres into
    // centimetres: at 331 m/s, 10 ms is 331 cm.
    return SoundSpeed() / 1000.0 * ms * 100.0;
}

double distanceInch(int step, double ms)
{
    const double speed = step >= kDelayMaxStep ? SoundSpeed(kSoundSpeedBaseInch) : SoundSpeed();
    return speed / 1000.0 * ms * kMetresToInches;
}

// "%0.0f" and read back: round half to even, as the formatted text does.
int wholeUnits(double v)
{
    return truncToInt(std::nearbyint(v));
}

int msToStep(double ms)
{
    if (ms >= kDelayMaxMs)
        return kDelayMaxStep;
    // There are 48 steps to the millisecond, so 10 ms becomes step 480. The top of the range was
    // handled above, as the last step stands for kDelayMaxMs and not for a multiple of the step
    // time.
    return std::clamp(truncToInt(std::nearbyint(ms * 48.0)), 0, kDelayMaxStep);
}

struct StepSearch {
    int evaluated; // the last step whose distance was computed
    int distance; // its whole-unit distance
    int final; // where the walk stopped (0 or the last step when clamped)
};

// Walks from step in the direction of delta until the whole-unit distance changes
// by one, or the walk runs off either end.
template <typename Distance> StepSearch searchDistanceChange(int step, int dir, Distance distance)
{
    // The caller must have ruled out atEnd first, since the first candidate, step + dir, is
    // evaluated before either bound is tested.
    const int d0 = distance(step);
    StepSearch r { step, d0, step + dir };
    for (;;) {
        r.distance = distance(r.final);
        r.evaluated = r.final;
        if (dir > 0 ? r.distance - d0 >= 1 : r.distance - d0 <= -1)
            return r;
        r.final += dir;
        // Reaching the last step this way stops the walk without computing its distance, so
        // evaluated stays one step short of final. Going down, step 0 is evaluated before the walk
        // can run past it.
        if (r.final >= kDelayMaxStep) {
            r.final = kDelayMaxStep;
            return r;
        }
        if (r.final < 0) {
            r.final = 0;
            return r;
        }
    }
}

bool atEnd(int step, int delta)
{
    // A zero delta has no direction to walk in: nothing moves.
    return delta == 0 || (delta > 0 && step >= kDelayMaxStep) || (delta < 0 && step <= 0);
}

} // namespace

int DelayStepToCentimetre(int step)
{
    // The step is clamped before use, so out-of-range input shows the distance of the nearest end.
    step = std::clamp(step, 0, kDelayMaxStep);
    return wholeUnits(distanceCm(stepToMs(step)));
}

int DelayStepToInch(int step)
{
    step = std::clamp(step, 0, kDelayMaxStep);
    return wholeUnits(distanceInch(step, stepToMs(step)));
}

// Only the sign of delta matters; its size does not. At 331 m/s and 48 steps to the millisecond a
// step is about 0.69 cm, so from step 1 (1 cm) step 2 still rounds to 1 and the walk goes on to
// step 3 (2 cm). Searching with the same rounding as the display is what makes each move change
// the shown number.
int StepDelayByCentimetre(int step, int delta)
{
    step = std::clamp(step, 0, kDelayMaxStep);
    if (atEnd(step, delta))
        return step;
    const StepSearch r = searchDistanceChange(step, delta > 0 ? 1 : -1, DelayStepToCentimetre);
    return msToStep(stepToMs(r.evaluated));
}

// Works like StepDelayByCentimetre, but inside the range it returns the step nearest to the whole
// inch found, not the step where the rounded value first changed. Going up from step 0 the walk
// stops at step 2 (0.54 inch, rounded to 1); one inch is 0.0766 ms or 3.68 steps, so the result is
// step 4.
int StepDelayByInch(int step, int delta)
{
    step = std::clamp(step, 0, kDelayMaxStep);
    if (atEnd(step, delta))
        return step;
    const StepSearch r = searchDistanceChange(step, delta > 0 ? 1 : -1, DelayStepToInch);
    if (r.final > 0 && r.final < kDelayMaxStep) {
        // Land on the step of the whole inch found.
        const double metres = r.distance / kMetresToInches;
        const double ms = 1000.0 * metres / SoundSpeed(kSoundSpeedBaseInch);
        return msToStep(ms);
    }
    // At either end no whole inch is computed; the last step evaluated is used as it stands.
    return msToStep(stepToMs(r.evaluated));
}

// ---- Fixed-length text fields ------------------------------------------------------

namespace {

// Length of the bytes up to the first 0 within n, dropping a GBK lead byte whose
// trail byte was cut off by the field's end.
std::size_t gbkTextLength(const char* field, int n)
{
    if (field == nullptr || n <= 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    std::size_t len = 0;
    while (len < static_cast<std::size_t>(n) && bytes[len] != 0)
        ++len;
    // The characters have to be walked from the start, because a trail byte can have the same
    // value as a lead byte and the last byte alone does not tell which it is. The bytes C4 E3 BA
    // give a length of 2: C4 E3 is a pair and BA has lost its second half.
    std::size_t i = 0;
    while (i < len) {
        if (bytes[i] >= 0x81 && bytes[i] <= 0xFE) {
            if (i + 1 >= len)
                return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return len;
}

std::string fieldText(const char* field, int n)
{
    return TrimSpaces(plat::gbkToUtf8(std::string_view(field, gbkTextLength(field, n))));
}

bool chineseUi()
{
    return g_chineseUi != 0;
}

} // namespace

// Strips the space character only; tabs and line breaks stay, so IsBlankText does not count a lone
// tab as blank.
std::string TrimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string FixedBufferToString(const char* field, int size)
{
    // The last byte is left to the terminator and not read: a field of size 8 yields at most 7
    // bytes, where FixedBufferToStringN with 8 takes all of them.
    return fieldText(field, size - 1);
}

std::string FixedBufferToString(const std::uint8_t* field, int size)
{
    return FixedBufferToString(reinterpret_cast<const char*>(field), size);
}

std::string FixedBufferToStringN(const char* field, int n)
{
    return fieldText(field, n);
}

std::string FixedBufferToStringN(const std::uint8_t* field, int n)
{
    return FixedBufferToStringN(reinterpret_cast<const char*>(field), n);
}

// Stores text as zero-terminated GBK and returns whether it fitted. The limit counts GBK bytes,
// not characters, and one is kept for the terminator: a field of 8 takes seven ASCII letters or
// three two-byte characters. Text that is too long or has no GBK form raises a notice and leaves
// the field unchanged; a null field or a size below 1 returns false without one.
bool CopyStringToFixedBuffer(char* field, int size, std::string_view text)
{
    if (field == nullptr || size <= 0)
        return false;
    const std::optional<std::string> gbk = plat::utf8ToGbk(text);
    if (!gbk || gbk->size() >= static_cast<std::size_t>(size)) {
        // May run on the I/O worker under the send lock: ask for the box, never wait.
        if (chineseUi())
            plat::requestNotice(kTextCharLenErrorCn, plat::MB_OK, kNoticeCodePromptCn);
        else
            plat::requestNotice(kTextCharLenErrorEn, plat::MB_OK, kNoticeCodePromptEn);
        return false;
    }
    // Clearing the whole field first leaves no tail of a longer earlier text, which a byte-by-byte
    // comparison like the one in IsPresetNameTaken would see.
    std::memset(field, 0, static_cast<std::size_t>(size));
    std::memcpy(field, gbk->data(), gbk->size());
    return true;
}

bool CopyStringToFixedBuffer(std::uint8_t* field, int size, std::string_view text)
{
    return CopyStringToFixedBuffer(reinterpret_cast<char*>(field), size, text);
}

// ---- Small tests -----------------------------------------------------------------

int IsBlankText(std::string_view text)
{
    return TrimSpaces(text).empty() ? 1 : 0;
}

// Codes up to 11 pass unchanged. Above that the last digit must be 1 or 6, and any other becomes 6
// within the same ten: 12 gives 16, 27 gives 26, 21 stays. The cap comes last because snapping can
// raise a code.
int SnapRatio(int code)
{
    if (code <= 11)
        return code;
    const int units = code % 10;
    if (units != 1 && units != 6)
        code = code / 10 * 10 + 6;
    return std::min(code, kRatioMaxCode);
}

int SnapRatioValue(int code)
{
    return SnapRatio(code);
}

int IsPresetNameTaken(int exceptIndex, std::string_view name, int storedPresets, int length)
{
    // A length of zero must stop here, as comparing no bytes would match every preset.
    if (storedPresets != 1 || length <= 0)
        return 0;
    // Keeps the comparison inside the local field, which has exactly kPresetNameSize bytes.
    length = std::min(length, kPresetNameSize);
    // The name as a field would hold it: GBK bytes, zero-filled.
    std::uint8_t field[kPresetNameSize] = {};
    const std::string bytes = plat::utf8ToGbk(name).value_or(std::string(name));
    std::memcpy(field, bytes.data(), std::min(bytes.size(), sizeof field));
    // The zero fill takes part in the comparison, so a name that is only the beginning of a stored
    // one differs at its first zero, provided length reaches that far. The slot at exceptIndex is
    // skipped, so a preset does not clash with its own name.
    for (int i = 0; i < kStoredPresets && i < static_cast<int>(g_machinePresets.size()); ++i) {
        if (i == exceptIndex)
            continue;
        if (std::memcmp(
                g_machinePresets[static_cast<std::size_t>(i)].presetName(), field, static_cast<std::size_t>(length))
            == 0)
            return 1;
    }
    return 0;
}

// Returns 1 when another output carries the same group number. With groups 1, 1, 2 in the first
// three entries and no further 2, output 0 gives 1 and output 2 gives 0. An index outside the
// array gives 0.
int IsLinkGroupShared(int output)
{
    if (output < 0 || output >= static_cast<int>(g_linkGroup.size()))
        return 0;
    for (int i = 0; i < static_cast<int>(g_linkGroup.size()); ++i)
        if (i != output && g_linkGroup[static_cast<std::size_t>(i)] == g_linkGroup[static_cast<std::size_t>(output)])
            return 1;
    return 0;
}

// Divides a counter difference by the counter's frequency to get seconds: 25000 counts at 10000000
// a second read 0.002500. A frequency of zero gives 0.000000 instead of a division by zero.
std::string DelayText(std::int64_t counterDifference)
{
    // "%f": six decimals, in the C locale whatever the user's locale.
    const double seconds
        = g_perfFrequency != 0 ? static_cast<double>(counterDifference) / static_cast<double>(g_perfFrequency) : 0.0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 6);
    return "延时(秒)=" + std::string(buf, res.ptr) + " ";
}

std::string DelayIndexText(int index)
{
    // Up to 476 an index counts 0.021 ms, ending at 9.996; from 477 on it counts whole
    // milliseconds, starting at 11. The first part therefore stays below 10 and gets three
    // decimals, the second gets one.
    const double ms = index > 476 ? static_cast<double>(index - 466) : index * 0.021;
    return channeltext::fixed(ms, ms >= 10.0 ? 1 : 3) + "ms";
}

// Only radix 10 writes a minus sign; other radixes show the 32-bit pattern, so -1 in radix 16 is
// FFFFFFFF. A radix outside 2 to 36 gives an empty string.
std::string IntToRadixText(int value, int radix)
{
    if (radix < 2 || radix > 36)
        return {};
    const bool negative = radix == 10 && value < 0;
    std::uint32_t v = static_cast<std::uint32_t>(value);
    // Negating the unsigned copy also works for the smallest int, whose positive value an int
    // cannot hold.
    if (negative)
        v = 0u - v;
    std::string digits;
    // The loop body runs before the test so that zero still yields one digit.
    do {
        const std::uint32_t d = v % static_cast<std::uint32_t>(radix);
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10)));
        v /= static_cast<std::uint32_t>(radix);
    } while (v != 0);
    // Hexadecimal is padded to at least four digits, so 255 reads 00FF; longer values are not cut.
    if (radix == 16 && digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return negative ? "-" + digits : digits;
}
