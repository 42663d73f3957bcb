/*
 * Turns equaliser and crossover settings into magnitude curves in dB. The design functions produce
 * biquad coefficients; for a crossover, CrossoverRow picks the table row that HighPassSections or
 * LowPassSections then expands into up to four sections. EvaluateSections scales each section to
 * a0 = 1, multiplies the power ratios at every grid point and takes one logarithm. A row of -1
 * yields zero sections, and zero sections evaluate to a flat 0 dB curve. The only state kept
 * between calls is a table of sines and cosines, built on first use.
 */
#include "model/FilterResponse.h"

#include <cmath>

namespace filterresp {

namespace {

// cos and sin of every grid point's angle: the only trigonometry per point.
struct GridTrig {
    std::array<double, kCurvePoints> c {};
    std::array<double, kCurvePoints> s {};
    GridTrig()
    {
        for (int i = 0; i < kCurvePoints; ++i) {
            const double w = g_curveFreqs[i] * kPointAngleScale;
            c[i] = std::cos(w);
            s[i] = std::sin(w);
        }
    }
};

const GridTrig& gridTrig()
{
    // Built on the first call and kept for the whole run, so g_curveFreqs must hold its final
    // values by then; a later change would not reach the curves.
    static const GridTrig trig;
    return trig;
}

Biquad normalised(Biquad q)
{
    // A zero a0 would make the division below infinite, so a tiny value takes its place and the
    // coefficients stay finite.
    if (q.a0 == 0.0)
        q.a0 = kZeroA0;
    const double inv = 1.0 / q.a0;
    return { 1.0, q.a1 * inv, q.a2 * inv, q.b0 * inv, q.b1 * inv, q.b2 * inv };
}

// |N|^2 / |D|^2 of a normalised section at (cos w, sin w).
inline double powerRatio(const Biquad& q, double c, double s)
{
    // Numerator and denominator are both multiplied by z, which has magnitude 1 on the unit
    // circle, so the ratio is unchanged and only cos w and sin w are needed. The leading c stands
    // for a0 = 1, so an unnormalised section gives a wrong result.
    const double dre = c + q.a1 + q.a2 * c;
    const double dim = s - q.a2 * s;
    const double nre = q.b0 * c + q.b1 + q.b2 * c;
    const double nim = q.b0 * s - q.b2 * s;
    return (nim * nim + nre * nre) / (dim * dim + dre * dre);
}

// k = 1/(2Q) of each section, by row and family (0 = missing: identity).
constexpr double kHighPassK[kCrossoverRows][3][kMaxSections] = {
    { { 1.0 }, { 0.70422535 }, { 0.70422535 } },
    { { 1.0 }, { 0.70422535 }, { 0.70422535 } },
    { { 1.0, 0.70422535211 }, { 1.0, 0.5 }, { 0.756, 0.72463768 } },
    { { 0.70422535211, 0.70422535211 }, { 0.92592593, 0.38167939 }, { 0.96153846, 0.61728395 } },
    { { 1.0, 0.62, 0.62 }, { 1.0, 0.8064616129, 0.3086417953 }, { 0.6656, 0.8928571428, 0.54347826 } },
    { { 1.0, 0.5, 0.5 }, { 0.96153846, 0.70422535211, 0.2590673575 }, { 0.980392156, 0.819672131, 0.490196 } },
    { { 1.0, 0.453134315, 0.92592592593, 0.453134315 }, { 1.0, 0.90909090909, 0.625, 0.2222222222 },
        { 0.5937, 0.943396226415, 0.757575757576, 0.4424778761 } },
    { { 0.92592592593, 0.373134315, 0.92592592593, 0.373134315 }, { 0.98039126, 0.83333333, 0.55555556, 0.1953125 },
        { 0.98039216, 0.89285714, 0.70422535, 0.40650406 } },
};

constexpr double kHighPassBesselDivisor[kCrossoverRows]
    = { 1.2683112435, 1.2683112435, 1.2854981442, 1.5006420029, 1.3854981442, 1.5554981442, 1.5554981442, 1.679120141 };

// Bessel low-pass prototype sections 1 / (B s^2 + A s + 1): {A, B} per section.
constexpr double kLowPassBessel[kCrossoverRows][kMaxSections][2] = {
    {},
    { { 1.0, 0.3333333333 } },
    { { 0.5693712514, 0.154812441 }, { 0.430628846, 0 } },
    { { 0.369, 0.087858766 }, { 0.6278294896, 0.109408 } },
    { { 0.6656, 0 }, { 1.1402, 0.4128 }, { 0.6216, 0.3245 } },
    { { 1.2217, 0.3887 }, { 0.9686, 0.3505 }, { 0.5131, 0.2756 } },
    { { 0.5937, 0 }, { 1.0944, 0.3395 }, { 0.8304, 0.3011 }, { 0.4332, 0.2381 } },
    { { 0.117235677, 0.02064747 }, { 0.226516664, 0.0259273886 }, { 0.3067559, 0.0294683265 },
        { 0.3494916166, 0.031272257 } },
};

constexpr double kLowPassBesselDivisor[kCrossoverRows]
    = { 1.0, 1.3616541287, 1.75567236868, 2.1139176749, 1.0, 1.0, 1.0, 3.17961723751 };

// 10 log10(p) as a natural logarithm, which the library computes much faster.
constexpr double kPowerToDb = 4.342944819032518;
// The limits apply to the product of all sections, not to each one. Because the clamp tests p >
// kMinPower first, a NaN also ends up at -600 dB.
constexpr double kMinPower = 1e-60; // -600 dB
constexpr double kMaxPower = 1e60;  // +600 dB

// Row 0 is a single first-order section, so even rows have an odd order and start with a
// first-order section at index 0.
constexpr bool isOddRow(int row)
{
    return row % 2 == 0;
}

} // namespace

// Unlike EvaluateSections this does not clamp: an exact zero of the section gives minus infinity.
double SectionDb(const Biquad& section, double w)
{
    const Biquad q = normalised(section);
    return 10.0 * std::log10(powerRatio(q, std::cos(w), std::sin(w)));
}

void EvaluateSections(const Biquad* sections, int count, Response& out)
{
    const GridTrig& t = gridTrig();
    Biquad q[kMaxSections];
    count = count < kMaxSections ? count : kMaxSections;
    for (int k = 0; k < count; ++k)
        q[k] = normalised(sections[k]);
    // The loop below reads q[0] before it looks at count, so the empty case has to leave here.
    if (count == 0) {
        out.fill(0.0);
        return;
    }
    // The product of the power ratios needs one logarithm per point, not one per
    // section; the sum in dB is the same.
    for (int i = 0; i < kCurvePoints; ++i) {
        double p = powerRatio(q[0], t.c[i], t.s[i]);
        for (int k = 1; k < count; ++k)
            p *= powerRatio(q[k], t.c[i], t.s[i]);
        // A pole or zero on the unit circle would give an infinite value; the curve
        // only needs to leave the plot.
        p = p > kMinPower ? (p < kMaxPower ? p : kMaxPower) : kMinPower;
        out[i] = kPowerToDb * std::log(p);
    }
}

Biquad PeakingSection(double centreHz, double gainDb, double bandwidthOct)
{
    const double w0 = centreHz * kDesignAngleScale;
    // The divisor is 40, not 20, because the gain at the centre is a squared: 12 dB gives a =
    // 1.995 and a * a = 3.98, which is 12 dB. At 0 dB a is 1, numerator and denominator match and
    // the section is flat.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double sw = std::sin(w0);
    const double cw = std::cos(w0);
    // 0.34657359 is ln(2) / 2, which converts the bandwidth in octaves. The division by sw needs a
    // centre strictly between 0 and Nyquist.
    const double alpha = sw * std::sinh(0.34657359 * bandwidthOct * w0 / sw);
    return { 1 + alpha / a, -2 * cw, 1 - alpha / a, 1 + alpha * a, -2 * cw, 1 - alpha * a };
}

Biquad ShelfSection(int kind, int slope, double hz, double gainDb)
{
    if (gainDb == 0.0)
        return {};
    const bool low = kind == 1;
    // The design corner is moved away from the given frequency: with slope 0, a low shelf at 100
    // Hz is designed at 200 Hz and a high shelf at 10000 Hz at about 4545 Hz.
    const double factor = low ? (slope == 0 ? 2.0 : 1.2727272727) : (slope == 0 ? 0.4545454546 : 0.76923076923);
    const double s = slope == 0 ? 0.5 : 1.3;
    const double w0 = hz * kDesignAngleScale * factor;
    const double a = std::pow(10.0, gainDb / 40.0);
    const double cw = std::cos(w0);
    // Below zero only for gains far outside the fader range: no shelf slope then.
    double root = (a + 1 / a) * (1 / s - 1) + 2;
    // Slope 0 gives a + 1 / a + 2, which is always positive. For the other slope the root reaches
    // zero at about 37.3 dB of boost or cut, and without the clamp sqrt would return NaN.
    root = root > 0 ? root : 0;
    const double alpha = std::sin(w0) / 2 * std::sqrt(root);
    const double beta = 2 * std::sqrt(a) * alpha;
    if (low)
        return { (a - 1) * cw + a + 1 + beta, -2 * ((a + 1) * cw + (a - 1)), (a - 1) * cw + a + 1 - beta,
            a * ((a + 1) - (a - 1) * cw + beta), 2 * a * ((a - 1) - (a + 1) * cw),
            a * ((a + 1) - (a - 1) * cw - beta) };
    return { (a + 1) - (a - 1) * cw + beta, 2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - beta,
        a * ((a - 1) * cw + a + 1 + beta), -2 * a * ((a + 1) * cw + (a - 1)), a * ((a - 1) * cw + a + 1 - beta) };
}

int CrossoverRow(bool highPass, int slopeSet, int slope, int family)
{
    if (family < 0 || family > 2)
        return -1;
    if (slopeSet == 1) {
        // This set offers three slopes and skips row 2: slope 2 uses row 3.
        constexpr int rows[3] = { 0, 1, 3 };
        return slope >= 0 && slope < 3 ? rows[slope] : -1;
    }
    if (slopeSet != 0 || slope < 0 || slope >= kCrossoverRows)
        return -1;
    if (family == 2 && slope >= 4) {
        // Bessel orders 5..8 come from reordered rows, differently per side.
        constexpr int hp[4] = { 6, 7, 4, 5 };
        constexpr int lp[4] = { 7, 6, 4, 5 };
        // The side matters only here: slope 4 reads row 6 for a high-pass but row 7 for a
        // low-pass, so a row looked up for one side must not be used for the other.
        return highPass ? hp[slope - 4] : lp[slope - 4];
    }
    return slope;
}

int HighPassSections(int row, int family, double hz, Biquad* out)
{
    if (row < 0 || row >= kCrossoverRows || family < 0 || family > 2)
        return 0;
    // The divisor shifts the Bessel design frequency down: in row 1, 1000 Hz is designed at about
    // 788 Hz.
    const double design = family == 2 ? hz / kHighPassBesselDivisor[row] : hz;
    const double w0 = design * kDesignAngleScale;
    const double cw = std::cos(w0);
    const double sw = std::sin(w0);
    const double t = std::tan(w0 / 2);
    int n = 0;
    for (int i = 0; i < kMaxSections; ++i) {
        const double k = kHighPassK[row][family][i];
        // Shorter rows are padded with zeros by the language, so zero means no section and n
        // counts only the real ones.
        if (k == 0.0)
            continue;
        if (i == 0 && isOddRow(row)) {
            out[n++] = { k * t + 1, k * t - 1, 0, 1, -1, 0 };
            continue;
        }
        const double alpha = k * sw;
        const double b0 = (1 + cw) / 2;
        out[n++] = { 1 + alpha, -2 * cw, 1 - alpha, b0, -2 * b0, b0 };
    }
    return n;
}

int LowPassSections(int row, int family, double hz, Biquad* out)
{
    if (row < 0 || row >= kCrossoverRows || family < 0 || family > 2)
        return 0;
    int n = 0;
    // Row 0 of the Bessel table is empty, so that row takes the common path below.
    if (family == 2 && row != 0) {
        const double w0 = hz / kLowPassBesselDivisor[row] * kDesignAngleScale;
        const double t = std::tan(w0 / 2);
        const double t2 = t * t;
        for (int i = 0; i < kMaxSections; ++i) {
            const double a = kLowPassBessel[row][i][0];
            const double b = kLowPassBessel[row][i][1];
            // The test is on A because B may be 0 in a real section, which is then first order.
            if (a == 0.0)
                continue;
            // Bilinear transform with s = (z - 1) / (t (z + 1)), multiplied through by t squared.
            // At zero frequency both sums are 4 * t2, so the passband gain is 1.
            out[n++] = { a * t + t2 + b, 2 * t2 - 2 * b, t2 - a * t + b, t2, 2 * t2, t2 };
        }
        return n;
    }
    const double w0 = hz * kDesignAngleScale;
    const double cw = std::cos(w0);
    const double sw = std::sin(w0);
    const double t = std::tan(w0 / 2);
    const int kFamily = family == 2 ? 0 : family; // only row 0 reaches here for Bessel
    for (int i = 0; i < kMaxSections; ++i) {
        double k = kHighPassK[row][kFamily][i];
        // The shared table holds 0.70422535 here for families 1 and 2, which would move the
        // low-pass corner; with k = 1 it lies at hz for every family.
        if (i == 0 && row == 0)
            k = 1.0;
        if (i == 0 && row == 7 && family == 1)
            k = 0.98039216;
        if (k == 0.0)
            continue;
        if (i == 0 && isOddRow(row)) {
            out[n++] = { t + k, t - k, 0, t, t, 0 };
            continue;
        }
        const double alpha = k * sw;
        const double b0 = (1 - cw) / 2;
        out[n++] = { 1 + alpha, -2 * cw, 1 - alpha, b0, 2 * b0, b0 };
    }
    return n;
}

} // namespace filterresp
