/*
 * Converts between the raw integer of a numeric field and its text, under a mode number that picks
 * unit, scale and rounding. format() makes the text; parseOnFocusLoss() and parseQuietly() read it
 * back once readable() has accepted it. Focus loss pulls out-of-range numbers into the range where
 * the quiet read, in many modes, leaves raw as it was. The state lives in the caller's
 * NumFieldState, whose raw the parsers and a few format modes write. Each parser branch has to
 * undo the formula of the same mode in format(), so the two change together.
 */
#include "controls/NumUnitModes.h"

#include "model/DataDefine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace ctl {

namespace {

const std::string kOffEn = "OFF";
const std::string kOffCn = "关闭";

// A real value truncated toward zero, kept inside int so a stray value never makes
// the conversion undefined.
int truncInt(double v)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught here along with
    // the infinities.
    if (!std::isfinite(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// Truncation toward zero that forgives the last bits of binary noise: a shown
// level such as -47.1 dB with scale 0.1 must come back as the raw value it was
// formatted from, not one below it, while a typed fraction is still cut off.
int truncTolerant(double v)
{
    // Large enough to lift 2.9999999996 to 3, small enough that a typed 2.9 still becomes 2.
    constexpr double kNoise = 1e-6;
    return truncInt(v >= 0 ? v + kNoise : v - kNoise);
}

std::string fixed(double v, int decimals)
{
    // to_chars() ignores the locale, so the decimal separator is a point everywhere, as the
    // parsers expect. It rounds to the given decimals; a number too long for the buffer yields
    // "0".
    std::array<char, 64> buf {};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    return std::string(buf.data(), r.ptr);
}

std::string integer(long long v)
{
    return std::to_string(v);
}

std::string trimmed(std::string_view t)
{
    const auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    const auto e = t.find_last_not_of(" \t\r\n");
    return std::string(t.substr(b, e - b + 1));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool sameUnit(std::string_view typed, std::string_view unit)
{
    if (typed.size() != unit.size())
        return false;
    // Folds only A to Z. The UTF-8 bytes of the Chinese units and of the degree sign have to match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t k = 0; k < typed.size(); ++k) {
        if (lower(typed[k]) != lower(unit[k]))
            return false;
    }
    return true;
}

// Whether `tail`, the text after a typed number, is the field's own unit: one the
// mode shows (in either language; "ms" and "MS" alike) or the owner's suffix.
bool isOwnUnit(int mode, const NumFieldState& f, std::string_view tail)
{
    // The owner's suffix is accepted in any mode that gets here, which is why the default case
    // below can answer false.
    if (!f.suffix.empty() && sameUnit(tail, f.suffix))
        return true;
    auto is = [tail](std::string_view unit) { return sameUnit(tail, unit); };
    // Modes 13 and 27 show their unit with the suffix after it.
    auto withSuffix = [&](std::string_view unit) {
        // With the suffix "max", mode 13 shows "50%max", so "%", "%max" and "max" are all accepted
        // after the number.
        return is(unit)
            || (tail.size() > unit.size() && sameUnit(tail.substr(0, unit.size()), unit)
                && sameUnit(tail.substr(unit.size()), f.suffix));
    };
    switch (mode) {
    case 0:
    case 19:
        return is("MS") || is("毫秒");
    case 1:
        return is("CM") || is("厘米");
    case 2:
        return is("INCH") || is("英寸");
    case 5:
        return is("ms");
    case 8:
    case 9:
    case 28:
    case 29:
        return is("Hz");
    case 13:
        return withSuffix("%");
    case 27:
        return withSuffix("dB");
    case 23:
        // Follows the same suffix test as format(), so the field accepts the unit it shows and not
        // the other one.
        return is(f.suffix == "dBu" ? "dBu" : "dB");
    case 24:
    case 30:
        return is("dBu");
    case 25:
        return is("dB");
    case 26:
        return is(f.suffix.empty() ? "dBu" : "dB");
    case 32:
        return is("Vpp");
    case 34:
        return is("°");
    case 38:
        return is(f.suffix.empty() ? "dBu" : "%");
    default: // the suffix is the only unit
        return false;
    }
}

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
double clampReal(double v, double lo, double hi)
{
    // Callers build the bounds as min x scale and max x scale; a negative scale puts them in
    // reverse order, and mode 38 counts downward.
    if (lo > hi)
        std::swap(lo, hi);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Suffix forms of the delay and distance modes: empty suffix, Chinese, English.
std::string unitText(const NumFieldState& f, const char* cn, const char* en)
{
    // A non-empty suffix only switches the unit on here; the suffix's own text is not shown.
    if (f.suffix.empty())
        return {};
    return f.chinese ? cn : en;
}

double delayMs(const NumFieldState& f)
{
    // The top raw value stands for the limit itself, whatever raw x step would give, so the end of
    // the range shows as a round number.
    return f.raw == f.max ? NumUnitModes::kDelayLimitMs : f.raw * NumUnitModes::kStepMs;
}

double c331(const NumFieldState& f)
{
    return NumUnitModes::soundSpeed(f.temperature, 331.0);
}
double c3314(const NumFieldState& f)
{
    return NumUnitModes::soundSpeed(f.temperature, 331.4);
}

// The OFF word of a level-family mode typed by the user stands for this value.
std::optional<double> offValue(int mode)
{
    // Needs an entry for every mode that reaches levelRaw(), which dereferences the result
    // unchecked. The value is still clamped there, so a range that does not include it gives the
    // nearest end.
    switch (mode) {
    case 23:
        return NumUnitModes::kOffLevelDb;
    case 24:
        return 20.0;
    case 25:
        return -60.0;
    case 30:
        return 12.0;
    case 10:
    case 26:
    case 38:
        return 0.0;
    default:
        return std::nullopt;
    }
}

// Level family (10, 23, 24, 25, 26, 30, 38): the raw value of a typed text.
// Returns nothing when the scale is 0 (no value could map back).
std::optional<int> levelRaw(int mode, const NumFieldState& f, std::string_view text)
{
    if (f.scale == 0.0)
        return std::nullopt;
    double x = NumUnitModes::isOffWord(trimmed(text)) ? *offValue(mode) : NumUnitModes::typedNumber(text);
    if (mode == 38) {
        // Mode 38 counts downward: the shown level is offset - raw x scale, so max gives the
        // lowest level. With offset 20 and scale 1, a typed 5 gives raw 15.
        x = clampReal(x, f.offset - f.max * f.scale, f.offset - f.min * f.scale);
        return truncTolerant((f.offset - x) * 10.0 / (f.scale * 10.0));
    }
    x = clampReal(x, f.min * f.scale - f.offset, f.max * f.scale - f.offset);
    // Undoes raw x scale - offset: with scale 0.1 and offset 60, a typed -47.1 gives 12.9 x 10 / 1
    // = raw 129.
    return truncTolerant((x + f.offset) * 10.0 / (f.scale * 10.0));
}

// Mode 11: the bandwidth index of a typed Q. A Q above 10 is shown with two
// decimals (28.852 as "28.85"); that text reads back to the entry it was shown
// from, not to the next one below it.
int qIndex(double q)
{
    int i = QToIndex(q);
    if (i > 0) {
        // Tests whether the entry one index lower, a larger Q, would be displayed as exactly the
        // typed number. For 28.852 the factor is 100: 2885.2 rounds to 2885, giving 28.85, and the
        // index steps back. The factor must match the decimals format() uses for mode 11, two
        // above 10 and three otherwise.
        const double above = g_qTable[static_cast<std::size_t>(i - 1)];
        const double scale = above > 10.0 ? 100.0 : 1000.0;
        if (std::fabs(std::round(above * scale) / scale - q) < 1e-9)
            --i;
    }
    return i;
}

// Delay in ms to raw steps; t >= 20 ms is the maximum.
int delayRaw(const NumFieldState& f, double t)
{
    if (t >= NumUnitModes::kDelayLimitMs)
        return f.max;
    // Adding 0.5 before the cut rounds to the nearest step, since the shown text was itself
    // rounded.
    return truncInt(t / NumUnitModes::kStepMs + 0.5);
}

// Typed distance of modes 1 and 2 in ms; `inside` tells whether it lay in bounds
// before clamping.
double distanceMs(int mode, const NumFieldState& f, double x, bool& inside)
{
    if (mode == 1) {
        // The limit is the way sound travels in the longest delay. At raw temperature 70 the speed
        // is 343 m/s, so 20 ms allow 6.86 m; a typed 343 cm is 3.43 m and gives 10 ms.
        const double limit = c331(f) / 1000.0 * NumUnitModes::kDelayLimitMs;
        const double m = x / 100.0;
        inside = m >= 0.0 && m <= limit;
        return 1000.0 * clampReal(m, 0.0, limit) / c331(f);
    }
    const double limit = c3314(f) / 1000.0 * NumUnitModes::kDelayLimitMs * NumUnitModes::kMetresToInches;
    inside = x >= 0.0 && x <= limit;
    const double m = clampReal(x, 0.0, limit) / NumUnitModes::kMetresToInches;
    return 1000.0 * m / c3314(f);
}

// Mode 5 below 1 ms: tenths from 0.3 ms. "0.6" is 2.9999... tenths in binary and
// must still read back as the 3 it was shown from.
int tenthsRaw(double x)
{
    return truncTolerant((x - 0.3) / 0.1);
}

// Modes 13, 20 and 27 show trunc(raw x scale); a typed whole number k reads back to
// the raw value nearest zero that shows k (for a scale below 1 several raw values
// show the same number, for one above 1 some numbers are shown by none), clamped
// into the range. A fraction typed is cut off as the shown numbers are.
std::optional<int> scaledRaw(const NumFieldState& f, double x)
{
    if (f.scale <= 0.0)
        return std::nullopt;
    constexpr double kNoise = 1e-9;
    const double k = truncTolerant(x);
    // Rounds away from zero to the first raw value whose product reaches k. With scale 0.4, k = 1
    // gives 2.5 and so raw 3, shown as trunc(1.2) = 1; raw 2 would show 0. kNoise stops a quotient
    // a hair past a whole number from moving one further.
    const double r = k >= 0 ? std::ceil(k / f.scale - kNoise) : std::floor(k / f.scale + kNoise);
    return clampInt(truncInt(r), f.min, f.max);
}

constexpr double kWideStepMs = 0.021; // modes 16, 17, 18
constexpr double kWideLimitMs = 8400.0;

} // namespace

double NumUnitModes::soundSpeed(int temperature, double base)
{
    // The raw temperature is 50 above the degrees Celsius: raw 70 means 20 degrees, and with base
    // 331 the result is 12 + 331 = 343 m/s.
    return (temperature - 50) * 0.6 + base;
}

std::string NumUnitModes::offWord(bool chinese)
{
    return chinese ? kOffCn : kOffEn;
}

bool NumUnitModes::isOffWord(std::string_view text)
{
    // Takes the word of either language, whichever is in use, but only in this exact case and
    // without blanks; callers trim first.
    return text == kOffEn || text == kOffCn;
}

// The gate in front of both parsers. It wants an optional sign, at least one digit and then
// nothing or the field's own unit: "12.", ".5" and "-3 dB" in a dB field pass, while a lone "-" or
// "." does not.
bool NumUnitModes::readable(int mode, const NumFieldState& f, std::string_view text)
{
    switch (mode) {
    case 12:
    case 31:
    case 35:
    case 36:
    case 37:
    case 39:
    case 40:
        // Accepting the text is harmless to raw, because both parsers end in their default case
        // for these modes.
        return true; // no parser: nothing is read
    case 10:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 32:
    case 38:
        if (isOffWord(trimmed(text)))
            return true;
        break;
    default:
        // Unknown modes are accepted the same way and also end in the parsers' default case.
        if (mode < 0 || mode >= kModeCount)
            return true;
        break;
    }
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    std::size_t count = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        count += digits();
    }
    if (count == 0)
        return false;
    // What follows the number is its unit or nothing: "28abc.85" is no 28.
    const std::string tail = trimmed(text.substr(i));
    // This also turns away exponents: "1e3" leaves the tail "e3", which is not a unit the modes
    // show.
    return tail.empty() || isOwnUnit(mode, f, tail);
}

double NumUnitModes::typedNumber(std::string_view text)
{
    // from_chars() accepts neither leading blanks nor a plus sign, so both are consumed here and a
    // minus is applied at the end. Whatever follows the number is ignored: "-47.1dB" reads -47.1.
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only digits and a point start a number: words such as "inf" or "nan" read 0.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
        return 0.0;
    double v = 0.0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    // A number beyond the range of double counts as 0 instead of infinity.
    if (r.ec == std::errc::result_out_of_range)
        v = 0.0;
    else if (r.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return negative ? -v : v;
}

int NumUnitModes::typedInteger(std::string_view text)
{
    // Reads up to the first character that is no digit, so "12.9" gives 12 and text without digits
    // gives 0.
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Held one above INT_MAX: a long row of digits cannot overflow the sum, and after the sign
        // change INT_MIN can still be reached.
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double NumUnitModes::RoundTo(double x, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    double v = x;
    // Scales one digit further than wanted, then uses that last digit to decide. For 0.1248 and 3
    // decimals: 1248, last digit 8, so 1240 + 10 = 1250, and dividing by 10000 gives 0.125.
    for (int i = 0; i < decimals + 1; ++i)
        v *= 10.0;
    int t = truncInt(v);
    const int r = t % 10;
    t -= r;
    if (r >= 5)
        t += 10;
    double out = t;
    for (int i = 0; i < decimals + 1; ++i)
        out /= 10.0;
    return out;
}

// Returns nothing for modes that keep their present text, which differs from the empty string mode
// 31 can return. Modes 26, 32, 33, 34 and 38 also clamp f.raw in place, so a call can change the
// field's value.
std::optional<std::string> NumUnitModes::format(int mode, NumFieldState& f)
{
    const std::string off = offWord(f.chinese);
    switch (mode) {
    case 0:
    case 19:
        return fixed(RoundTo(delayMs(f), 3), 3) + unitText(f, "毫秒", "MS");
    case 1: {
        // Metres per second / 1000 is metres per millisecond; times the delay, times 100, gives
        // centimetres. At 343 m/s, 10 ms show as 343.
        const double d = c331(f) / 1000.0 * delayMs(f) * 100.0;
        return fixed(RoundTo(d, 0), 0) + unitText(f, "厘米", "CM");
    }
    case 2: {
        const double d = f.raw == f.max ? c3314(f) / 1000.0 * kDelayLimitMs * kMetresToInches
                                        : c331(f) / 1000.0 * f.raw * kStepMs * kMetresToInches;
        return fixed(RoundTo(d, 0), 0) + unitText(f, "英寸", "INCH");
    }
    case 3:
        // The middle raw value shows 0.0: with max 40 and scale 0.5, raw 22 shows 1.0. max / 2 is
        // an integer division, and the parsers repeat it so that the centre agrees.
        return fixed((f.raw - f.max / 2) * f.scale, 1);
    case 4:
        return integer(f.raw);
    case 5:
        // Two scales in one field: raw 0 to 6 show 0.3 to 0.9 in tenths, and from raw 7 on the
        // text is whole milliseconds starting at 1.
        return f.raw > 6 ? integer(f.raw - 6) + "ms" : fixed((f.raw + 3) * 0.1, 1) + "ms";
    case 6:
        return integer(f.raw) + f.suffix;
    case 7:
        // Raw 0 shows 0.05, the lower bound the parsers accept in this mode.
        return fixed(f.raw * f.scale + 0.05, 2);
    case 8:
        return integer(f.raw) + "Hz";
    case 9:
        return f.raw == f.max ? std::string("20000Hz") : integer(f.raw) + "Hz";
    case 10:
        return fixed(f.raw * f.scale - f.offset, 1);
    case 11: {
        // The clamp keeps a stray raw value from indexing outside the table.
        const double q = g_qTable[static_cast<std::size_t>(clampInt(f.raw, 0, kQLastIndex))];
        return q > 10.0 ? fixed(q, 2) : fixed(q, 3);
    }
    case 12: {
        const int c = f.raw - 50;
        // Raw 70 is 20 degrees Celsius: 36 + 32 + 0.5 is cut to 68, and the text reads "20C(68F)".
        const int fahrenheit = truncInt(c * 1.8 + 32 + 0.5);
        return integer(c) + "C(" + integer(fahrenheit) + "F)";
    }
    case 13:
        return integer(truncTolerant(f.raw * f.scale)) + "%" + f.suffix;
    case 14:
        return fixed(f.raw * 0.01, 2) + f.suffix;
    case 15:
        return integer(f.raw > f.max ? f.max : f.raw) + f.suffix;
    case 16:
        return f.raw < 9616 ? fixed(f.raw * 0.0104, 4) : fixed(100 + (f.raw - 9616) * kWideStepMs, 3);
    case 17:
        return fixed(c3314(f) / 1000.0 * f.raw * kWideStepMs * 100.0, 3);
    case 18:
        return fixed(c3314(f) / 1000.0 * f.raw * kWideStepMs * kMetresToFeet, 3);
    case 20:
        return integer(truncTolerant(f.raw * f.scale)) + f.suffix;
    case 21:
        return fixed(f.raw * 0.1, 1) + f.suffix;
    case 22:
        return integer(2LL * (f.raw > f.max ? f.max : f.raw)) + f.suffix;
    case 23: {
        const double v = f.raw * f.scale - f.offset;
        // OFF is the level the word stands for (-100 dB, raw 20 of a threshold
        // field), not raw 20 of every scale: -58.0 dB is a level like any other.
        if (std::fabs(v - kOffLevelDb) < 1e-9)
            return off;
        return f.suffix == "dBu" ? fixed(v, 0) + "dBu" : fixed(v, 1) + "dB";
    }
    case 24:
        return fixed(f.raw * f.scale - f.offset, 1) + "dBu";
    case 25:
        if (f.raw == f.min)
            return off;
        return fixed(f.raw * f.scale - f.offset, 0) + "dB";
    case 26:
        f.raw = clampInt(f.raw, f.min, f.max);
        return fixed(f.raw * f.scale - f.offset, 0) + (f.suffix.empty() ? "dBu" : "dB");
    case 27:
        return integer(truncTolerant(f.raw * f.scale)) + "dB" + f.suffix;
    case 28:
        if (f.raw == f.min)
            return std::string("20Hz");
        if (f.raw == f.max)
            return std::string("1000Hz");
        return integer(f.raw) + "Hz";
    case 29:
        if (f.raw == f.min)
            return std::string("5000Hz");
        if (f.raw == f.max)
            return std::string("20000Hz");
        return integer(f.raw) + "Hz";
    case 30:
        if (f.raw == f.max)
            return off;
        return fixed(f.raw * f.scale - f.offset, 1) + "dBu";
    case 31:
        // Counts away from the centre at 100: raw 40 shows "R_60%", raw 130 shows "L_30%", and a
        // value above max gives an empty text.
        if (f.raw <= 99)
            return "R_" + integer(100 - f.raw) + "%";
        if (f.raw == 100)
            return kOffEn;
        if (f.raw <= f.max)
            return "L_" + integer(f.raw - 100) + "%";
        return std::string();
    case 32:
        f.raw = clampInt(f.raw, f.min, f.max);
        if (f.raw == f.max)
            return off;
        // The level in dB is turned into a voltage, with 0 dB at 2.2: a level of 0 shows
        // "2.200Vpp".
        return fixed(std::pow(10.0, (f.raw * f.scale - f.offset) / 20.0) * 2.2, 3) + "Vpp";
    case 33:
        f.raw = clampInt(f.raw, f.min, f.max);
        return integer(f.raw);
    case 34:
        f.raw = clampInt(f.raw, f.min, f.max);
        // Two degrees per step above min: with min 20, raw 110 shows 180. The difference is taken
        // in long long so doubling cannot overflow.
        return integer((static_cast<long long>(f.raw) - f.min) * 2) + "°";
    case 38: {
        f.raw = clampInt(f.raw, f.min, f.max);
        const double v = f.offset - f.raw * f.scale;
        return f.suffix.empty() ? fixed(v, 0) + "dBu" : fixed(v, 0) + "%";
    }
    case 40:
        if (f.raw == 1)
            return std::string("1:1");
        // Raw + 9 is the ratio in tenths: raw 16 gives 25, shown as "2.5:1". Raw 1 would read
        // "1.0:1", hence its own case above.
        return integer((f.raw + 9) / 10) + "." + integer((f.raw + 9) % 10) + ":1";
    default: // 35, 36, 37, 39 and unknown modes keep their text
        return std::nullopt;
    }
}

// Reads the text into f.raw and returns whether the edit counts as a change. In most branches an
// unmodified field returns false with raw untouched; text that readable() refuses does so in any
// mode.
bool NumUnitModes::parseOnFocusLoss(int mode, NumFieldState& f, std::string_view text, bool modified)
{
    // "abc" is no value: reading it as 0 would set the lowest frequency or level.
    if (!readable(mode, f, text))
        return false;
    const double x = typedNumber(text);
    const int a = typedInteger(text);
    switch (mode) {
    case 0:
    case 19:
        if (!modified)
            return false;
        if (x < 0)
            f.raw = f.min;
        else if (x >= kDelayLimitMs)
            f.raw = f.max;
        else
            // Rounded like the quiet read: a shown "0.104" must come back as the 5
            // steps it was formatted from, not 4.
            f.raw = truncInt(x / kStepMs + 0.5);
        return true;
    case 1:
    case 2: {
        if (!modified)
            return false;
        bool inside = false;
        f.raw = delayRaw(f, distanceMs(mode, f, x, inside));
        return true;
    }
    case 3: {
        const double half = (f.max / 2) * f.scale;
        double v = x;
        if (v > half)
            v = half;
        else if (v < -half)
            v = (f.min - f.max / 2) * f.scale;
        // Below -half, v was set so that this division lands exactly on min: max / 2 + (min - max
        // / 2) = min. A zero scale leaves raw alone, as nothing could be divided.
        if (!modified || f.scale == 0.0)
            return modified;
        f.raw = truncInt(f.max / 2 + v / f.scale);
        return true;
    }
    case 4:
    case 8:
    case 9:
        if (text == kOffEn)
            return false;
        [[fallthrough]];
    case 28:
    case 29:
        // Raw is written here even if the text was not modified; the flag only decides the return
        // value.
        f.raw = clampInt(a, f.min, f.max);
        return modified;
    case 5: {
        // The inner max() keeps the upper bound from falling below 0.3 when the field's max is
        // small.
        const double v = clampReal(x, 0.3, std::max(0.3, f.max - 6.0));
        if (!modified)
            return false;
        if (v >= 0.3 && v <= 0.9)
            f.raw = tenthsRaw(v);
        else if (v >= 1.0 && v <= f.max)
            f.raw = truncInt(v) + 6;
        return true;
    }
    case 6:
        if (!modified)
            return false;
        f.raw = clampInt(a, f.min, f.max);
        return true;
    case 7: {
        if (!modified || f.scale == 0.0)
            return modified;
        const double v = clampReal(x, 0.05, 3.0);
        // Takes off the 0.05 that format() adds: with scale 0.01, a typed 1.05 gives raw 100. The
        // tiny addend keeps binary noise from cutting the result one step short.
        f.raw = truncInt((v - 0.05 + 0.0000011) * (1.0 / f.scale * 10.0) / 10.0);
        return true;
    }
    case 10:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 38: {
        if (!modified)
            return false;
        // With a zero scale nothing comes back and raw stays, yet the edit still counts as a
        // change.
        if (auto r = levelRaw(mode, f, text))
            f.raw = *r;
        return true;
    }
    case 11:
        if (!modified)
            return false;
        // Index 0 holds the largest Q and the last index the smallest, so the bounds are taken
        // from the table's ends in that order.
        f.raw = qIndex(clampReal(x, g_qTable[kQLastIndex], g_qTable[0]));
        return true;
    case 13:
    case 20:
    case 27:
        if (!modified)
            return false;
        if (auto r = scaledRaw(f, clampReal(x, f.min * f.scale, f.max * f.scale)))
            f.raw = *r;
        return true;
    case 14:
    case 21: {
        if (!modified)
            return false;
        const double s = mode == 14 ? 0.01 : 0.1;
        const double k = mode == 14 ? 100.0 : 10.0;
        f.raw = truncInt(clampReal(x, f.min * s, f.max * s) * k);
        return true;
    }
    case 15:
    case 22:
        if (!modified)
            return false;
        // Mode 22 shows twice the raw value, so the typed number is halved first: 31 gives 15.5,
        // cut to raw 15.
        f.raw = truncInt(clampReal(mode == 22 ? x / 2 : x, f.min, f.max));
        return true;
    case 16:
        if (!modified)
            return false;
        if (x < 0)
            f.raw = f.min;
        else if (x > kWideLimitMs)
            f.raw = f.max;
        else
            f.raw = truncInt(x / kWideStepMs + 0.5);
        return true;
    case 17:
    case 18: {
        if (!modified)
            return false;
        const double perMetre = mode == 17 ? 100.0 : kMetresToFeet;
        const double m = clampReal(x / perMetre, 0.0, c3314(f) / 1000.0 * kWideLimitMs);
        // Goes from metres to milliseconds to steps. At 343.4 m/s a typed 343.4 cm is 3.434 m, or
        // 10 ms, and 10 / 0.021 rounds to 476 steps.
        f.raw = truncInt(1000.0 * m / c3314(f) / kWideStepMs + 0.5);
        return true;
    }
    case 32: {
        if (!modified || f.scale == 0.0)
            return modified;
        const double lo = f.min * f.scale - f.offset;
        double d = 0.0;
        // OFF enters as a level of 12 and is clamped like any other. A typed voltage takes the
        // inverse of the formula in format(): 2.2 gives level 0.
        if (isOffWord(trimmed(text)))
            d = 12.0;
        else if (x <= 0.0)
            d = lo; // no voltage: the lowest level, never the logarithm of 0 or less
        else
            d = 20.0 * std::log10(x / 2.2);
        d = clampReal(d, lo, f.max * f.scale - f.offset);
        f.raw = truncTolerant((d + f.offset) * 10.0 / (f.scale * 10.0));
        return true;
    }
    case 33:
        if (!modified)
            return false;
        f.raw = a > f.max ? f.max : (a < f.min ? f.min : a);
        return true;
    case 34: {
        if (!modified)
            return false;
        // Half the angle plus 20: both 180 and 181 give raw 110. Angles outside 0 to 360 are
        // clamped before the halving.
        const int v = clampInt(a, 0, 360) / 2 + 20;
        f.raw = clampInt(v, f.min, f.max);
        return true;
    }
    default: // 12, 31, 35, 36, 37, 39, 40: focus loss changes nothing
        return false;
    }
}

// Reads text without looking at a modified flag or reporting a result, so a caller who needs to
// know compares f.raw before and after.
void NumUnitModes::parseQuietly(int mode, NumFieldState& f, std::string_view text)
{
    if (!readable(mode, f, text))
        return;
    const double x = typedNumber(text);
    const int a = typedInteger(text);
    switch (mode) {
    case 0:
    case 19: {
        // Mode 19 reads on up to its own wider limit. In both modes exactly kDelayLimitMs means
        // max, since that is the text max is shown with.
        const double limit = mode == 0 ? kDelayLimitMs : kWideDelayLimitMs;
        if (x < 0 || x > limit)
            return;
        f.raw = x == kDelayLimitMs ? f.max : truncInt(x / kStepMs + 0.5);
        return;
    }
    case 1:
    case 2: {
        bool inside = false;
        const double t = distanceMs(mode, f, x, inside);
        // distanceMs() has already clamped the number, so this flag alone tells that it was
        // outside and raw has to stay.
        if (inside)
            f.raw = delayRaw(f, t);
        return;
    }
    case 3: {
        const double half = (f.max / 2) * f.scale;
        if (f.scale != 0.0 && x >= -half && x <= half)
            f.raw = truncInt(f.max / 2 + x / f.scale);
        return;
    }
    case 4:
    case 8:
    case 9:
    case 28:
    case 29:
        if (a >= f.min && a <= f.max)
            f.raw = a;
        return;
    case 5:
        if (x >= 0.3 && x <= 0.9)
            f.raw = tenthsRaw(x);
        else if (x >= 1.0 && x <= f.max - 6)
            f.raw = truncInt(x) + 6;
        return;
    case 6:
    case 33:
        // Unlike the frequency modes above, these two clamp instead of ignoring a number outside
        // the range.
        f.raw = clampInt(a, f.min, f.max);
        return;
    case 7:
        if (f.scale != 0.0 && x >= 0.05 && x <= 3.0)
            f.raw = truncInt((x - 0.05) * (1.0 / f.scale * 10.0) / 10.0);
        return;
    case 10:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 38:
        // Levels clamp as well, inside levelRaw(), so a number beyond the range moves raw to the
        // nearest end.
        if (auto r = levelRaw(mode, f, text))
            f.raw = *r;
        return;
    case 11:
        if (x >= g_qTable[kQLastIndex] && x <= g_qTable[0])
            f.raw = qIndex(x);
        return;
    case 13:
    case 20:
    case 27:
        // The typed number is tested before its fraction is cut: with a shown maximum of 50,
        // "50.4" is ignored, not read as 50.
        if (x >= f.min * f.scale && x <= f.max * f.scale)
            if (auto r = scaledRaw(f, x))
                f.raw = *r;
        return;
    case 14:
    case 21: {
        const double s = mode == 14 ? 0.01 : 0.1;
        const double k = mode == 14 ? 100.0 : 10.0;
        if (x >= f.min * s && x <= f.max * s)
            f.raw = truncInt(x * k);
        return;
    }
    case 15:
    case 22: {
        const double v = mode == 22 ? x / 2 : x;
        if (v >= f.min && v <= f.max)
            f.raw = truncInt(v);
        return;
    }
    case 16:
        if (x >= 0 && x <= kWideLimitMs)
            f.raw = truncInt(x / kWideStepMs + 0.5);
        return;
    case 17:
    case 18: {
        const double perMetre = mode == 17 ? 100.0 : kMetresToFeet;
        const double m = x / perMetre;
        if (m >= 0.0 && m <= c3314(f) / 1000.0 * kWideLimitMs)
            f.raw = truncInt(1000.0 * m / c3314(f) / kWideStepMs + 0.5);
        return;
    }
    case 34:
        f.raw = clampInt(clampInt(a, 0, 360) / 2 + 20, f.min, f.max);
        return;
    default: // 12, 31, 32, 35..37, 39, 40: no quiet read
        return;
    }
}

} // namespace ctl
