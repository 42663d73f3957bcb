// What the curve display draws for the filters: the readout over the curves, the
// handles on the curve as drawn, and the whole picture at a screen's pixel ratio.
#include "CurveDisplayFixture.h"

#include "model/KTVEQ.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

using curvetest::countIn;
using curvetest::CurveDisplay;
using curvetest::isGreen;
using curvetest::isWhite;
using curvetest::kHeight;
using curvetest::kWidth;
using curvetest::toQRect;

// Red figures on the plot's colour and their antialiased edges, nothing else: no
// grey curve, grid line, green curve or shade shows through.
bool isReadoutPixel(QRgb c, QColor plate)
{
    return std::abs(qGreen(c) - qBlue(c)) <= 1 && qGreen(c) <= plate.green() + 1 && qRed(c) >= qGreen(c);
}

// Figures with their antialiased edges (a little wider than the cores).
bool isLabel(QRgb c)
{
    return qRed(c) > 160 && qGreen(c) > 160 && qBlue(c) > 160;
}
bool isRedFigure(QRgb c)
{
    return qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90;
}

// The first row from the top of `area` holding a pixel of the kind (-1: none).
int topOf(const QImage& img, const QRect& area, bool (*kind)(QRgb))
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (kind(img.pixel(x, y)))
                return y;
    return -1;
}

// The bounds of the pixels of the kind in `area`.
QRect inkBox(const QImage& img, const QRect& area, bool (*kind)(QRgb))
{
    QRect box;
    const QRect inside = area & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (kind(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

int foreignPixels(const QImage& img, const QRect& box, QColor plate)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += isReadoutPixel(img.pixel(x, y), plate) ? 0 : 1;
    return n;
}

// The readout of a band picked on the page, of a point under the pointer and of a
// crossover, each with other outputs' curves (and the shade, the grid) running where
// it stands: the figures stand on a plate of the plot's colour.
TEST_F(CurveDisplay, ReadoutsStandClearOfEveryCurve)
{
    CKTV_OutData* out = data.GetOutData(0);
    peak(5, 63, 9.0);
    out->GetHighPass()->SetFreq(80, 1);
    // Curves through the readouts' places: peaks beside the band, crossovers just
    // above the high-pass.
    g_showCurve.fill(0);
    g_showCurve[2] = g_showCurve[3] = g_showCurve[4] = g_showCurve[6] = g_showCurve[7] = 1;
    peak(0, 125, 10.0, 2);
    peak(1, 40, 6.0, 3);
    peak(2, 63, 4.0, 4);
    data.GetOutData(6)->GetHighPass()->SetFreq(125, 1);
    data.GetOutData(7)->GetHighPass()->SetFreq(160, 1);
    CFilter* band = out->GetBand(5);
    struct Case {
        const char* what;
        CFilter* filter;
        std::function<void()> show;
    };
    const Case cases[] = {
        { "band picked on the page", band, [&] { display.Redraw(5); } },
        { "point under the pointer", band,
            [&] {
                display.ClearPick();
                display.OnMouseMove(display.HandleRect(band).centre());
            } },
        { "high-pass", out->GetHighPass(), [&] { display.Redraw(31); } },
    };
    for (const Case& c : cases) {
        c.show();
        ASSERT_EQ(display.PickedFilter(), c.filter) << c.what;
        const QRect box = display.InfoLabelBox(c.filter);
        if (&c == &cases[0])
            save(QStringLiteral("curve-readout-over-curves"));
        EXPECT_EQ(foreignPixels(image(), box, QColor(44, 44, 44)), 0) << c.what;
        // The same place without the readout shows what it stands over.
        display.ClearPick();
        EXPECT_GT(foreignPixels(image(), box, QColor(44, 44, 44)), 20) << c.what << ": nothing runs there";
    }
}

// A crossover's readout keeps clear of its own mark ("H" beside "80Hz"), wherever
// the cut-off is, in both languages ("OFF" when the slope is off).
TEST_F(CurveDisplay, CrossoverReadoutKeepsClearOfItsMark)
{
    CKTV_OutData* out = data.GetOutData(0);
    struct Case {
        bool highPass;
        int hz;
        int slope;
    };
    const Case cases[] = { { true, 20, 3 }, { true, 80, 3 }, { true, 500, 5 }, { true, 80, CFilter::kSlopeOff },
        { false, 5000, 3 }, { false, 12000, 3 }, { false, 20000, 3 } };
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (c.highPass ? "high-pass " : "low-pass ") << c.hz << " Hz, slope "
                                            << c.slope << ", language " << cn);
            out->GetHighPass()->SetFreq(c.highPass ? c.hz : 20, 1);
            out->GetLowPass()->SetFreq(c.highPass ? 20000 : c.hz, 1);
            CFilter* f = c.highPass ? out->GetHighPass() : out->GetLowPass();
            f->SetSlope(c.slope, 1);
            display.Redraw(c.highPass ? 31 : 32);
            const QRect mark = toQRect(display.HandleRect(f)).adjusted(-2, -2, 2, 2);
            const QRect box = display.InfoLabelBox(f);
            EXPECT_FALSE(box.intersects(mark))
                << "readout " << box.left() << ".." << box.right() << " mark " << mark.left() << ".." << mark.right();
            const QRect plot = toQRect(display.PlotRect());
            EXPECT_TRUE(plot.contains(box));
            if (cn && c.slope == CFilter::kSlopeOff)
                save(QStringLiteral("curve-high-pass-off-cn"));
            f->SetSlope(3, 1);
        }
    }
    g_chineseUi = 0;
    out->GetHighPass()->SetFreq(80, 1);
    display.Redraw(31);
    save(QStringLiteral("curve-high-pass-readout"));
}

// A band's handle stands on the curve as drawn at its frequency: above a cut the
// high-pass or the low-pass makes, on a neighbour's peak, on its own peak. Its label
// is drawn there, the pointer picks it there, and a drag from there moves the band
// with the handle under the pointer.
TEST_F(CurveDisplay, BandHandlesStandOnTheDrawnCurve)
{
    CKTV_OutData* out = data.GetOutData(0);
    // Linkwitz-Riley cuts, whatever family the start-up defaults (run by an earlier
    // test of the process) gave a new data set.
    for (CFilter* cut : { out->GetHighPass(), out->GetLowPass() })
        cut->SetFamily(CFilter::kFamilyLinkwitzRiley, 1);
    out->GetHighPass()->SetFreq(100, 1);
    out->GetHighPass()->SetSlope(1, 1); // 12 dB/Oct
    out->GetLowPass()->SetFreq(8000, 1);
    out->GetLowPass()->SetSlope(1, 1);
    peak(5, 63, 8.0); // under the high-pass
    peak(27, 10000, 6.0); // above the low-pass
    peak(17, 1000, 9.0); // a peak alone
    // Band 17 (800 Hz) stays flat, on the slope of the 1 kHz peak.
    display.Redraw(-1);
    save(QStringLiteral("curve-handles-on-the-curve"));
    const QImage img = image();
    const curve::Rect plot = display.PlotRect();
    for (int b : { 5, 16, 17, 27 }) {
        SCOPED_TRACE(testing::Message() << "band " << b + 1);
        CFilter* f = out->GetBand(b);
        const curve::Rect h = display.HandleRect(f);
        const int x = CurvePlotGeometry::gridX(f->GetFreq(), plot.width());
        const int onCurve = greenTopNear(img, x);
        ASSERT_GE(onCurve, 0);
        EXPECT_NEAR(h.centre().y, onCurve + 1, 3);
        EXPECT_GT(countIn(img, h, isWhite), 3) << "its label is drawn there";
    }
    // Where the cuts hold the curve down, the handles are well off their own gain.
    for (int b : { 5, 27 }) {
        CFilter* f = out->GetBand(b);
        EXPECT_GT(display.HandleRect(f).top - f->GetHandleRect().top, 40) << "band " << b + 1;
        EXPECT_EQ(countIn(img, f->GetHandleRect(), isWhite), 0)
            << "no label floats at the band's own gain, band " << b + 1;
    }
    // A band alone on its peak stands where its gain puts it.
    EXPECT_LE(std::abs(display.HandleRect(out->GetBand(17)).top - out->GetBand(17)->GetHandleRect().top), 1);

    // Picked and dragged from where it is drawn: the gain rises by the pointer's travel
    // and the handle stays under the pointer.
    CFilter* f = out->GetBand(5);
    const curve::Point from = display.HandleRect(f).centre();
    display.OnMouseMove(from);
    ASSERT_EQ(display.PickedFilter(), f);
    ASSERT_EQ(display.HoverFlag(), 1);
    display.OnLButtonDown(from);
    const curve::Point to { from.x, from.y - 24 };
    display.OnMouseMove({ from.x, from.y - 12 });
    display.OnMouseMove(to);
    display.OnLButtonUp(to);
    EXPECT_NEAR(f->GetGain(), 8.0 + 24 * 24.0 / plot.height(), 0.3);
    EXPECT_NEAR(display.HandleRect(f).centre().y, to.y, 2);
    // The bandwidth handles and the readout go with it.
    display.Redraw(5);
    const curve::Rect h = display.HandleRect(f);
    EXPECT_LE(std::abs(display.LeftBandwidthRect(f).centre().y - h.centre().y), 10);
    EXPECT_LE(std::abs(display.RightBandwidthRect(f).centre().y - h.centre().y), 10);
    EXPECT_LE(std::abs(display.InfoLabelBox(f).center().y() - h.centre().y), 40);
}

// A display drawing for a screen of pixel ratio 2 (the desktop scaled 2x).
class RatioTwoDisplay : public CFStatic {
protected:
    int metric(PaintDeviceMetric m) const override
    {
        if (m == PdmDevicePixelRatio)
            return 2;
        if (m == PdmDevicePixelRatioScaled)
            return 2 * static_cast<int>(devicePixelRatioFScale());
        return CFStatic::metric(m);
    }
};

// At ratio 2 the display draws its pictures at twice the pixels in the same logical
// layout: the picture brought down to ratio 1 is the ratio-1 picture but for the
// edges of what is drawn, and its figures have the finer detail of their own size
// where an enlarged picture would repeat every pixel in a 2 x 2 block.
TEST(CurveDisplayRatio, RatioTwoDrawsTheSameLayoutAtTwiceThePixels)
{
    CKTV_Data data;
    const std::array<int, kOutputs> savedShow = g_showCurve;
    g_showCurve.fill(0);
    g_showCurve[3] = 1;
    auto peak = [&](int output, int band, int hz, double dB) {
        CFilter* f = data.GetOutData(output)->GetBand(band);
        f->SetFreq(hz, 1);
        f->SetGain(dB);
        f->SetBandOff(0);
    };
    peak(0, 5, 63, 9.0);
    peak(0, 20, 2000, -6.0);
    peak(3, 0, 125, 8.0);
    data.GetOutData(0)->GetHighPass()->SetFreq(60, 1);
    CFStatic one;
    RatioTwoDisplay two;
    for (CFStatic* d : { &one, static_cast<CFStatic*>(&two) }) {
        d->resize(kWidth, kHeight);
        d->AttachData(&data, CFStatic::kAttachOutput);
        d->SelectOutput(0);
        d->SetMode(CFStatic::kModeOutput);
        d->Redraw(5);
    }
    ASSERT_EQ(two.devicePixelRatioF(), 2.0);
    const QImage small = one.ViewImage().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage large = two.ViewImage().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(small.size(), QSize(kWidth, kHeight));
    ASSERT_EQ(large.size(), QSize(2 * kWidth, 2 * kHeight));
    EXPECT_EQ(two.ViewImage().devicePixelRatio(), 2.0);
    EXPECT_EQ(two.PlotRect(), one.PlotRect()) << "the same logical layout";
    EXPECT_EQ(two.HandleRect(data.GetOutData(0)->GetBand(5)), one.HandleRect(data.GetOutData(0)->GetBand(5)));
    EXPECT_EQ(two.InfoLabelBox(data.GetOutData(0)->GetBand(5)), one.InfoLabelBox(data.GetOutData(0)->GetBand(5)));
    QDir().mkpath(QStringLiteral("test-output"));
    large.save(QStringLiteral("test-output/curve-ratio-2.png"));
    small.save(QStringLiteral("test-output/curve-ratio-1.png"));

    // The same places: the green curve's top column by column, and the figures of
    // every band label and of the readout.
    const curve::Rect plot = one.PlotRect();
    int columns = 0;
    int matching = 0;
    for (int x = plot.left + 1; x < plot.right - 1; ++x) {
        const int y = topOf(small, QRect(x, plot.top, 1, plot.height()), isGreen);
        if (y < 0)
            continue;
        ++columns;
        const int y2 = topOf(large, QRect(2 * x, 2 * plot.top, 2, 2 * plot.height()), isGreen);
        matching += y2 >= 0 && std::abs(y2 - 2 * y) <= 2 ? 1 : 0;
    }
    EXPECT_GT(columns, plot.width() / 2);
    EXPECT_GE(matching, columns * 95 / 100);
    CKTVEQ& eq = data.GetOutData(0)->GetEq();
    for (int i = 0; i < eq.GetSize(); ++i) {
        const QRect h = toQRect(one.HandleRect(eq.GetAt(i)));
        const QRect a = inkBox(small, h.adjusted(-2, 0, 2, 0), isLabel);
        const QRect b = inkBox(large, QRect(2 * h.left() - 4, 2 * h.top(), 2 * h.width() + 8, 2 * h.height()), isLabel);
        if (a.isEmpty())
            continue;
        ASSERT_FALSE(b.isEmpty()) << "label " << i + 1;
        EXPECT_NEAR(b.center().x() / 2.0, a.center().x(), 1.0) << "label " << i + 1;
        EXPECT_NEAR(b.center().y() / 2.0, a.center().y(), 1.0) << "label " << i + 1;
    }
    const QRect box = one.InfoLabelBox(data.GetOutData(0)->GetBand(5));
    const QRect a = inkBox(small, box, isRedFigure);
    const QRect b = inkBox(large, QRect(2 * box.left(), 2 * box.top(), 2 * box.width(), 2 * box.height()), isRedFigure);
    EXPECT_NEAR(b.center().x() / 2.0, a.center().x(), 1.0);
    EXPECT_NEAR(b.center().y() / 2.0, a.center().y(), 1.0);
    EXPECT_NEAR(b.width() / 2.0, a.width(), 2.0);

    // The frequency labels under the plot and the band labels on it: drawn at their
    // own size, not blown up.
    auto finerBlocks = [&](const QRect& area) {
        int blocks = 0;
        int finer = 0;
        for (int y = area.top(); y < area.bottom(); y += 2)
            for (int x = area.left(); x < area.right(); x += 2) {
                const QRgb c = large.pixel(x, y);
                const bool uniform
                    = large.pixel(x + 1, y) == c && large.pixel(x, y + 1) == c && large.pixel(x + 1, y + 1) == c;
                const bool blank = uniform && c == large.pixel(area.left(), area.top());
                if (blank)
                    continue;
                ++blocks;
                finer += uniform ? 0 : 1;
            }
        return blocks > 0 ? double(finer) / blocks : 0.0;
    };
    EXPECT_GT(finerBlocks(QRect(2 * plot.left, 2 * plot.bottom, 2 * plot.width(), 2 * 18)), 0.5) << "axis labels";
    EXPECT_GT(finerBlocks(QRect(2 * 2, 2 * plot.top, 2 * 34, 2 * plot.height())), 0.5) << "gain labels";

    // Shown on the widget at its ratio, the picture is drawn pixel for pixel.
    QImage shown(2 * kWidth, 2 * kHeight, QImage::Format_RGB32);
    shown.setDevicePixelRatio(2.0);
    two.render(&shown);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), large);
    g_showCurve = savedShow;
}

} // namespace
