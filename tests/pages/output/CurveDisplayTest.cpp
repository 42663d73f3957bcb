/*
 * Drives the curve display the way a page, a mouse and a timer would, then reads back its state,
 * its handle rectangles and the pixels of its composed image. The usual path is to change a
 * filter, call Redraw, ask HandleRect for a point, feed that point to a move handler and look at
 * PickedFilter. A pick left by one move affects the next, so the order of pointer moves matters.
 * Screen y grows downwards, so a smaller y means more gain. The music tests build their own
 * display, because the fixture is attached to the outputs.
 */
#include "CurveDisplayFixture.h"

#include "model/KTVEQ.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using curvetest::countIn;
using curvetest::CurveDisplay;
using curvetest::isRed;
using curvetest::isWhite;
using curvetest::kHeight;
using curvetest::kWidth;
using curvetest::toQRect;

TEST(CurvePlotGeometry, PlotRectGridAndLabels)
{
    // The 640 x 220 client keeps 40 pixels free on the left, 10 at the top and right and 20 at the
    // bottom, which leaves 630 - 40 = 590 across and 200 - 10 = 190 down.
    const curve::Rect plot = CurvePlotGeometry::plotRect(kWidth, kHeight);
    EXPECT_EQ(plot, (curve::Rect { 40, 10, 630, 200 }));
    const auto xs = CurvePlotGeometry::gridXs(plot.width());
    // trunc(log10(f / 20) * trunc(590 / 3)) + 40, 196 px per decade.
    EXPECT_EQ(xs[0], 40); // 20 Hz on the left edge
    // Grid indexes step through 20, 30 ... 90, 100, 200 and so on: eight steps take 20 Hz to 100
    // Hz, then nine steps make a decade. Later tests rely on this when they use index 9 for 200 Hz
    // and 19 for 3 kHz.
    EXPECT_EQ(CurvePlotGeometry::gridFreq(8), 100);
    EXPECT_EQ(CurvePlotGeometry::gridFreq(17), 1000);
    EXPECT_EQ(CurvePlotGeometry::gridFreq(26), 10000);
    // log10(1000 / 20) * 196 is just under 333, so truncation gives 332 and x = 372. Rounding to
    // nearest would give 373 and fail here.
    EXPECT_EQ(xs[17], static_cast<int>(std::log10(50.0) * 196) + 40);
    EXPECT_EQ(xs[26], static_cast<int>(std::log10(500.0) * 196) + 40);
    // Three whole decades of 196 pixels end at x = 628, two short of the plot's right edge at 630,
    // because a third of 590 is cut to 196.
    EXPECT_EQ(CurvePlotGeometry::gridX(20000, plot.width()), 196 * 3 + 40);
    // Gain lines every 3 dB, the eighth on the bottom edge; the effect grid's twelfths.
    EXPECT_EQ(CurvePlotGeometry::lineY(4, plot, 8.0), 10 + 95);
    EXPECT_EQ(CurvePlotGeometry::lineY(8, plot, 8.0), 200);
    EXPECT_EQ(CurvePlotGeometry::lineY(1, plot, 12.0), 10 + 15);
    // The 0 dB line is where the curves put 0 dB.
    EXPECT_EQ(CurvePlotGeometry::lineY(4, plot, 8.0), GainToGraphY(0, plot.height()) + 10);

    const auto gains = CurvePlotGeometry::gainLabels(plot);
    ASSERT_EQ(gains.size(), 9u);
    EXPECT_STREQ(gains[0].text, "+12");
    EXPECT_EQ(gains[0].y, 5);
    EXPECT_STREQ(gains[4].text, "0dB");
    // The inner labels do step by a whole 23 pixels: 4 * 23 + 3 = 95, ten above the 0 dB line at
    // 105. The first and last labels have places of their own, since the same formula would give 3
    // and 187 instead of 5 and 190.
    EXPECT_EQ(gains[4].y, 4 * 23 + 3);
    EXPECT_STREQ(gains[8].text, "-12");
    EXPECT_EQ(gains[8].y, 190);
    for (const auto& g : gains)
        EXPECT_EQ(g.x, 6);

    const auto freqs = CurvePlotGeometry::freqLabels(plot);
    EXPECT_STREQ(freqs.front().text, "20");
    // Labels are shifted left of their grid lines by an amount that depends on the text: 10 pixels
    // for "20" (40 to 30), 8 for "1K" (372 to 364) and 15 for "20K" (628 to 613).
    EXPECT_EQ(freqs.front().x, 30);
    EXPECT_STREQ(freqs.back().text, "20K");
    EXPECT_EQ(freqs.back().x, 196 * 3 + 40 - 15);
    for (const auto& f : freqs) {
        EXPECT_EQ(f.y, 200);
        if (std::string(f.text) == "1K") {
            EXPECT_EQ(f.x, xs[17] - 8);
        }
    }
}

TEST(CurvePlotGeometry, HandleLabelAlignment)
{
    // A 16-pixel handle well away from the right edge, so the frequency alone decides the side.
    // The mask drops the vertical flags, which leaves the vertical alignment free to change
    // without failing these checks.
    const curve::Rect mid { 100, 50, 116, 66 };
    EXPECT_EQ(CFStatic::HandleLabelAlignment(mid, 630, 20) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(CFStatic::HandleLabelAlignment(mid, 630, 20000) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(CFStatic::HandleLabelAlignment(mid, 630, 1000) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // This handle ends exactly at the plot's right edge, 630. The edge takes precedence over the
    // frequency: 20 Hz gave AlignRight above, yet gives AlignLeft here.
    const curve::Rect atEdge { 614, 50, 630, 66 };
    EXPECT_EQ(CFStatic::HandleLabelAlignment(atEdge, 630, 20) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST_F(CurveDisplay, AttachHandsThePlotToEveryOutput)
{
    EXPECT_EQ(display.PlotRect(), (curve::Rect { 40, 10, 630, 200 }));
    // The size must reach all the outputs, not just the selected one, because the curves of other
    // outputs are drawn into the same plot as overlays.
    for (int i = 0; i < kOutputs; ++i) {
        EXPECT_EQ(data.GetOutData(i)->GetPlotWidth(), 590);
        EXPECT_EQ(data.GetOutData(i)->GetPlotHeight(), 190);
    }
    // Curve points already include the 40-pixel left margin: they run from x = 40 at 20 Hz to x =
    // 628 at 20 kHz, with two pixels of slack for rounding.
    const auto& pts = data.GetOutData(0)->GetCurvePointsF();
    EXPECT_NEAR(pts.front().x, 40, 2);
    EXPECT_NEAR(pts.back().x, 40 + 3 * 196, 2);
    EXPECT_EQ(display.SelectionCode(), CFStatic::kCodeOutputBase);
}

TEST_F(CurveDisplay, SelectionPicksAndSelectClears)
{
    // Redraw takes a filter index: 0 to 30 are the bands, 31 is the high-pass and 32 the low-pass.
    // -1 brings no new selection and leaves the present pick as it is.
    display.Redraw(5);
    EXPECT_EQ(display.PickedFilter(), data.GetOutData(0)->GetBand(5));
    EXPECT_EQ(display.PointIndex(), 5);
    display.Redraw(-1);
    EXPECT_EQ(display.PickedFilter(), data.GetOutData(0)->GetBand(5)); // stays picked
    display.Redraw(32);
    EXPECT_EQ(display.PickedFilter(), data.GetOutData(0)->GetLowPass());
    // Changing the output has to drop the pick, which would otherwise still point to a filter of
    // output 0 while output 3 is shown.
    display.SelectOutput(3);
    EXPECT_EQ(display.PickedFilter(), nullptr);
    EXPECT_EQ(display.SelectionCode(), CFStatic::kCodeOutputBase + 3);
    EXPECT_EQ(display.OutputIndex(), 3);
}

TEST_F(CurveDisplay, OverlaysFollowShowCurveNotTheShownOutput)
{
    g_showCurve.fill(0);
    g_showCurve[0] = 1; // the shown output itself: no grey copy
    EXPECT_TRUE(display.OverlayOutputs().empty());
    g_showCurve[2] = g_showCurve[5] = g_showCurve[11] = 1;
    EXPECT_EQ(display.OverlayOutputs(), (std::vector<int> { 2, 5, 11 }));
    // The auxiliary line switch does not change which curves are laid under.
    g_lineSetting = 0;
    EXPECT_EQ(display.OverlayOutputs(), (std::vector<int> { 2, 5, 11 }));

    // Output 5 with a +9 dB peak at 100 Hz shows grey above the flat green line
    // (beside the 100 Hz grid line, which is grey too).
    peak(0, 100, 9.0, 5);
    // The two images differ only in whether output 5 is laid under, so the difference in grey
    // pixels comes from its curve and not from the grid.
    display.Redraw(-1);
    const QImage with = image();
    save(QStringLiteral("curve-overlays"));
    g_showCurve[5] = 0;
    display.Redraw(-1);
    const QImage without = image();
    // 100 Hz falls at x = 176, so the sampled column is 179, clear of the vertical grid line but
    // still close to the top of the peak.
    const int x = CurvePlotGeometry::gridX(100, 590) + 3;
    const int y = GainToGraphY(9.0, 190) + 10;
    int greyWith = 0;
    int greyWithout = 0;
    // Seven rows around the expected height absorb rounding and the thickness of the line. The
    // count without the overlay serves as the baseline, because the horizontal grid line adds grey
    // to both.
    for (int dy = -3; dy <= 3; ++dy) {
        greyWith += isGrey(with.pixel(x, y + dy));
        greyWithout += isGrey(without.pixel(x, y + dy));
    }
    // The +9 dB grid line runs there in both.
    EXPECT_GE(greyWith, greyWithout + 2);
}

// The other outputs' curves are kept drawn between redraws: whatever changes under
// them (another output's band, the set shown, the shown output, the size), a display
// that has drawn before shows what a display drawing for the first time shows.
TEST_F(CurveDisplay, KeptOverlaysFollowEveryChange)
{
    g_showCurve.fill(0);
    g_showCurve[2] = g_showCurve[5] = 1;
    peak(0, 100, 9.0, 5);
    display.Redraw(-1);
    // Builds the reference picture: a new display on the same data has no kept overlays, so it
    // must draw them from scratch. It copies the present size of the tested display, since images
    // of different sizes would never compare equal, and it must select the same output.
    const auto freshImage = [&](int output) {
        CFStatic fresh;
        fresh.resize(display.size());
        fresh.AttachData(&data, CFStatic::kAttachOutput);
        fresh.SelectOutput(output);
        fresh.SetMode(CFStatic::kModeOutput);
        fresh.Redraw(-1);
        return fresh.ViewImage().toImage();
    };
    // The output field names the output that is on show once the change has run; the reference
    // display selects it, so it must agree with any SelectOutput call inside the change.
    struct Step {
        const char* what;
        std::function<void()> change;
        int output;
    };
    // The changes add up and are not undone between steps, so their order matters. By the time
    // output 5 is shown, output 2 has been switched off and output 7 is the one still laid under.
    const Step steps[] = {
        { "another output's band moves", [&] { peak(3, 2000, -6.0, 5); }, 0 },
        { "an output is laid under too",
            [&] {
                g_showCurve[7] = 1;
                peak(1, 500, 4.0, 7);
            },
            0 },
        { "an output is no longer laid under", [&] { g_showCurve[2] = 0; }, 0 },
        { "the shown output becomes one laid under", [&] { display.SelectOutput(5); }, 5 },
        { "back to the first output", [&] { display.SelectOutput(0); }, 0 },
        { "the current output's own band moves", [&] { peak(4, 3000, 5.0, 0); }, 0 },
    };
    // One display goes through the whole list, so each comparison runs against overlays kept from
    // the step before. A kept picture that missed a change shows up as a difference, and the
    // message names the step.
    for (const Step& step : steps) {
        step.change();
        display.Redraw(-1);
        EXPECT_EQ(image(), freshImage(step.output)) << step.what;
    }
    // AttachData has to follow the resize, because it is the call that hands the plot size to the
    // outputs. The redraw then has to replace overlays that were drawn for the wider plot.
    display.resize(kWidth - 100, kHeight);
    display.AttachData(&data, CFStatic::kAttachOutput);
    display.Redraw(-1);
    EXPECT_EQ(image(), freshImage(0)) << "resized";
    display.resize(kWidth, kHeight);
    display.AttachData(&data, CFStatic::kAttachOutput);
}

TEST_F(CurveDisplay, PeakSitsOnItsGridLine)
{
    peak(0, 1000, 6.0);
    display.Redraw(0);
    save(QStringLiteral("curve-peak-1k"));
    const QImage img = image();
    // Index 17 is the 1 kHz grid line, where the peak's own label stands too; hence the search in
    // neighbouring columns for the top of the curve.
    const int x1k = display.GridXs()[17];
    const int expected = GainToGraphY(6.0, 190) + 10;
    EXPECT_NEAR(greenTopNear(img, x1k), expected, 2);
    // The curve is at its highest over the 1 kHz line.
    for (int x : { display.GridXs()[9], display.GridXs()[26] })
        EXPECT_GT(greenTopNear(img, x), greenTopNear(img, x1k) + 10) << x;
    EXPECT_FALSE(display.WatermarkShown());
}

TEST_F(CurveDisplay, FlatOutputShowsBypassWatermark)
{
    // No band has been switched on, so the curve is flat and the watermark appears. The test
    // before this one checks the opposite: a single 6 dB peak keeps it away.
    display.Redraw(-1);
    EXPECT_TRUE(display.WatermarkShown());
    // Flat curve on the 0 dB line.
    EXPECT_NEAR(greenTop(image(), 300), GainToGraphY(0, 190) + 10, 1);
    save(QStringLiteral("curve-bypass"));
    g_chineseUi = 1;
    display.Redraw(-1);
    EXPECT_TRUE(display.WatermarkShown());
    save(QStringLiteral("curve-bypass-cn"));
}

// The watermark keeps its place (its top a third of the plot down) and ends above
// the row of band labels on the 0 dB line, in both languages.
TEST_F(CurveDisplay, WatermarkStaysAboveTheBandLabels)
{
    // The language is read when the view is drawn, so each pass redraws before it asks for the
    // box. The box depends on the text, and both versions have to fit.
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        display.Redraw(-1);
        ASSERT_TRUE(display.WatermarkShown());
        const QRect box = display.WatermarkBox();
        EXPECT_NEAR(box.top(), display.PlotRect().height() / 3, 1) << cn;
        EXPECT_GT(box.height(), 16) << cn;
        CKTVEQ* eq = display.ShownEq();
        // With no gain set, the bands' handles stand on the 0 dB line and form the label row. The
        // crossovers share the EQ's list but are not part of that row, so they are skipped. Two
        // pixels of overlap are tolerated.
        for (int i = 0; i < eq->GetSize(); ++i) {
            const CFilter* f = eq->GetAt(i);
            if (f->GetType() == CFilter::kTypeHighPass || f->GetType() == CFilter::kTypeLowPass)
                continue;
            EXPECT_LE(box.bottom(), display.HandleRect(f).top + 2) << "band " << i + 1 << " language " << cn;
        }
    }
}

// The readout of the picked filter stands wholly inside the plot wherever the filter
// is (at either end, at the top or bottom, a crossover at its limit) and never on
// the bandwidth handles.
TEST_F(CurveDisplay, ReadoutStaysInsideThePlotAndOffTheHandles)
{
    CKTV_OutData* out = data.GetOutData(0);
    struct Case {
        const char* what;
        std::function<void()> set;
        int selection;
    };
    // The selection is used both for Redraw and for GetAt, so it must be the filter's index in the
    // EQ. The crossover cases change nothing themselves, as both cut-offs are set before the loop.
    // Bands raised by earlier cases stay on during later ones.
    const Case cases[] = {
        { "low-pass at 20 kHz", [] {}, 32 },
        { "high-pass at 20 Hz", [] {}, 31 },
        { "band at 20 Hz, -12 dB", [&] { peak(0, 20, -12.0); }, 0 },
        { "band at 20 kHz, +12 dB", [&] { peak(30, 20000, 12.0); }, 30 },
        { "band at 1 kHz, +12 dB", [&] { peak(17, 1000, 12.0); }, 17 },
        { "band at 1 kHz, 0 dB", [&] { peak(17, 1000, 0.0); }, 17 },
    };
    out->GetLowPass()->SetFreq(20000, 1);
    out->GetHighPass()->SetFreq(20, 1);
    const QRect plot(
        display.PlotRect().left, display.PlotRect().top, display.PlotRect().width(), display.PlotRect().height());
    for (const Case& c : cases) {
        c.set();
        display.Redraw(c.selection);
        CFilter* f = display.ShownEq()->GetAt(c.selection);
        const QRect box = display.InfoLabelBox(f);
        EXPECT_TRUE(plot.contains(box)) << c.what;
        // Only peaking bands are checked against the bandwidth handles; for the crossovers it is
        // enough that the readout lies inside the plot.
        if (f->GetType() == CFilter::kTypePeq) {
            EXPECT_FALSE(box.intersects(toQRect(display.LeftBandwidthRect(f)))) << c.what;
            EXPECT_FALSE(box.intersects(toQRect(display.RightBandwidthRect(f)))) << c.what;
        }
    }
    save(QStringLiteral("curve-readout-edge"));
}

TEST_F(CurveDisplay, ShelvesAndCrossovers)
{
    CKTV_OutData* out = data.GetOutData(0);
    CFilter* lowShelf = out->GetBand(0);
    lowShelf->SetType(CFilter::kTypeLowShelf);
    lowShelf->SetFreq(100, 1);
    lowShelf->SetSlope(1, 1); // a shelf slope (the band's peaking slope draws no shelf)
    lowShelf->SetGain(6.0);
    lowShelf->SetBandOff(0);
    peak(1, 3000, -9.0);
    out->GetHighPass()->SetFreq(60, 1);
    out->GetLowPass()->SetFreq(12000, 1);
    display.Redraw(31);
    save(QStringLiteral("curve-shelf-crossovers"));
    const QImage img = image();
    // Below the high-pass the curve falls; the shelf lifts 100..200 Hz; the cut dips at 3 kHz.
    const int at20 = greenTop(img, 42);
    // 150 Hz lies inside the lifted range and above the 60 Hz high-pass, so the boost shows there.
    // At 20 Hz the curve may have dropped out of the plot altogether, in which case greenTop
    // returns -1; the check below accepts that as lower.
    const int at150 = greenTopNear(img, CurvePlotGeometry::gridX(150, 590));
    const int at3k = greenTopNear(img, display.GridXs()[19]);
    const int zero = GainToGraphY(0, 190) + 10;
    EXPECT_LT(at150, zero - 10);
    EXPECT_TRUE(at20 == -1 || at20 > at150);
    EXPECT_GT(at3k, zero + 10);
    EXPECT_EQ(display.PickedFilter(), out->GetHighPass());
}

TEST_F(CurveDisplay, OutsideWorkModesThePlotStaysBlank)
{
    peak(0, 1000, 6.0);
    // A peak is set first, so a missing green line can only come from the work mode. The fixture
    // puts the mode back for the tests that follow.
    g_workMode = 0;
    display.Redraw(-1);
    EXPECT_EQ(greenTop(image(), display.GridXs()[17]), -1);
}

TEST_F(CurveDisplay, ReportsOnChangeAndWhileReleased)
{
    // Nothing has been pressed yet, so the timer stays silent. A press and release is enough to
    // start the reports, even when it hits no handle, and ClearReleased is what stops them.
    display.OnTimer(CFStatic::kReportTimerId);
    EXPECT_EQ(owner.count(CFStatic::kMsgCurveChanged), 0u);
    display.OnLButtonDown({ 5, 5 }); // outside every handle: no drag
    display.OnLButtonUp({ 5, 5 });
    display.OnTimer(CFStatic::kReportTimerId);
    display.OnTimer(CFStatic::kReportTimerId);
    EXPECT_EQ(owner.count(CFStatic::kMsgCurveChanged), 2u); // repeats until the owner clears it
    display.ClearReleased();
    display.OnTimer(CFStatic::kReportTimerId);
    EXPECT_EQ(owner.count(CFStatic::kMsgCurveChanged), 2u);
    const auto msgs = owner.messages();
    EXPECT_EQ(msgs.back().lParam, CFStatic::kCodeOutputBase);
}

TEST_F(CurveDisplay, DragBandPointUp)
{
    peak(3, 1000, 3.0);
    peak(0, 100, 3.0);
    display.Redraw(-1);
    CFilter* f = data.GetOutData(0)->GetBand(3);
    // The move has to come before the press, because it is the move that picks the handle to be
    // dragged. The point is taken after the peaks are set, since the handle follows the band's
    // frequency and gain.
    const curve::Point c = display.HandleRect(f).centre();
    display.OnMouseMove(c);
    EXPECT_EQ(display.PickedFilter(), f);
    EXPECT_EQ(display.PointIndex(), 3);
    EXPECT_EQ(display.HoverFlag(), 1);
    EXPECT_EQ(display.CursorFor(), Qt::SizeAllCursor);
    display.OnLButtonDown(c);
    // Far out of the 16-pixel handle: the drag goes on.
    display.OnMouseMove({ c.x, c.y - 40 });
    display.OnLButtonUp({ c.x, c.y - 40 });
    // The pointer went up 40 of the plot's 190 pixels, so the gain must rise. The report then
    // carries the band index, 3, in wParam.
    EXPECT_GT(f->GetGain(), 3.0);
    EXPECT_EQ(display.IsChanged(), 1);
    display.OnTimer(CFStatic::kReportTimerId);
    ASSERT_GE(owner.count(CFStatic::kMsgCurveChanged), 1u);
    EXPECT_EQ(owner.messages().front().wParam, 3u);
    save(QStringLiteral("curve-dragged"));
}

} // namespace

namespace {

TEST_F(CurveDisplay, CursorOverEachKindOfHandle)
{
    CKTV_OutData* out = data.GetOutData(0);
    peak(10, 1000, 6.0);
    out->GetHighPass()->SetFreq(200, 1);
    display.Redraw(-1);
    CFilter* band = out->GetBand(10);
    struct Case {
        const char* what;
        curve::Point point;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        { "band handle", display.HandleRect(band).centre(), Qt::SizeAllCursor },
        { "left bandwidth handle", display.LeftBandwidthRect(band).centre(), Qt::SizeHorCursor },
        { "right bandwidth handle", display.RightBandwidthRect(band).centre(), Qt::SizeHorCursor },
        { "high-pass handle", display.HandleRect(out->GetHighPass()).centre(), Qt::SizeHorCursor },
        { "empty plot", { 600, 30 }, Qt::ArrowCursor },
    };
    // When the case before ended on the high-pass, the first move here only drops that pick. The
    // last case still holds, since its second move lands on empty plot and gives the arrow.
    for (const Case& c : cases) {
        // Enter the band first, so its bandwidth handles belong to the picked filter.
        display.OnMouseMove(display.HandleRect(band).centre());
        display.OnMouseMove(c.point);
        EXPECT_EQ(display.CursorFor(), c.cursor) << c.what;
    }
    // Leaving a crossover handle drops it; leaving a band keeps it picked.
    display.OnMouseMove(display.HandleRect(out->GetHighPass()).centre());
    EXPECT_EQ(display.PickedFilter(), out->GetHighPass());
    display.OnMouseMove({ 600, 30 });
    EXPECT_EQ(display.PickedFilter(), nullptr);
    display.OnMouseMove(display.HandleRect(band).centre());
    display.OnMouseMove({ 600, 30 });
    EXPECT_EQ(display.PickedFilter(), band);
    EXPECT_EQ(display.HoverFlag(), 0);

    // Graphic mode: vertical cursor, and no bandwidth handles to pick.
    out->SetEqMode(1);
    display.Redraw(-1);
    display.OnMouseMove(display.HandleRect(band).centre());
    EXPECT_EQ(display.CursorFor(), Qt::SizeVerCursor);
}

TEST_F(CurveDisplay, OverlapGoesToThePickedThenTheLowestBand)
{
    // Equal frequency and gain put both handles in the same place, so one point hits both. With
    // nothing picked, the lower index wins; once Redraw(7) has picked the other band, the same
    // point keeps it.
    peak(4, 1000, 6.0);
    peak(7, 1000, 6.0);
    display.Redraw(-1);
    const curve::Point c = display.HandleRect(data.GetOutData(0)->GetBand(4)).centre();
    display.OnMouseMove(c);
    EXPECT_EQ(display.PointIndex(), 4);
    display.Redraw(7);
    display.OnMouseMove(c);
    EXPECT_EQ(display.PickedFilter(), data.GetOutData(0)->GetBand(7));
}

TEST_F(CurveDisplay, SelectedLabelIsRed)
{
    display.Redraw(5);
    const QImage img = image();
    const QRect h = toQRect(display.HandleRect(data.GetOutData(0)->GetBand(5)));
    int red = 0;
    // A QRect's bottom() and right() are its last row and column, so the loops include them.
    for (int y = h.top(); y <= h.bottom(); ++y)
        for (int x = h.left(); x <= h.right(); ++x)
            red += qRed(img.pixel(x, y)) > 180 && qGreen(img.pixel(x, y)) < 80;
    EXPECT_GT(red, 3);
}

TEST(CurveDisplayMusic, OnlyTheFirstFifteenBandsCanBePicked)
{
    CKTV_Data data;
    CFStatic display;
    display.resize(kWidth, kHeight);
    display.AttachData(&data, CFStatic::kAttachMusic);
    display.SelectMusicInput(0);
    EXPECT_EQ(display.SelectionCode(), 0);
    CKTVEQ& eq = data.GetMusicIn(0)->GetEq();
    // Without more filters than the pickable number, the last one would itself be pickable and the
    // check at the end would prove nothing.
    ASSERT_GT(eq.GetSize(), CFStatic::kMusicBandsPickable);
    display.OnMouseMove(display.HandleRect(eq.GetAt(14)).centre());
    EXPECT_EQ(display.PickedFilter(), eq.GetAt(14));
    display.OnMouseMove({ 1, 1 });
    display.OnMouseMove(display.HandleRect(eq.GetAt(eq.GetSize() - 1)).centre());
    // A band stays picked after the pointer leaves it, so band 14 may still be the pick here. The
    // check therefore asks that the last filter is not picked, rather than that nothing is.
    EXPECT_NE(display.PickedFilter(), eq.GetAt(eq.GetSize() - 1));
    QDir().mkpath(QStringLiteral("test-output"));
    display.ViewImage().save(QStringLiteral("test-output/curve-music.png"));
}

} // namespace

namespace {

TEST_F(CurveDisplay, CrossoverAndBandwidthDrags)
{
    CKTV_OutData* out = data.GetOutData(0);
    out->GetHighPass()->SetFreq(100, 1);
    out->GetLowPass()->SetFreq(1000, 1);
    display.Redraw(-1);
    CFilter* hp = out->GetHighPass();
    curve::Point c = display.HandleRect(hp).centre();
    display.OnMouseMove(c);
    ASSERT_EQ(display.PickedFilter(), hp);
    display.OnLButtonDown(c);
    // Dragged far past the low-pass: it stops at the low-pass frequency.
    display.OnMouseMove({ CurvePlotGeometry::gridX(5000, 590), c.y });
    display.OnLButtonUp({ CurvePlotGeometry::gridX(5000, 590), c.y });
    EXPECT_GT(hp->GetFreq(), 100);
    EXPECT_LE(hp->GetFreq(), out->GetLowPass()->GetFreq());
    EXPECT_EQ(display.IsChanged(), 1);

    peak(10, 1000, 6.0);
    display.Redraw(-1);
    CFilter* band = out->GetBand(10);
    const double before = band->GetBandwidth();
    // The first move off the high-pass only drops it; the next one picks the band.
    display.OnMouseMove(display.HandleRect(band).centre());
    EXPECT_EQ(display.PickedFilter(), nullptr);
    display.OnMouseMove(display.HandleRect(band).centre());
    ASSERT_EQ(display.PickedFilter(), band);
    // The point is read again from the picked band, as c still holds the high-pass handle. Release
    // must also clear the dragging flag, or later moves would go on changing the bandwidth.
    c = display.RightBandwidthRect(band).centre();
    display.OnMouseMove(c);
    display.OnLButtonDown(c);
    display.OnMouseMove({ c.x + 60, c.y });
    display.OnLButtonUp({ c.x + 60, c.y });
    EXPECT_NE(band->GetBandwidth(), before);
    EXPECT_EQ(band->draggingRightBandwidth, 0);
    save(QStringLiteral("curve-after-drags"));
}

TEST_F(CurveDisplay, FocusLossIsReported)
{
    QFocusEvent lost(QEvent::FocusOut);
    // sendEvent delivers before it returns, so the message can be counted at once, and the event
    // may live on the stack.
    QCoreApplication::sendEvent(&display, &lost);
    EXPECT_EQ(owner.count(CFStatic::kMsgFocusLost), 1u);
}

} // namespace

namespace {

TEST_F(CurveDisplay, WindowShowsTheComposedView)
{
    peak(0, 1000, 6.0);
    display.show();
    display.Redraw(0);
    // Both pictures are brought to one pixel format so that their values compare directly. The
    // size check must stop the test on a mismatch, because the loop reads the same coordinates
    // from both.
    const QImage shown = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage composed = image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), composed.size());
    const int x = display.GridXs()[17] + 1;
    // Steps of seven give 28 samples from y = 10 to y = 199, down a column that crosses the peak.
    for (int y = 10; y < 200; y += 7)
        EXPECT_EQ(shown.pixel(x, y), composed.pixel(x, y)) << y;
    display.hide();
}

} // namespace

namespace {

TEST_F(CurveDisplay, ClearPickDropsTheShadeAndTheRedLabel)
{
    peak(5, 1000, 6.0);
    display.Redraw(5);
    CFilter* band = data.GetOutData(0)->GetBand(5);
    ASSERT_EQ(display.PickedFilter(), band);
    ASSERT_GT(countIn(image(), display.HandleRect(band), isRed), 3);
    display.ClearPick();
    EXPECT_EQ(display.PickedFilter(), nullptr);
    EXPECT_EQ(display.SelectionArgument(), -1);
    // ClearPick has to recompose the view itself: the image is read here with no Redraw in
    // between.
    EXPECT_EQ(countIn(image(), display.HandleRect(band), isRed), 0);
    EXPECT_GT(countIn(image(), display.HandleRect(band), isWhite), 3) << "the label stays, in white";
    // A redraw without a selection does not bring the pick back.
    display.Redraw(-1);
    EXPECT_EQ(display.PickedFilter(), nullptr);
}

TEST_F(CurveDisplay, AlternativeWatermarkReadsTheSameInBothLanguages)
{
    // Paints the watermark alone on a black image, without grid or curve, so that any lit pixel
    // belongs to it and the two languages can be compared whole.
    auto drawn = [&] {
        QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        display.DrawWatermarkAlt(p);
        return img;
    };
    g_chineseUi = 0;
    const QImage en = drawn();
    g_chineseUi = 1;
    const QImage cn = drawn();
    EXPECT_EQ(en, cn);
    EXPECT_TRUE(display.WatermarkShown());
    // The glyph sits around half the plot width, a third of its height down.
    const curve::Rect around { 40 + 295 - 40, 10 + 63 - 10, 40 + 295 + 40, 10 + 63 + 60 };
    EXPECT_GT(countIn(en, around, [](QRgb c) { return qRed(c) > 60; }), 50);
    // The top left corner of the plot must stay black, which shows that nothing is painted away
    // from the glyph.
    EXPECT_EQ(countIn(en, { 41, 11, 100, 40 }, [](QRgb c) { return qRed(c) > 0; }), 0);
}

TEST_F(CurveDisplay, AlternativeOutputViewLabelsTheBandsOfItsLayout)
{
    struct Case {
        int output;
        int labelled; // bands 0..labelled-1 carry a label
    };
    // Outputs 0 and 1 label five bands, 2 and 5 label two, and 7 labels none. All seven bands are
    // raised each time, so a missing label comes from the layout and not from a band that is off.
    for (const Case c : { Case { 0, 5 }, Case { 1, 5 }, Case { 2, 2 }, Case { 5, 2 }, Case { 7, 0 } }) {
        SCOPED_TRACE(c.output);
        // Seven bands spread out so that their handles do not touch.
        const int hz[] = { 40, 100, 250, 600, 1500, 4000, 10000 };
        for (int b = 0; b < 7; ++b)
            peak(b, hz[b], 6.0, c.output);
        CKTV_OutData* out = data.GetOutData(c.output);
        out->GetHighPass()->SetFreq(60, 1);
        out->GetLowPass()->SetFreq(15000, 1);
        display.SelectOutput(c.output);
        display.DrawOutputViewAlt();
        const QImage img = image();
        const curve::Rect plot = display.PlotRect();
        EXPECT_EQ(img.pixel(plot.left, plot.top + 5), qRgb(0, 180, 0)) << "green outline";
        EXPECT_EQ(img.pixel(plot.left + 3, plot.top + 3), qRgb(0, 0, 0)) << "black plot";
        // Comparing the two conditions for equality catches a missing label as well as one too
        // many.
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(countIn(img, display.HandleRect(out->GetBand(b)), isWhite) > 3, b < c.labelled) << "band " << b;
        // Both crossovers are labelled whichever output is shown, even output 7, where no band is.
        // Nothing is red, since SelectOutput has cleared the pick.
        EXPECT_GT(countIn(img, display.HandleRect(out->GetHighPass()), isWhite), 3);
        EXPECT_GT(countIn(img, display.HandleRect(out->GetLowPass()), isWhite), 3);
        EXPECT_EQ(countIn(img, { plot.left, plot.top, plot.right, plot.bottom }, isRed), 0);
        if (c.output == 0)
            save(QStringLiteral("curve-output-alt"));
    }
}

TEST_F(CurveDisplay, SixOutputMoveHandlerPicksOnlyTheBandsOfItsLayout)
{
    struct Case {
        int output;
        int band;
        bool picked;
    };
    // The cases sit on both sides of each limit: band 4 is the last one picked on output 0 and
    // band 1 the last on output 2, while output 9 offers none.
    const Case cases[] = {
        { 0, 4, true },
        { 0, 5, false },
        { 1, 0, true },
        { 2, 1, true },
        { 2, 2, false },
        { 5, 1, true },
        { 9, 0, false },
    };
    const int hz[] = { 40, 100, 250, 600, 1500, 4000 };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "output " << c.output << " band " << c.band);
        for (int b = 0; b < 6; ++b)
            peak(b, hz[b], 6.0, c.output);
        display.SelectOutput(c.output);
        CFilter* band = data.GetOutData(c.output)->GetBand(c.band);
        display.TrackPointerByOutput(display.HandleRect(band).centre());
        EXPECT_EQ(display.PickedFilter() == band, c.picked);
        EXPECT_EQ(display.HoverFlag(), c.picked ? 1 : 0);
        // The ordinary handler picks every band.
        display.OnMouseMove(display.HandleRect(band).centre());
        EXPECT_EQ(display.PickedFilter(), band);
    }
}

TEST_F(CurveDisplay, SimpleMoveHandlerDropsHoverFlagsAndKeepsACrossoverPicked)
{
    CKTV_OutData* out = data.GetOutData(0);
    peak(10, 1000, 6.0);
    display.Redraw(-1);
    CFilter* band = out->GetBand(10);
    display.TrackPointerSimple(display.HandleRect(band).centre());
    ASSERT_EQ(display.PickedFilter(), band);
    EXPECT_EQ(band->selected, 1);
    // Moving from the band's handle to its bandwidth handle swaps the flags: selected goes back to
    // 0 as overLeftBandwidth becomes 1, while the band remains the picked filter.
    display.TrackPointerSimple(display.LeftBandwidthRect(band).centre());
    EXPECT_EQ(band->overLeftBandwidth, 1);
    EXPECT_EQ(band->selected, 0);
    const curve::Point empty { 600, 190 };
    display.TrackPointerSimple(empty);
    EXPECT_EQ(band->overLeftBandwidth, 0) << "left without pressing";
    EXPECT_EQ(display.HoverFlag(), 0);
    EXPECT_EQ(display.PickedFilter(), band) << "the band stays picked";

    // The ordinary handler keeps the hover flag of a handle the pointer left.
    display.OnMouseMove(display.LeftBandwidthRect(band).centre());
    display.OnMouseMove(empty);
    EXPECT_EQ(band->overLeftBandwidth, 1);

    // No cut-off handling: leaving the high-pass handle keeps it picked.
    out->GetHighPass()->SetFreq(100, 1);
    display.Redraw(-1);
    display.TrackPointerSimple(display.HandleRect(out->GetHighPass()).centre());
    ASSERT_EQ(display.PickedFilter(), out->GetHighPass());
    display.TrackPointerSimple(empty);
    EXPECT_EQ(display.PickedFilter(), out->GetHighPass());
    // The same empty point drops the crossover once the ordinary handler sees it, so the
    // difference lies in the handlers and not in the place.
    display.OnMouseMove(empty);
    EXPECT_EQ(display.PickedFilter(), nullptr);
}

TEST(CurveDisplayMusic, SimpleMoveHandlerReachesEveryBand)
{
    CKTV_Data data;
    CFStatic display;
    display.resize(kWidth, kHeight);
    display.AttachData(&data, CFStatic::kAttachMusic);
    display.SelectMusicInput(0);
    CKTVEQ& eq = data.GetMusicIn(0)->GetEq();
    // Index 20 lies beyond the bands that OnMouseMove picks for music, so one and the same point
    // separates the two handlers. OnMouseMove goes first, as a pick made by the simple handler
    // would remain.
    CFilter* band = eq.GetAt(20);
    band->SetGainIndex(320);
    display.Redraw(-1);
    display.OnMouseMove(display.HandleRect(band).centre());
    EXPECT_NE(display.PickedFilter(), band);
    display.TrackPointerSimple(display.HandleRect(band).centre());
    EXPECT_EQ(display.PickedFilter(), band);
}

} // namespace
