// CFilter: responses checked against the analogue prototypes they are designed
// from, the reference-frequency stepping, drags, texts and files.

#include "model/Filter.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/LinkedSlider.h"
#include "platform/ByteArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace {

using cplx = std::complex<double>;

// Both constants are 2 pi / 96000, rounded differently: this one comes to about 6.5449846e-05.
// Grid frequencies use the first and design frequencies the second, so the ratio at the design
// frequency misses 1 by some six parts in a hundred million. Merging them would shift the expected
// curves slightly.
constexpr double kPointScale = 6.2831852 / 96000.0;
constexpr double kDesignScale = 6.544985e-05;

// Looks for an exact match, which suits round grid values such as 1000. ADD_FAILURE is used
// because the ASSERT macros cannot return from a function with a result; index 0 then keeps the
// caller's array access valid.
int gridIndex(double hz)
{
    for (int i = 0; i < kCurvePoints; ++i)
        if (g_curveFreqs[i] == hz)
            return i;
    ADD_FAILURE() << hz << " Hz is not a grid point";
    return 0;
}

// Every section is a bilinear transform prewarped at its design frequency, so its
// value at grid frequency f is the analogue prototype's at s = j * Omega.
cplx sAt(double f, double designHz)
{
    // The half-angle tangents are the frequency warping of the bilinear transform. At the design
    // frequency the ratio is practically 1, so s is j and a prototype can be evaluated at its
    // corner by hand.
    const double omega = std::tan(f * kPointScale / 2) / std::tan(designHz * kDesignScale / 2);
    return { 0.0, omega };
}

double dB(cplx h)
{
    return 20.0 * std::log10(std::abs(h));
}

// Sets the global flag for one scope and puts the old value back in the destructor. This also
// covers an ASSERT that leaves the test early, so a failure cannot change the conditions of later
// tests.
struct Synced {
    explicit Synced(int on)
        : old(g_deviceSynced)
    {
        g_deviceSynced = on;
    }
    ~Synced() { g_deviceSynced = old; }
    int old;
};

// Stands in for a linked fader and keeps every call in order, so a test can check both the last
// value sent and how many were sent.
class RecordingSlider : public LinkedSlider {
public:
    void SetFrequency(int hz) override { frequencies.push_back(hz); }
    void SetValue(int value) override { values.push_back(value); }
    std::vector<int> frequencies;
    std::vector<int> values;
};

// Gives the filter the plot geometry that drags and curve points depend on, and returns the same
// object for chaining.
CFilter& onPlot(CFilter& f)
{
    f.SetGraphRect({ 0, 0, 720, 240 });
    return f;
}

// ---- Prototypes of the crossover families --------------------------------------

// One analogue section of a crossover prototype: a first-order or a second-order
// term 1 / (b s^2 + a s + 1) (low-pass) or its high-pass mirror.
struct Proto {
    // The meaning of a and b depends on the direction. A high-pass section uses a alone; a
    // low-pass one uses b as well, but only when the order is 2.
    int order;
    double a, b;
};

struct CrossoverCase {
    const char* name;
    bool highPass;
    int family;
    int slopeSet;
    int slope;
    // Moves the corner for the Bessel rows: the 24 dB low-pass at 1000 Hz is designed at 1000 /
    // 2.1139, about 473 Hz. The other families use 1.
    double divisor; // design frequency = frequency / divisor
    std::vector<Proto> sections;
};

// High-pass second order s^2 / (s^2 + 2k s + 1); first order s / (s + k).
Proto hp2(double k)
{
    // k is half the damping term, the form in which the table states its coefficients. k = 1 gives
    // a double real pole, and 0.704 gives a = 1.408, close to the square root of 2.
    return { 2, 2 * k, 1 };
}
Proto hp1(double k)
{
    return { 1, k, 0 };
}
// Low-pass 1 / (s^2 + 2k s + 1) and 1 / (k s + 1); Bessel 1 / (B s^2 + A s + 1).
Proto lp2(double k)
{
    return { 2, 2 * k, 1 };
}
Proto lp1(double k)
{
    return { 1, k, 0 };
}
Proto bes(double a, double b)
{
    // A zero b removes the squared term, so such a section must be treated as first order; the
    // order is derived here so that table rows need not state it.
    return { b == 0 ? 1 : 2, a, b };
}

cplx protoValue(const CrossoverCase& c, cplx s)
{
    // Sections are in cascade, so their values multiply and their decibels add. For "LR HP 24" at
    // s = j, each section has magnitude 1 / 1.408, or -2.975 dB, and the pair gives -5.95 dB.
    cplx h = 1.0;
    for (const Proto& p : c.sections) {
        if (c.highPass) {
            h *= p.order == 1 ? s / (s + p.a) : s * s / (s * s + p.a * s + 1.0);
        } else if (p.order == 1) {
            h *= 1.0 / (p.a * s + 1.0);
        } else {
            h *= 1.0 / (p.b * s * s + p.a * s + 1.0);
        }
    }
    return h;
}

const std::vector<CrossoverCase>& crossoverCases()
{
    // A slope index n normally stands for 6 (n + 1) dB/Oct. In Bessel rows 4 to 7 the sections
    // follow the row named in brackets instead: "Bessel HP 30" has one first-order and three
    // second-order sections, which is order seven. The expected order is part of what the test
    // fixes, so the rows must not be sorted by label.
    static const std::vector<CrossoverCase> cases = {
        // Linkwitz-Riley high-pass, every slope.
        { "LR HP 6", true, 0, 0, 0, 1, { hp1(1.0) } },
        { "LR HP 12", true, 0, 0, 1, 1, { hp2(1.0) } },
        { "LR HP 18", true, 0, 0, 2, 1, { hp1(1.0), hp2(0.70422535211) } },
        { "LR HP 24", true, 0, 0, 3, 1, { hp2(0.70422535211), hp2(0.70422535211) } },
        { "LR HP 30", true, 0, 0, 4, 1, { hp1(1.0), hp2(0.62), hp2(0.62) } },
        { "LR HP 36", true, 0, 0, 5, 1, { hp2(1.0), hp2(0.5), hp2(0.5) } },
        { "LR HP 42", true, 0, 0, 6, 1, { hp1(1.0), hp2(0.453134315), hp2(0.92592592593), hp2(0.453134315) } },
        { "LR HP 48", true, 0, 0, 7, 1,
            { hp2(0.92592592593), hp2(0.373134315), hp2(0.92592592593), hp2(0.373134315) } },
        // Butterworth high-pass.
        { "BW HP 6", true, 1, 0, 0, 1, { hp1(0.70422535) } },
        { "BW HP 12", true, 1, 0, 1, 1, { hp2(0.70422535) } },
        { "BW HP 18", true, 1, 0, 2, 1, { hp1(1.0), hp2(0.5) } },
        { "BW HP 24", true, 1, 0, 3, 1, { hp2(0.92592593), hp2(0.38167939) } },
        { "BW HP 30", true, 1, 0, 4, 1, { hp1(1.0), hp2(0.8064616129), hp2(0.3086417953) } },
        { "BW HP 36", true, 1, 0, 5, 1, { hp2(0.96153846), hp2(0.70422535211), hp2(0.2590673575) } },
        { "BW HP 42", true, 1, 0, 6, 1, { hp1(1.0), hp2(0.90909090909), hp2(0.625), hp2(0.2222222222) } },
        { "BW HP 48", true, 1, 0, 7, 1, { hp2(0.98039126), hp2(0.83333333), hp2(0.55555556), hp2(0.1953125) } },
        // Bessel high-pass: design frequency divided, rows 4..7 reordered 6, 7, 4, 5.
        { "Bessel HP 6", true, 2, 0, 0, 1.2683112435, { hp1(0.70422535) } },
        { "Bessel HP 12", true, 2, 0, 1, 1.2683112435, { hp2(0.70422535) } },
        { "Bessel HP 18", true, 2, 0, 2, 1.2854981442, { hp1(0.756), hp2(0.72463768) } },
        { "Bessel HP 24", true, 2, 0, 3, 1.5006420029, { hp2(0.96153846), hp2(0.61728395) } },
        { "Bessel HP 30 (row 6)", true, 2, 0, 4, 1.5554981442,
            { hp1(0.5937), hp2(0.943396226415), hp2(0.757575757576), hp2(0.4424778761) } },
        { "Bessel HP 36 (row 7)", true, 2, 0, 5, 1.679120141,
            { hp2(0.98039216), hp2(0.89285714), hp2(0.70422535), hp2(0.40650406) } },
        { "Bessel HP 42 (row 4)", true, 2, 0, 6, 1.3854981442, { hp1(0.6656), hp2(0.8928571428), hp2(0.54347826) } },
        { "Bessel HP 48 (row 5)", true, 2, 0, 7, 1.5554981442, { hp2(0.980392156), hp2(0.819672131), hp2(0.490196) } },
        // Slope set 1: 6, 12, 24 dB/Oct are rows 0, 1, 3.
        { "Bessel HP set1 24", true, 2, 1, 2, 1.5006420029, { hp2(0.96153846), hp2(0.61728395) } },
        { "LR HP set1 6", true, 0, 1, 0, 1, { hp1(1.0) } },
        // Linkwitz-Riley and Butterworth low-pass (row 0 is k = 1 for every family).
        { "LR LP 6", false, 0, 0, 0, 1, { lp1(1.0) } },
        { "LR LP 12", false, 0, 0, 1, 1, { lp2(1.0) } },
        { "LR LP 18", false, 0, 0, 2, 1, { lp1(1.0), lp2(0.70422535211) } },
        { "LR LP 24", false, 0, 0, 3, 1, { lp2(0.70422535211), lp2(0.70422535211) } },
        { "LR LP 30", false, 0, 0, 4, 1, { lp1(1.0), lp2(0.62), lp2(0.62) } },
        { "LR LP 36", false, 0, 0, 5, 1, { lp2(1.0), lp2(0.5), lp2(0.5) } },
        { "LR LP 42", false, 0, 0, 6, 1, { lp1(1.0), lp2(0.453134315), lp2(0.92592592593), lp2(0.453134315) } },
        { "LR LP 48", false, 0, 0, 7, 1,
            { lp2(0.92592592593), lp2(0.373134315), lp2(0.92592592593), lp2(0.373134315) } },
        { "BW LP 6", false, 1, 0, 0, 1, { lp1(1.0) } },
        { "BW LP 12", false, 1, 0, 1, 1, { lp2(0.70422535) } },
        { "BW LP 18", false, 1, 0, 2, 1, { lp1(1.0), lp2(0.5) } },
        { "BW LP 24", false, 1, 0, 3, 1, { lp2(0.92592593), lp2(0.38167939) } },
        { "BW LP 30", false, 1, 0, 4, 1, { lp1(1.0), lp2(0.8064616129), lp2(0.3086417953) } },
        { "BW LP 36", false, 1, 0, 5, 1, { lp2(0.96153846), lp2(0.70422535211), lp2(0.2590673575) } },
        { "BW LP 42", false, 1, 0, 6, 1, { lp1(1.0), lp2(0.90909090909), lp2(0.625), lp2(0.2222222222) } },
        { "BW LP 48", false, 1, 0, 7, 1, { lp2(0.98039216), lp2(0.83333333), lp2(0.55555556), lp2(0.1953125) } },
        // Bessel low-pass: row 0 as the others, then the (A, B) prototypes; rows 4..7
        // reordered 7, 6, 4, 5.
        { "Bessel LP 6", false, 2, 0, 0, 1, { lp1(1.0) } },
        { "Bessel LP 12", false, 2, 0, 1, 1.3616541287, { bes(1.0, 0.3333333333) } },
        { "Bessel LP 18", false, 2, 0, 2, 1.75567236868, { bes(0.5693712514, 0.154812441), bes(0.430628846, 0) } },
        { "Bessel LP 24", false, 2, 0, 3, 2.1139176749, { bes(0.369, 0.087858766), bes(0.6278294896, 0.109408) } },
        { "Bessel LP 30 (row 7)", false, 2, 0, 4, 3.17961723751,
            { bes(0.117235677, 0.02064747), bes(0.226516664, 0.0259273886), bes(0.3067559, 0.0294683265),
                bes(0.3494916166, 0.031272257) } },
        { "Bessel LP 36 (row 6)", false, 2, 0, 5, 1.0,
            { bes(0.5937, 0), bes(1.0944, 0.3395), bes(0.8304, 0.3011), bes(0.4332, 0.2381) } },
        { "Bessel LP 42 (row 4)", false, 2, 0, 6, 1.0, { bes(0.6656, 0), bes(1.1402, 0.4128), bes(0.6216, 0.3245) } },
        { "Bessel LP 48 (row 5)", false, 2, 0, 7, 1.0,
            { bes(1.2217, 0.3887), bes(0.9686, 0.3505), bes(0.5131, 0.2756) } },
        { "Bessel LP set1 24", false, 2, 1, 2, 2.1139176749, { bes(0.369, 0.087858766), bes(0.6278294896, 0.109408) } },
    };
    return cases;
}

} // namespace

TEST(FilterResponse, CrossoverFamiliesMatchTheirAnaloguePrototypes)
{
    // These are grid indexes, not frequencies. They run from the first point to index 240 and lie
    // closer together in the middle, so both the passband and the steep part of the curves are
    // compared.
    const int points[] = { 0, 40, 88, 112, 124, 136, 148, 160, 184, 216, 240 };
    for (const CrossoverCase& c : crossoverCases()) {
        for (const int fc : { 150, 1000, 5000 }) {
            CFilter f;
            f.SetHandleKind(CFilter::kHandleCrossover);
            f.SetType(c.highPass ? CFilter::kTypeHighPass : CFilter::kTypeLowPass);
            f.SetSlopeSet(c.slopeSet);
            f.SetFamily(c.family, 0);
            f.SetSlope(c.slope, 0);
            f.SetFreq(fc, 0);
            for (const int i : points) {
                const double fi = g_curveFreqs[i];
                // The reference is calculated at the divided design frequency, while the filter
                // itself is given the plain cut-off. The division is thus expected to happen
                // inside the filter.
                const double expected = dB(protoValue(c, sAt(fi, fc / c.divisor)));
                EXPECT_NEAR(f.GetResponse()[i], expected, 1e-6) << c.name << " at " << fc << " Hz, point " << fi;
            }
        }
    }
}

TEST(FilterResponse, PeakingAndShelvesMatchTheirAnaloguePrototypes)
{
    const int points[] = { 0, 60, 100, 124, 136, 148, 172, 200, 240 };
    // No gain is 0, because a 0 dB band counts as off and would give a flat curve with nothing to
    // compare.
    for (const double gain : { -12.0, -3.5, 6.0, 20.0 }) {
        for (const int hz : { 100, 1000, 7000 }) {
            // Peaking: the centre snaps to the grid; bandwidth in octaves.
            CFilter peq;
            peq.SetGain(gain);
            // Switching the band on must follow the gain: a band still at 0 dB stays off when
            // asked to switch on.
            peq.SetBandOff(0);
            peq.SetBandwidthIndex(112);
            peq.SetFreq(hz, 0);
            // The reference uses the grid frequency nearest to the requested one, since the filter
            // is designed there and not at hz itself.
            const double f0 = g_curveFreqs[NearestFreqIndex(hz)];
            const double w0 = f0 * kDesignScale;
            // Turns a bandwidth in octaves into 1/Q, with w0 / sin(w0) correcting for the
            // narrowing caused by the bilinear transform. 1.17 octaves is bandwidth index 112,
            // that is 0.05 + 112 * 0.01, and has to change together with the index set above.
            const double invQ = 2 * std::sinh(std::log(2.0) / 2 * 1.17 * w0 / std::sin(w0));
            // The square root of the linear gain, because the peak formula applies it twice: at s
            // = j the fraction reduces to a squared. For +6 dB, a is 1.4125 and its square 1.995,
            // which is 6 dB again.
            const double a = std::pow(10.0, gain / 40);
            for (const int i : points) {
                const cplx s = sAt(g_curveFreqs[i], f0);
                const cplx h = (s * s + s * (a * invQ) + 1.0) / (s * s + s * (invQ / a) + 1.0);
                EXPECT_NEAR(peq.GetResponse()[i], dB(h), 1e-6) << "PEQ " << gain << " dB at " << hz;
            }
            // Shelves: slope S and a scaled design frequency per type and slope.
            struct Shelf {
                // The factor scales the frequency at which the shelf is designed: for 1000 Hz and
                // slope 0, the low shelf is designed at 2000 Hz and the high shelf at about 454.5
                // Hz.
                int type, slope;
                double factor, s;
            };
            for (const Shelf sh : { Shelf { 1, 0, 2.0, 0.5 }, Shelf { 1, 1, 1.2727272727, 1.3 },
                     Shelf { 2, 0, 0.4545454546, 0.5 }, Shelf { 2, 1, 0.76923076923, 1.3 } }) {
                CFilter f;
                f.SetType(sh.type);
                f.SetSlope(sh.slope, 0);
                f.SetGain(gain);
                f.SetBandOff(0);
                f.SetFreq(hz, 0);
                // With s = 1.3 the first term is negative, so the root exists only for moderate
                // gains. At 20 dB, a + 1/a is 3.48 and the radicand is still about 1.2; it would
                // reach zero where a + 1/a is about 8.67.
                const double q1 = std::sqrt((a + 1 / a) * (1 / sh.s - 1) + 2); // 1/Q
                const double ra = std::sqrt(a);
                for (const int i : points) {
                    // Unlike the peaking filter above, a shelf is designed from the requested
                    // frequency without snapping to the grid.
                    const cplx s = sAt(g_curveFreqs[i], hz * sh.factor);
                    // The two forms mirror each other. As s goes to 0 the low shelf tends to a
                    // squared, the full gain, and for large s to 1; the high shelf does the
                    // reverse.
                    const cplx h = sh.type == 1 ? a * (s * s + ra * q1 * s + a) / (a * s * s + ra * q1 * s + 1.0)
                                                : a * (a * s * s + ra * q1 * s + 1.0) / (s * s + ra * q1 * s + a);
                    EXPECT_NEAR(f.GetResponse()[i], dB(h), 1e-6)
                        << "shelf " << sh.type << "/" << sh.slope << " " << gain << " dB at " << hz;
                }
            }
        }
    }
}

TEST(FilterResponse, StatedValues)
{
    const int i1000 = gridIndex(1000);
    const int i500 = gridIndex(500);
    // Peaking +6 dB at 1000 Hz, and at 1010 Hz the peak stays on the same point.
    for (const int hz : { 1000, 1010 }) {
        // 1010 Hz is nearest to the 1000 Hz grid point. Without the snapping the maximum would
        // fall between two points and the drawn peak would miss 6.0 dB.
        CFilter f;
        f.SetGainIndex(260);
        f.SetFreq(hz, 0);
        EXPECT_NEAR(f.GetResponse()[i1000], 6.0, 1e-9);
        for (int i = 0; i < kCurvePoints; ++i)
            EXPECT_LE(f.GetResponse()[i], f.GetResponse()[i1000]);
    }
    struct Lr {
        int slope;
        double at1000, at500, tol;
    };
    // At the cut-off a first-order section gives 1 / sqrt(2), about -3.01 dB, and a double pole
    // gives 1/2, about -6.02 dB. For slope 3, each section loses about 12.3 dB an octave lower,
    // hence -24.6. NAN means that no value is stated at 500 Hz.
    for (const Lr c : { Lr { 0, -3.0, NAN, 0.05 }, Lr { 1, -6.0, NAN, 0.05 }, Lr { 3, -5.95, -24.6, 0.05 } }) {
        CFilter f;
        f.SetHandleKind(CFilter::kHandleCrossover);
        f.SetType(CFilter::kTypeHighPass);
        f.SetSlope(c.slope, 0);
        f.SetFreq(1000, 0);
        EXPECT_NEAR(f.GetResponse()[i1000], c.at1000, c.tol) << "slope " << c.slope;
        // NAN compares unequal to everything, itself included, so the marker needs isnan and not
        // ==.
        if (!std::isnan(c.at500)) {
            EXPECT_NEAR(f.GetResponse()[i500], c.at500, c.tol);
        }
    }
}

TEST(FilterResponse, FlatCases)
{
    // Compares with exact zero: a flat filter must add nothing at all to a sum, not merely
    // something too small to draw.
    auto isFlat = [](const CFilter& f) {
        for (double v : f.GetResponse())
            if (v != 0.0)
                return false;
        return true;
    };
    // The curve must already hold zeros before any setter has run, since it can be read or summed
    // straight after construction.
    CFilter fresh; // never computed
    EXPECT_TRUE(isFlat(fresh));

    CFilter band;
    band.SetGainIndex(200); // 0 dB: off
    EXPECT_TRUE(isFlat(band));
    band.SetGainIndex(260);
    EXPECT_FALSE(isFlat(band));
    band.SetBypass(1);
    EXPECT_TRUE(isFlat(band));

    CFilter hp;
    hp.SetHandleKind(CFilter::kHandleCrossover);
    hp.SetType(CFilter::kTypeHighPass);
    // 20 Hz is the high-pass's off position, and one hertz more already gives a real curve. The
    // slope code kSlopeOff switches the filter off at any frequency.
    hp.SetFreq(20, 0);
    EXPECT_TRUE(isFlat(hp));
    hp.SetFreq(21, 0);
    EXPECT_FALSE(isFlat(hp));
    hp.SetSlope(CFilter::kSlopeOff, 0);
    EXPECT_TRUE(isFlat(hp));

    for (int family = 0; family < 3; ++family)
        for (int slope = 0; slope < 8; ++slope) {
            CFilter lp;
            lp.SetHandleKind(CFilter::kHandleCrossover);
            lp.SetType(CFilter::kTypeLowPass);
            lp.SetFamily(family, 0);
            lp.SetSlope(slope, 0);
            // 20000 Hz is the matching off position of the low-pass. It has to hold for each
            // family and slope, because the crossover rows are designed separately.
            lp.SetFreq(20000, 0);
            EXPECT_TRUE(isFlat(lp)) << family << "/" << slope;
        }
}

// Codes from the device or a file that have no defined response are drawn flat or
// limited, never read past a table or turned into NaN.
TEST(FilterResponse, UndefinedCodesStayFiniteAndInRange)
{
    struct Case {
        const char* what;
        int type, slopeSet, slope, family, freq, gainIndex, bwIndex;
        bool flat;
    };
    // The rows with an invalid type or shelf slope use gain index 300, +10 dB, so their flat
    // result can only come from the bad code. 48000 Hz is half of the 96000 in the scale factors,
    // where the tangent of the half angle has its pole. A peaking filter at 0 Hz still has a curve
    // because its centre moves to the nearest grid point.
    const Case cases[] = {
        { "slope 9", 3, 0, 9, 0, 1000, 200, 112, true },
        { "slope 255", 4, 0, 255, 1, 1000, 200, 112, true },
        { "slope -1", 3, 0, -1, 0, 1000, 200, 112, true },
        { "slope 3 in set 1", 3, 1, 3, 0, 1000, 200, 112, true },
        { "slope set 7", 4, 7, 1, 0, 1000, 200, 112, true },
        { "family 3", 3, 0, 2, 3, 1000, 200, 112, true },
        { "family -1", 4, 0, 2, -1, 1000, 200, 112, true },
        { "type 5", 5, 0, 2, 0, 1000, 300, 112, true },
        { "type -1", -1, 0, 2, 0, 1000, 300, 112, true },
        { "shelf slope 2", 1, 0, 2, 0, 1000, 300, 112, true },
        { "low-pass at 0 Hz", 4, 0, 3, 2, 0, 200, 112, true },
        { "high-pass at 48 kHz", 3, 0, 3, 0, 48000, 200, 112, true },
        { "low shelf at 60 kHz", 1, 0, 1, 0, 60000, 300, 112, true },
        { "high shelf at 0 Hz", 2, 0, 0, 0, 0, 300, 112, true },
        { "gain code far above", 1, 0, 1, 0, 1000, 5000, 112, false },
        { "gain code far below", 2, 0, 1, 0, 1000, -3000, 112, false },
        { "bandwidth index 1000", 0, 0, 2, 0, 1000, 300, 1000, false },
        { "bandwidth index -5", 0, 0, 2, 0, 1000, 300, -5, false },
        { "peaking at 0 Hz", 0, 0, 2, 0, 0, 300, 112, false },
    };
    for (const Case& c : cases) {
        CFilter f;
        onPlot(f);
        f.SetSlopeSet(c.slopeSet);
        f.SetFamily(c.family, 0);
        f.SetSlope(c.slope, 0);
        f.SetGainIndex(c.gainIndex);
        f.SetBandwidthIndex(c.bwIndex);
        f.SetType(c.type);
        f.SetFreq(c.freq, 0);
        bool flat = true;
        for (int i = 0; i < kCurvePoints; ++i) {
            const double v = f.GetResponse()[i];
            ASSERT_TRUE(std::isfinite(v)) << c.what;
            flat = flat && v == 0.0;
            // The filter's own point list starts with one extra point, so grid point i is found at
            // 1 + i. The bound catches the huge negative numbers that converting a non-finite
            // value to an integer commonly produces.
            EXPECT_GE(f.GetCurvePoints()[1 + i].y, -100000) << c.what;
        }
        EXPECT_EQ(flat, c.flat) << c.what;
        // Codes are limited when they are stored, not only when the curve is drawn: 5000 reads
        // back within 0 to 400, so later table lookups can rely on the range.
        EXPECT_GE(f.GetGainIndex(), 0) << c.what;
        EXPECT_LE(f.GetGainIndex(), 400) << c.what;
        EXPECT_GE(f.GetBandwidthIndex(), 0) << c.what;
        EXPECT_LE(f.GetBandwidthIndex(), 295) << c.what;
        (void)f.GetQText();
        (void)f.GetLabelText();
        (void)f.GetSlopeText();
        (void)f.GetFamilyText();
    }
    // A reference frequency of 0 never divides: the stepping starts again from 20 Hz.
    CFilter f;
    f.SetFreq(1000, 0);
    f.SetRefFreq(0);
    f.SyncRefFreq(0);
    EXPECT_EQ(f.GetRefFreq(), 20);
}

TEST(Filter, Defaults)
{
    CFilter f;
    EXPECT_EQ(f.GetGainIndex(), 200);
    EXPECT_EQ(f.GetBandwidthIndex(), 112);
    // From 1.17 octaves: 1 / (2 sinh(0.3466 * 1.17)) is 1.1998, shown as 1.200.
    EXPECT_EQ(f.GetQText(), "1.200");
    EXPECT_EQ(f.IsFlat(), 1);
    EXPECT_EQ(f.GetSlope(), 2);
    EXPECT_EQ(f.GetFamily(), 0);
    EXPECT_EQ(f.GetFreq(), 1000);
    // A new filter's reference does not match its 1000 Hz. Tests that depend on the reference
    // first set a frequency to bring the two together.
    EXPECT_EQ(f.GetRefFreq(), 20);
    EXPECT_EQ(f.GetLabelText(), "1000Hz 1.200Q 0.0dB");
}

TEST(Filter, GainOffAndBypass)
{
    Synced s(1);
    CFilter f;
    f.SetGainIndex(320);
    EXPECT_DOUBLE_EQ(f.GetGain(), 12.0);
    EXPECT_EQ(f.IsFlat(), 0);
    EXPECT_EQ(f.IsChanged(), 1);
    EXPECT_EQ(f.GetGainText(), "12.0dB");
    // Bypass makes the band report 0 dB and index 200, yet lifting it brings back a band that is
    // not flat. A reader of the gain index therefore sees what is in effect, not what is stored.
    f.SetBypass(1);
    EXPECT_EQ(f.IsFlat(), 1);
    EXPECT_EQ(f.GetGainIndex(), 200);
    EXPECT_EQ(f.GetGainText(), "0.0dB");
    f.SetBypass(0);
    EXPECT_EQ(f.IsFlat(), 0);
    f.SetGainIndex(200);
    EXPECT_EQ(f.GetGain(), 0.0);
    EXPECT_EQ(f.IsFlat(), 1);

    // A 0 dB band stays off; a bypassed one only loses its bypass.
    CFilter z;
    // A request to switch on has no effect at 0 dB: the off state follows from the gain, and only
    // a gain other than 0 brings the band to life.
    z.SetBandOff(0);
    EXPECT_EQ(z.IsOff(), 1);
    z.SetBypass(1);
    z.SetBandOff(0);
    EXPECT_EQ(z.IsBypassed(), 0);
    EXPECT_EQ(z.IsOff(), 1);
}

// frequency / reference moves: within an octave at once, further in octave steps
// that each leave the band marked, until a step finds both equal and clears it.
TEST(Filter, SetFreqAndSyncRefFreq)
{
    // In kind, 0 is a crossover filter and 1 a band. refsPerSync needs its final entry even where
    // it repeats the one before, because arriving at the target and clearing the mark are separate
    // steps.
    struct Case {
        int synced, kind, from, to;
        int refAfterSet, changedAfterSet;
        std::vector<int> refsPerSync; // reference after each SyncRefFreq(0), last one clears
    };
    // First row: 1000 / 100 is more than an octave, so the reference stays at 100 and doubles to
    // 200, 400 and 800. The next step covers the remaining ratio of 1.25 and lands on 1000 with
    // the mark still set; only the step after that finds both equal. Downward moves halve in the
    // same way: 1000, 500, 400.
    const Case cases[] = {
        { 1, 1, 100, 1000, 100, 1, { 200, 400, 800, 1000, 1000 } },
        { 1, 1, 100, 150, 150, 1, { 150 } },
        { 1, 1, 1000, 4000, 1000, 1, { 2000, 4000, 4000 } },
        { 1, 1, 1000, 600, 600, 1, { 600 } },
        { 1, 1, 1000, 400, 1000, 1, { 500, 400, 400 } },
        { 1, 1, 1000, 100, 1000, 1, { 500, 250, 125, 100, 100 } },
        { 0, 1, 1000, 4000, 4000, 0, { 4000 } },
        { 0, 1, 100, 20, 20, 0, { 20 } },
        // Crossover filters: only upward moves inside an octave go at once.
        { 1, 0, 1000, 1500, 1500, 1, { 1500 } },
        { 1, 0, 1000, 800, 1000, 1, { 800, 800 } },
        { 1, 0, 100, 20000, 100, 1, { 200, 400, 800, 1600, 3200, 6400, 12800, 20000, 20000 } },
        { 0, 0, 1000, 100, 100, 0, { 100 } },
    };
    for (const Case& c : cases) {
        Synced s(c.synced);
        CFilter f;
        f.SetHandleKind(c.kind);
        // Brings the reference to the starting frequency and clears the mark, so that what follows
        // is due to the second SetFreq alone. With a 0 as its second argument, SetFreq does not
        // leave the reference an octave or more behind.
        f.SetFreq(c.from, 0);
        f.SyncRefFreq(0);
        ASSERT_EQ(f.IsChanged(), 0);
        f.SetFreq(c.to, 1);
        EXPECT_EQ(f.GetFreq(), c.to);
        EXPECT_EQ(f.GetRefFreq(), c.refAfterSet) << c.from << " -> " << c.to;
        EXPECT_EQ(f.IsChanged(), c.changedAfterSet) << c.from << " -> " << c.to;
        for (std::size_t k = 0; k < c.refsPerSync.size(); ++k) {
            f.SyncRefFreq(0);
            EXPECT_EQ(f.GetRefFreq(), c.refsPerSync[k]) << c.from << " -> " << c.to << " step " << k;
            // The mark must stay set while the reference moves, including the step that reaches
            // the target. Otherwise a poller that looks only at marked filters would stop before
            // passing on the final value.
            EXPECT_EQ(f.IsChanged(), k + 1 < c.refsPerSync.size() ? 1 : 0) << c.from << " -> " << c.to << " step " << k;
        }
    }
    // A crossover filter tells its linked fader the new frequency.
    RecordingSlider slider;
    // Declared before the filter that points to it, so it is destroyed after that filter.
    CFilter hp;
    hp.SetHandleKind(0);
    hp.SetLinkedSlider(&slider);
    hp.SetFreq(80, 1);
    EXPECT_EQ(slider.frequencies, std::vector<int> { 80 });
}

TEST(Filter, DragBandLimits)
{
    Synced s(1);
    RecordingSlider slider;
    CFilter f;
    onPlot(f); // plot 720 x 240: 24 dB over 240 px
    f.SetLinkedSlider(&slider);
    f.SetFreq(1000, 0);
    // The drag starts at the handle's centre, so the expected gains follow from the pointer
    // position alone.
    f.BeginDrag(f.GetHandleRect().centre());

    // Far above the plot: +12 dB, not +15.
    EXPECT_EQ(f.DragBand({ 400, -50 }), 1);
    // Dragging stops at 12 dB either way, although the gain index itself reaches 20 dB. The fader
    // receives the index, 200 + 120 = 320, and not decibels.
    EXPECT_DOUBLE_EQ(f.GetGain(), 12.0);
    EXPECT_EQ(slider.values.back(), 320);
    // The pointer's own gain in 0.1 dB steps: y = 88 is +3.2 dB.
    f.DragBand({ 400, 88 + 10 });
    // Minus the 10 px offset the pointer is at y = 88, which is 32 px above the centre line at
    // 120. At 0.1 dB per pixel that is 3.2 dB.
    EXPECT_NEAR(f.GetGain(), 3.2, 1e-9);
    // The centre line is 0 dB, and a 0 dB band is off.
    f.DragBand({ 400, 120 + 10 });
    EXPECT_EQ(f.GetGain(), 0.0);
    EXPECT_EQ(f.IsFlat(), 1);
    f.DragBand({ 400, 300 });
    EXPECT_DOUBLE_EQ(f.GetGain(), -12.0);
    EXPECT_EQ(f.IsChanged(), 1);

    // Shelves stay on their side of 2000 Hz.
    CFilter lo;
    onPlot(lo);
    lo.SetType(CFilter::kTypeLowShelf);
    lo.SetFreq(500, 0);
    lo.BeginDrag(lo.GetHandleRect().centre());
    // The pointer asks for 5000 Hz; adding 40 turns the plot position into a window position. The
    // drag is limited, not refused, so the shelf ends exactly at 2000 Hz.
    lo.DragBand({ 40 + FreqToGraphX(5000, 720), 60 });
    EXPECT_EQ(lo.GetFreq(), 2000);
    CFilter hi;
    onPlot(hi);
    hi.SetType(CFilter::kTypeHighShelf);
    hi.SetFreq(8000, 0);
    hi.BeginDrag(hi.GetHandleRect().centre());
    hi.DragBand({ 40 + FreqToGraphX(300, 720), 60 });
    EXPECT_EQ(hi.GetFreq(), 2000);

    // A graphic-mode band keeps its frequency; crossover filters do not drag as bands.
    CFilter g;
    onPlot(g);
    g.SetGeqMode(1);
    g.SetFreq(250, 0);
    g.BeginDrag(g.GetHandleRect().centre());
    // The pointer goes far to the right, but in this mode only the gain may follow it.
    g.DragBand({ 700, 60 });
    EXPECT_EQ(g.GetFreq(), 250);
    CFilter hp;
    hp.SetType(CFilter::kTypeHighPass);
    onPlot(hp);
    // A result of 0 tells the caller that the drag was not handled; cut-off filters are moved with
    // DragCutoff.
    EXPECT_EQ(hp.DragBand({ 100, 100 }), 0);
}

TEST(Filter, DragBandwidthLimitsAndRatio)
{
    CFilter f;
    onPlot(f);
    f.SetGainIndex(260);
    f.SetFreq(1000, 0);
    // This public flag selects the handle and so the direction in which the bandwidth grows. It
    // has to be set before DragBandwidth, and the flag of the other side cleared when changing
    // over.
    f.draggingRightBandwidth = 1;
    f.DragBandwidth(5000);
    EXPECT_EQ(f.GetBandwidthText(), "3.00Oct");
    // The right handle at 1.5 times the centre: 2 log2(1.5) = 1.17 octaves.
    int x = 0;
    // Pixels fall on discrete frequencies, so the loop finds the first one at or above 1500 Hz and
    // the expected value uses that pixel's real frequency.
    while (GraphXToFreq(x, 720) < 1500)
        ++x;
    const double fx = GraphXToFreq(x, 720);
    f.DragBandwidth(x + 40);
    // Inverts bandwidth = 0.05 + index * 0.01. At exactly 1.5 times the centre, the 1.16993
    // octaves give 111.99; the added 0.05 lifts this to 112.04 so that the cast yields 112 and not
    // 111.
    EXPECT_EQ(f.GetBandwidthIndex(), static_cast<int>((2 * std::log2(fx / 1000.0) - 0.05) / 0.01 + 0.05));
    EXPECT_GT(f.GetBandwidth(), 1.0);
    f.DragBandwidth(0);
    EXPECT_EQ(f.GetBandwidthText(), "0.05Oct");
    f.draggingRightBandwidth = 0;
    f.draggingLeftBandwidth = 1;
    // The same far-left pointer that gave the minimum with the right handle gives the maximum with
    // the left one, because here the distance grows towards lower frequencies.
    f.DragBandwidth(0);
    EXPECT_EQ(f.GetBandwidthText(), "3.00Oct");
}

TEST(Filter, DragCutoffLimits)
{
    Synced s(1);
    // Builds a fresh filter for each scenario, so no drag state carries over. The plot and the
    // frequency come before BeginDrag because the handle's position depends on both.
    auto crossover = [](int type, int mode, int hz) {
        auto f = std::make_unique<CFilter>();
        f->SetHandleKind(CFilter::kHandleCrossover);
        f->SetType(type);
        f->SetDragMode(mode);
        onPlot(*f);
        f->SetFreq(hz, 0);
        f->BeginDrag(f->GetHandleRect().centre());
        return f;
    };
    const int xOf5k = 40 + FreqToGraphX(5000, 720);
    // 800 px is 80 beyond the plot's width of 720, so the pointer is clearly past the right end.
    const int right = 40 + 800;

    // Far left: 20 Hz and flat.
    auto hp = crossover(CFilter::kTypeHighPass, 9, 200);
    // The second argument is the partner's cut-off, which the filter must not cross. It is passed
    // in because a filter does not know its neighbour.
    EXPECT_EQ(hp->DragCutoff({ -100, 50 }, 3000), 1);
    EXPECT_EQ(hp->GetFreq(), 20);
    for (double v : hp->GetResponse())
        EXPECT_EQ(v, 0.0);
    // Past the low-pass: stops there.
    hp = crossover(CFilter::kTypeHighPass, 9, 200);
    hp->DragCutoff({ xOf5k, 50 }, 3000);
    EXPECT_EQ(hp->GetFreq(), 3000);
    // Drag mode 11 jumps to 20 kHz at the right end, else stops at the partner.
    hp = crossover(CFilter::kTypeHighPass, 11, 200);
    hp->DragCutoff({ right, 50 }, 3000);
    // At the very end the jump takes precedence over the partner's limit: the high-pass goes to
    // 20000 Hz even though the low-pass is at 3000.
    EXPECT_EQ(hp->GetFreq(), 20000);
    hp = crossover(CFilter::kTypeHighPass, 11, 200);
    hp->DragCutoff({ xOf5k, 50 }, 3000);
    EXPECT_EQ(hp->GetFreq(), 3000);
    // A low-pass stops at the high-pass.
    auto lp = crossover(CFilter::kTypeLowPass, 12, 10000);
    lp->DragCutoff({ -100, 50 }, 300);
    // The limit works the other way round for a low-pass: the far left would mean 20 Hz, but the
    // high-pass at 300 Hz stops it.
    EXPECT_EQ(lp->GetFreq(), 300);
    lp->DragCutoff({ right, 50 }, 300);
    EXPECT_EQ(lp->GetFreq(), 20000);
    for (double v : lp->GetResponse())
        EXPECT_EQ(v, 0.0);
    // Bands are not cut-off filters.
    CFilter band;
    onPlot(band);
    EXPECT_EQ(band.DragCutoff({ 100, 50 }, 300), 0);
}

TEST(Filter, Texts)
{
    CFilter f;
    f.SetGainIndex(265);
    EXPECT_EQ(f.GetLabelText(), "1000Hz 1.200Q 6.5dB");
    f.SetBandwidthIndex(0);
    // The narrowest bandwidth, 0.05 octaves, gives 1 / (2 sinh(0.01733)) = 28.85. Two decimals are
    // shown instead of three, so the text keeps its five characters.
    EXPECT_EQ(f.GetQText(), "28.85");
    f.SetGeqMode(1);
    // In graphic mode a peaking band shows its gain only. The shelf labels below still appear in
    // full, although the mode remains on.
    EXPECT_EQ(f.GetLabelText(), "6.5dB");
    f.SetType(CFilter::kTypeLowShelf);
    f.SetSlope(1, 0);
    EXPECT_EQ(f.GetLabelText(), "Lo 1000Hz 12dB/Oct 6.5dB");
    f.SetType(CFilter::kTypeHighShelf);
    f.SetSlope(0, 0);
    EXPECT_EQ(f.GetLabelText(), "Hi 1000Hz 6dB/Oct 6.5dB");

    CFilter hp;
    hp.SetType(CFilter::kTypeHighPass);
    hp.SetFreq(80, 0);
    // The trailing space is part of the text, so code that compares or joins these labels has to
    // expect it.
    EXPECT_EQ(hp.GetLabelText(), "80Hz ");
    hp.SetSlope(8, 0);
    EXPECT_EQ(hp.GetLabelText(), "OFF");
    EXPECT_EQ(hp.GetSlopeText(), "OFF");
    hp.SetSlopeSet(1);
    // The same index means different slopes in the two sets: 2 is 18 dB/Oct in set 0 but 24 dB/Oct
    // in set 1. Index 3 lies past the end of set 1 and gives an empty text.
    hp.SetSlope(2, 0);
    EXPECT_EQ(hp.GetSlopeText(), "24dB/Oct");
    hp.SetSlope(3, 0);
    EXPECT_EQ(hp.GetSlopeText(), "");
    hp.SetFamily(1, 0);
    EXPECT_EQ(hp.GetFamilyText(), "Butter_W");
    hp.SetFamily(7, 0);
    EXPECT_EQ(hp.GetFamilyText(), "");
    EXPECT_EQ(f.GetTypeText(), "Hi_Shf");
    EXPECT_EQ(f.GetFreqText(), "1000Hz");
}

TEST(Filter, CopyAndSerialize)
{
    CFilter a;
    a.SetType(CFilter::kTypeLowShelf);
    a.SetGainIndex(150);
    a.SetBandwidthIndex(40);
    a.SetFreq(3000, 1);
    // Set apart from the frequency on purpose, so that the checks can tell a copied reference from
    // a saved one.
    a.SetRefFreq(700);
    a.SetBandIndex(5);

    CFilter copy;
    copy.SetBandIndex(9);
    copy.CopyFrom(a);
    EXPECT_EQ(copy.GetFreq(), 3000);
    // Copying and saving differ on two values. A copy restarts the reference at the source's
    // frequency and keeps the target's band index; a file restores both as saved, 700 and 5.
    EXPECT_EQ(copy.GetRefFreq(), 3000);
    EXPECT_EQ(copy.GetBandIndex(), 9);
    EXPECT_EQ(copy.GetGainIndex(), 150);
    EXPECT_EQ(copy.GetResponse(), a.GetResponse());

    plat::ArchiveWriter w;
    a.Serialize(w);
    ASSERT_EQ(w.data().size(), 48u);
    plat::ArchiveReader r(w.data());
    CFilter back;
    back.Serialize(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back.GetType(), 1);
    EXPECT_EQ(back.GetFreq(), 3000);
    EXPECT_EQ(back.GetRefFreq(), 700);
    EXPECT_EQ(back.GetGainIndex(), 150);
    EXPECT_EQ(back.GetBandwidthIndex(), 40);
    EXPECT_EQ(back.GetBandIndex(), 5);
    // The 48 bytes cannot hold a curve of several hundred doubles, so equality here shows that
    // loading calculates the response again from the settings.
    EXPECT_EQ(back.GetResponse(), a.GetResponse());
}

// The I/O worker steps and reads a band while the UI thread edits it. Whatever the
// interleaving, the last edit is never lost: once both stop, the polling carries
// the band to its final values and then clears the mark.
TEST(Filter, PollingWhileEditingLosesNoEdit)
{
    Synced s(1);
    CFilter f;
    f.SetFreq(1000, 0);
    std::atomic<bool> done { false };
    std::thread worker([&] {
        // The count limits the worker even if done were never seen, and done ends it early, so the
        // join cannot hang on this loop.
        for (int k = 0; k < 200000 && !done.load(); ++k) {
            if (f.IsChanged()) {
                f.SyncRefFreq(0);
                (void)f.GetRefFreq();
                (void)f.GetGainIndex();
                (void)f.GetBandwidthIndex();
            }
        }
    });
    for (int k = 0; k < 2000; ++k) {
        // Multiplying by 7919 scatters the frequencies over 100 to 19099 Hz: 100, 8019, 15938,
        // 4857. Many jumps exceed an octave, which keeps the reference stepping while further
        // edits arrive.
        f.SetFreq(100 + (k * 7919) % 19000, 1);
        f.SetGainIndex(k % 401);
    }
    f.SetFreq(12000, 1);
    f.SetGainIndex(333);
    // Set after the last edit, so the worker may stop before it has carried that edit through. The
    // remaining steps are then done on this thread, after the join.
    done = true;
    worker.join();
    int polls = 0;
    // 40 is a generous limit. From 100 Hz the reference doubles to 6400, reaches 12000 on the
    // seventh step and clears on the eighth; a mark that never clears fails the check below and
    // does not hang the test.
    while (f.IsChanged() && polls < 40) {
        f.SyncRefFreq(0);
        ++polls;
    }
    EXPECT_EQ(f.IsChanged(), 0);
    EXPECT_EQ(f.GetRefFreq(), 12000);
    EXPECT_EQ(f.GetGainIndex(), 333);
}
