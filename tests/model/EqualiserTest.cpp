// CKTVEQ: the set-ups of the four kinds, the summed curve, copies, files and the
// band records of the parameter image.

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/ParamImage.h"
#include "platform/ByteArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A 720 by 240 plot at the origin. The expected curve points in these tests lie 40 px to the right
// and 10 px below plain plot coordinates, which is where the + 40 and + 10 in the checks come
// from.
constexpr curve::Rect kPlot { 0, 0, 720, 240 };

// Walks GetBandCount() rather than GetSize(), so the high-pass and low-pass stay out of the list:
// an output equaliser has 33 filters but yields 31 frequencies here.
std::vector<int> freqs(const CKTVEQ& eq)
{
    std::vector<int> out;
    for (int i = 0; i < eq.GetBandCount(); ++i)
        out.push_back(eq.GetAt(i)->GetFreq());
    return out;
}

} // namespace

TEST(Equaliser, SetUpsOfEveryKind)
{
    // The flag is global and decides whether an edit marks a filter as changed, so the test sets
    // it instead of inheriting whatever an earlier test left behind.
    g_deviceSynced = 0;
    CKTVEQ out;
    // The first argument is the index of the last band: 30 gives 31 bands plus the two cut-off
    // filters, 33 in all. The third becomes the high-pass drag mode, with the low-pass taking the
    // next number, 12. The last two are the starting cut-offs.
    out.InitOutputBands(30, 32, 11, 20, 20000);
    ASSERT_EQ(out.GetSize(), 33);
    EXPECT_EQ(freqs(out),
        (std::vector<int> { 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250,
            1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 }));
    const CFilter* hp = out.GetHighPass();
    const CFilter* lp = out.GetLowPass();
    EXPECT_EQ(hp->GetType(), CFilter::kTypeHighPass);
    EXPECT_EQ(lp->GetType(), CFilter::kTypeLowPass);
    EXPECT_EQ(hp->GetFreq(), 20);
    EXPECT_EQ(lp->GetFreq(), 20000);
    EXPECT_EQ(hp->GetDragMode(), 11);
    EXPECT_EQ(lp->GetDragMode(), 12);
    // This is the second set-up argument, not a continuation of the band numbers 0 to 30, so code
    // must not treat a cut-off filter's band index as its next free slot.
    EXPECT_EQ(hp->GetBandIndex(), 32);
    EXPECT_EQ(hp->GetHandleKind(), CFilter::kHandleCrossover);
    EXPECT_EQ(hp->GetFamily(), 0);
    EXPECT_EQ(hp->GetSlope(), 2);
    EXPECT_EQ(hp->GetSlopeSet(), 0);
    for (int i = 0; i < out.GetSize(); ++i) {
        EXPECT_EQ(out.GetAt(i)->IsChanged(), 0);
        if (i < 31) {
            EXPECT_EQ(out.GetAt(i)->GetBandIndex(), i);
        }
    }
    // Everything is flat, so the summed curve lies on the 0 dB line.
    out.SetCurveRect(kPlot);
    out.SumResponse();
    for (int i = 0; i < kCurvePoints; ++i) {
        // Exact comparison works because a flat filter holds exact zeros, and a sum of zeros has
        // no rounding error.
        EXPECT_EQ(out.GetSum()[i], 0.0);
        EXPECT_EQ(out.GetCurvePoints()[i].y, GainToGraphY(0, 240) + 10);
        EXPECT_EQ(out.GetCurvePoints()[i].x, FreqToGraphX(g_curveFreqs[i], 720) + 40);
    }

    CKTVEQ music;
    music.InitMusicBands(30, 32, 20000);
    // The first fifteen bands climb by a ratio of about 1.64 up to 20000 Hz, then index 15 drops
    // back to 630 Hz and follows the output table from there. Band order is therefore not
    // frequency order.
    EXPECT_EQ(freqs(music),
        (std::vector<int> { 20, 32, 53, 87, 143, 235, 386, 632, 1035, 1696, 2778, 4551, 7455, 12210, 20000, 630, 800,
            1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 }));
    for (const CFilter* f : { music.GetHighPass(), music.GetLowPass() }) {
        EXPECT_EQ(f->GetFamily(), CFilter::kFamilyBessel);
        EXPECT_EQ(f->GetSlope(), 0);
        EXPECT_EQ(f->GetSlopeSet(), 1);
        EXPECT_EQ(f->GetBandIndex(), 32);
    }

    CKTVEQ mic;
    mic.InitMicBands(8, 10, 20000);
    ASSERT_EQ(mic.GetSize(), 11);
    // These are the first nine values of the music series, so the list ends at 1035 Hz although
    // the low-pass starts much higher.
    EXPECT_EQ(freqs(mic), (std::vector<int> { 20, 32, 53, 87, 143, 235, 386, 632, 1035 }));
    EXPECT_EQ(mic.GetAt(0)->GetType(), CFilter::kTypeLowShelf);
    EXPECT_EQ(mic.GetAt(8)->GetType(), CFilter::kTypeHighShelf);
    EXPECT_EQ(mic.GetAt(8)->GetSlope(), 0);
    EXPECT_EQ(mic.GetAt(4)->GetType(), CFilter::kTypePeq);
    EXPECT_EQ(mic.GetHighPass()->GetBandIndex(), 10);

    CKTVEQ effect;
    // Here the second argument, 8, shows up as the high-pass drag mode, unlike the music and mic
    // set-ups, where it is the band index of the cut-off filters.
    effect.InitEffectBands(2, 8, 20000);
    ASSERT_EQ(effect.GetSize(), 5);
    EXPECT_EQ(freqs(effect), (std::vector<int> { 100, 1000, 10000 }));
    EXPECT_EQ(effect.GetHighPass()->GetDragMode(), 8);
    EXPECT_EQ(effect.GetLowPass()->GetSlope(), 2);
    EXPECT_EQ(effect.GetLowPass()->GetSlopeSet(), 1);
    EXPECT_EQ(effect.GetLowPass()->GetFamily(), 2);
    // Five filters occupy indexes 0 to 4. An index one past the end, like a negative one, gives a
    // null pointer, so callers with a computed index must test the result.
    EXPECT_EQ(effect.GetAt(5), nullptr);
    EXPECT_EQ(effect.GetAt(-1), nullptr);
}

// The equaliser keeps its sum current as filters change; after any run of edits
// it must equal the plain sum of the filters' curves.
TEST(Equaliser, SumFollowsEveryEdit)
{
    CKTVEQ eq;
    eq.InitOutputBands(30, 32, 9, 20, 20000);
    eq.SetCurveRect(kPlot);
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 31; ++i) {
            CFilter* f = eq.GetAt(i);
            // The remainders keep gain within 0 to 400 and bandwidth within 0 to 295 while every
            // round moves the bands. Band 3 in round 1 gets (123 + 17) % 401 = 140, which is -6.0
            // dB, and bandwidth index 40.
            f->SetGainIndex((i * 41 + round * 17) % 401);
            f->SetBandwidthIndex((i * 13 + round) % 296);
            if (i % 7 == round)
                f->SetBypass(1);
            if (i % 5 == round)
                f->SetType((i + round) % 3);
        }
        eq.GetHighPass()->SetSlope(round, 1);
        eq.GetHighPass()->SetFreq(40 + 30 * round, 1);
        eq.GetLowPass()->SetFamily(round % 3, 1);
        // The last round parks the low-pass at 20000 Hz, where it is flat. What it contributed at
        // 6000 Hz the round before must then vanish from the sum completely.
        eq.GetLowPass()->SetFreq(round == 4 ? 20000 : 9000 - 1000 * round, 1);
        eq.SumResponse();
        for (int p = 0; p < kCurvePoints; ++p) {
            double sum = 0;
            for (int k = 0; k < eq.GetSize(); ++k)
                sum += eq.GetAt(k)->GetResponse()[p];
            // The reference adds the 33 curves afresh in index order. The tolerance allows for
            // rounding when the equaliser arrives at its sum by another order of additions.
            ASSERT_NEAR(eq.GetSum()[p], sum, 1e-9) << "round " << round << " point " << p;
            EXPECT_EQ(eq.GetCurvePoints()[p].y, GainToGraphY(eq.GetSum()[p], 240) + 10);
            EXPECT_FLOAT_EQ(eq.GetCurvePointsF()[p].y, GainToGraphYF(eq.GetSum()[p], 240) + 10);
        }
    }
}

// The single-filter curves show one filter's own response in the integer points and
// leave the real points with the sum; the integer-only sum puts the sum back.
TEST(Equaliser, SingleFilterCurvesAndTheIntegerSum)
{
    CKTVEQ eq;
    eq.InitOutputBands(30, 32, 9, 20, 20000);
    eq.SetCurveRect(kPlot);
    eq.GetAt(3)->SetGainIndex(320); // +12 dB at 40 Hz
    eq.GetAt(20)->SetGainIndex(80); // -12 dB at 2 kHz
    eq.GetHighPass()->SetFreq(200, 1);
    eq.GetLowPass()->SetFreq(5000, 1);
    eq.SumResponse();
    // The expected real points are taken in the summed state, before any single-filter curve has
    // been drawn.
    const auto sumF = eq.GetCurvePointsF();

    auto yOf = [](const CFilter& f, int p) { return GainToGraphY(f.GetResponse()[p], 240) + 10; };
    // The lambdas capture nothing, so they convert to plain function pointers. The filter pointers
    // refer into eq, which must not be set up again while the table is in use.
    struct Case {
        const char* what;
        void (*draw)(CKTVEQ&);
        const CFilter* filter;
    };
    const Case cases[] = {
        { "band 4", [](CKTVEQ& e) { e.DrawBandCurve(3); }, eq.GetAt(3) },
        { "band 21", [](CKTVEQ& e) { e.DrawBandCurve(20); }, eq.GetAt(20) },
        { "high-pass", [](CKTVEQ& e) { e.DrawHighPassCurve(); }, eq.GetHighPass() },
        { "low-pass", [](CKTVEQ& e) { e.DrawLowPassCurve(); }, eq.GetLowPass() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw(eq);
        // Guards against an empty pass: if a filter's own curve happened to coincide with the sum,
        // the comparisons above would hold even if nothing had been drawn.
        int differsFromSum = 0;
        for (int p = 0; p < kCurvePoints; ++p) {
            ASSERT_EQ(eq.GetCurvePoints()[p].y, yOf(*c.filter, p)) << "point " << p;
            ASSERT_FLOAT_EQ(eq.GetCurvePointsF()[p].y, sumF[p].y) << "point " << p;
            differsFromSum += eq.GetCurvePoints()[p].y != GainToGraphY(eq.GetSum()[p], 240) + 10;
        }
        EXPECT_GT(differsFromSum, 0) << "the drawn curve is not the sum";
    }

    // At this point the integer points still show the last case, the low-pass curve. The two calls
    // that follow name no band and must leave those points as they are.
    const auto band21 = eq.GetCurvePoints();
    eq.DrawBandCurve(31); // the high-pass is not a band
    eq.DrawBandCurve(-1);
    EXPECT_EQ(eq.GetCurvePoints()[100].y, band21[100].y);
    EXPECT_EQ(eq.GetCurvePoints()[200].y, band21[200].y);

    eq.SumResponseInt();
    for (int p = 0; p < kCurvePoints; ++p)
        ASSERT_EQ(eq.GetCurvePoints()[p].y, GainToGraphY(eq.GetSum()[p], 240) + 10) << "point " << p;
}

TEST(Equaliser, CopyAndSerialize)
{
    CKTVEQ a;
    a.InitMusicBands(30, 32, 20000);
    a.GetAt(3)->SetGainIndex(260);
    a.GetAt(20)->SetType(CFilter::kTypeHighShelf);
    a.GetHighPass()->SetFreq(90, 1);
    a.GetLowPass()->SetFreq(7000, 1);
    a.SetCurveRect(kPlot);

    // The target gets the same set-up as the source first, so both hold 33 filters when the copy
    // pairs them by index.
    CKTVEQ b;
    b.InitMusicBands(30, 32, 20000);
    b.SetCurveRect(kPlot);
    b.CopyFrom(a);
    for (int i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(b.GetAt(i)->GetFreq(), a.GetAt(i)->GetFreq()) << i;
        // A copy takes the source's frequency as its reference, not the source's own reference.
        EXPECT_EQ(b.GetAt(i)->GetRefFreq(), a.GetAt(i)->GetFreq()) << i;
        EXPECT_EQ(b.GetAt(i)->GetResponse(), a.GetAt(i)->GetResponse()) << i;
    }
    b.SumResponse();
    a.SumResponse();
    for (int p = 0; p < kCurvePoints; ++p)
        EXPECT_NEAR(b.GetSum()[p], a.GetSum()[p], 1e-9);

    plat::ArchiveWriter w;
    a.Serialize(w);
    // 33 filters of 48 bytes make 1584 bytes, with no room for a header or a count. A reader must
    // therefore already be set up with the right number of filters.
    ASSERT_EQ(w.data().size(), 33u * 48u);

    CKTVEQ c;
    c.InitMusicBands(30, 32, 20000);
    plat::ArchiveReader r(w.data());
    c.Serialize(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(c.GetAt(3)->GetGainIndex(), 260);
    EXPECT_EQ(c.GetAt(20)->GetType(), CFilter::kTypeHighShelf);
    EXPECT_EQ(c.GetLowPass()->GetFreq(), 7000);

    // A short file throws before anything changes.
    std::vector<std::uint8_t> shorter(w.data().begin(), w.data().end() - 10);
    CKTVEQ d;
    d.InitMusicBands(30, 32, 20000);
    plat::ArchiveReader rs(shorter);
    EXPECT_THROW(d.Serialize(rs), plat::ArchiveError);
    // Ten missing bytes damage only the last filter's record. Band 3 lies intact near the front,
    // so a loader that stored values while reading would already have set it to 260 before
    // throwing.
    EXPECT_EQ(d.GetAt(3)->GetGainIndex(), 200);
    EXPECT_EQ(d.GetLowPass()->GetFreq(), 20000);
}

TEST(Equaliser, BandRecordsOutAndIn)
{
    g_deviceSynced = 0;
    // Mind the order: the inputs list type before slope, while the expected record holds
    // frequency, gain code, bandwidth index, slope and then type.
    struct Out {
        const char* what;
        int gainIndex;
        int bypass;
        int bandwidthIndex;
        int type, slope;
        BandRecord expected;
    };
    const Out outs[] = {
        { "new flat band", 200, 0, 112, 0, 2, { 1000, 600, 112, 2, 0 } },
        { "+20 dB", 400, 0, 112, 0, 2, { 1000, 800, 112, 2, 0 } },
        { "-20 dB", 0, 0, 112, 0, 2, { 1000, 400, 112, 2, 0 } },
        { "+0.1 dB", 201, 0, 0, 0, 2, { 1000, 601, 0, 2, 0 } },
        { "bypassed +6 dB", 260, 1, 295, 1, 1, { 1000, 600, 295, 1, 1 } },
        { "high shelf -8 dB", 120, 0, 50, 2, 0, { 1000, 520, 50, 0, 2 } },
    };
    for (const Out& c : outs) {
        CKTVEQ eq;
        eq.InitOutputBands(30, 32, 9, 20, 20000);
        CFilter* f = eq.GetAt(17); // 1000 Hz
        f->SetGainIndex(c.gainIndex);
        f->SetBandwidthIndex(c.bandwidthIndex);
        f->SetType(c.type);
        f->SetSlope(c.slope, 0);
        // Bypass comes last because it overrides the gain: index 260 alone would give code 400 +
        // 260 = 660, but a bypassed band goes out as flat, 600.
        if (c.bypass)
            f->SetBypass(1);
        EXPECT_EQ(eq.GetBandRecord(17), c.expected) << c.what;
    }
    // The record carries the reference frequency, which moves by octaves.
    {
        CKTVEQ eq;
        eq.InitOutputBands(30, 32, 9, 20, 20000);
        // Switched on only now, since without it the reference would jump straight to 4000 Hz.
        // With it, a two-octave move leaves 1000 Hz in the record until SyncRefFreq doubles it
        // once.
        g_deviceSynced = 1;
        eq.GetAt(17)->SetFreq(4000, 1);
        EXPECT_EQ(eq.GetBandRecord(17).freq, 1000);
        eq.GetAt(17)->SyncRefFreq(0);
        EXPECT_EQ(eq.GetBandRecord(17).freq, 2000);
        g_deviceSynced = 0;
    }

    struct In {
        const char* what;
        BandRecord record;
        int type, freq, slope, bandwidthIndex;
        double gain;
        int flat;
    };
    // Gain is (code - 600) / 10 dB, so 720 gives +12.0 and 520 gives -8.0. An unknown type falls
    // back to 0 and a bandwidth index is limited to 295, whereas a gain code out of range is
    // dropped, not limited.
    const In ins[] = {
        { "low shelf +12", { 4000, 720, 50, 0, 1 }, 1, 4000, 0, 50, 12.0, 0 },
        { "-8 dB", { 250, 520, 112, 2, 0 }, 0, 250, 2, 112, -8.0, 0 },
        { "flat code", { 1000, 600, 112, 2, 0 }, 0, 1000, 2, 112, 0.0, 1 },
        // Codes outside 400..800 mean nothing: the band loads flat.
        { "gain code above the range", { 1000, 900, 112, 2, 0 }, 0, 1000, 2, 112, 0.0, 1 },
        { "gain code below the range", { 1000, 399, 112, 2, 0 }, 0, 1000, 2, 112, 0.0, 1 },
        { "type above the band types", { 1000, 700, 112, 2, 7 }, 0, 1000, 2, 112, 10.0, 0 },
        { "bandwidth index above the table", { 1000, 700, 1000, 2, 0 }, 0, 1000, 2, 295, 10.0, 0 },
    };
    for (const In& c : ins) {
        g_deviceSynced = 1; // a load never marks, even while synchronised
        CKTVEQ eq;
        eq.InitOutputBands(30, 32, 9, 20, 20000);
        eq.SetBandRecord(c.record, 5);
        const CFilter* f = eq.GetAt(5);
        EXPECT_EQ(f->GetType(), c.type) << c.what;
        EXPECT_EQ(f->GetFreq(), c.freq) << c.what;
        // Loading sets the reference directly, even for moves of several octaves and with the flag
        // on; the octave steps apply to edits alone.
        EXPECT_EQ(f->GetRefFreq(), c.freq) << c.what;
        EXPECT_EQ(f->GetSlope(), c.slope) << c.what;
        EXPECT_EQ(f->GetBandwidthIndex(), c.bandwidthIndex) << c.what;
        EXPECT_NEAR(f->GetGain(), c.gain, 1e-9) << c.what;
        EXPECT_EQ(f->IsFlat(), c.flat) << c.what;
        EXPECT_EQ(f->IsChanged(), 0) << c.what;
        g_deviceSynced = 0;
    }
    // A record with codes no table holds loads without reading past anything.
    CKTVEQ eq;
    eq.InitOutputBands(30, 32, 9, 20, 20000);
    eq.SetBandRecord({ 0, 65535, 65535, 255, 255 }, 3);
    for (double v : eq.GetAt(3)->GetResponse())
        EXPECT_TRUE(std::isfinite(v));
    (void)eq.GetAt(3)->GetLabelText();
    // Indexes that are not bands give a flat record and load nothing.
    EXPECT_EQ(eq.GetBandRecord(31), BandRecord {});
    // Index 31 is the first one past the bands. Had the record reached the high-pass, its
    // frequency would now be 500.
    eq.SetBandRecord({ 500, 700, 10, 0, 0 }, 31);
    EXPECT_EQ(eq.GetHighPass()->GetFreq(), 20);
}

// Every gain step and every bandwidth step goes out with the codes of the image
// layout and loads back as the same step.
TEST(Equaliser, EveryGainAndBandwidthStepSurvivesItsRecord)
{
    g_deviceSynced = 0;
    CKTVEQ out;
    out.InitOutputBands(30, 32, 9, 20, 20000);
    CKTVEQ in;
    in.InitOutputBands(30, 32, 9, 20, 20000);
    for (int g = 0; g <= 400; ++g) {
        out.GetAt(10)->SetGainIndex(g);
        const BandRecord rec = out.GetBandRecord(10);
        EXPECT_EQ(rec.gainCode, g == 200 ? 600 : 400 + g) << g;
        // The same target is loaded again on each pass, so a load that left the old gain in place
        // would show up at the next step.
        in.SetBandRecord(rec, 10);
        EXPECT_EQ(in.GetAt(10)->GetGainIndex(), g) << g;
    }
    // The gain loop left band 10 at index 400, +20 dB, so the bandwidth codes are checked on a
    // band that is not flat.
    for (int b = 0; b <= 295; ++b) {
        out.GetAt(10)->SetBandwidthIndex(b);
        const BandRecord rec = out.GetBandRecord(10);
        EXPECT_EQ(rec.bandwidthIndex, b) << b;
        in.SetBandRecord(rec, 10);
        EXPECT_EQ(in.GetAt(10)->GetBandwidthIndex(), b) << b;
    }
}
