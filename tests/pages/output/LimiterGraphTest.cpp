/*
 * Checks the limiter graph in two layers: first the plain geometry that turns thresholds into
 * pixels and pointer heights back into thresholds and ratios, then the widget fed with synthetic
 * mouse events. The widget keeps its own copy of the channel's threshold, and a drag reaches the
 * model when a spin and a field have been linked to it. Expected numbers come from one 100 x 135
 * client area.
 */
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "pages/output/CCOM_EXT_LIMStatic.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A 100 x 135 graph: plot 20..90 across, 5..120 down.
const QRect kClient(0, 0, 100, 135);

TEST(LimiterPlot, InsetAndScale)
{
    // The insets are 20 left, 5 top, 10 right and 15 bottom; the remaining 70 x 115 pixels are
    // spread over the 420 threshold steps.
    const LimiterPlot g = LimiterPlot::fromClient(kClient);
    EXPECT_EQ(g.plot.left(), 20);
    EXPECT_EQ(g.plot.top(), 5);
    EXPECT_EQ(g.plot.right(), 90);
    EXPECT_EQ(g.plot.bottom(), 120);
    EXPECT_DOUBLE_EQ(g.sx, 70.0 / 420);
    EXPECT_DOUBLE_EQ(g.sy, 115.0 / 420);
}

TEST(LimiterPlot, KnobOfThresholds)
{
    const LimiterPlot g = LimiterPlot::fromClient(kClient);
    // Full scale: top-right corner, the flat part has no length.
    EXPECT_DOUBLE_EQ(g.knob(420).x(), 90);
    EXPECT_NEAR(g.knob(420).y(), 5, 1e-9);
    EXPECT_DOUBLE_EQ(g.rightEnd(420).x(), g.knob(420).x());
    // Zero: bottom-left, flat along the bottom.
    EXPECT_DOUBLE_EQ(g.knob(0).x(), 20);
    EXPECT_DOUBLE_EQ(g.knob(0).y(), 120);
    EXPECT_DOUBLE_EQ(g.rightEnd(0).y(), 120);
    // 0 dBu sits on the crossing of the 0 dBu grid lines (within the truncation).
    EXPECT_NEAR(g.knob(300).x(), g.gridX(300), 1.0);
    EXPECT_NEAR(g.knob(300).y(), g.gridY(120), 1.0);
    EXPECT_EQ(g.knobRect(300).size(), QSize(6, 6));
    EXPECT_TRUE(g.knobRect(300).contains(g.knob(300).toPoint()));
}

TEST(LimiterPlot, PointerHeightToThresholdIsClamped)
{
    const LimiterPlot g = LimiterPlot::fromClient(kClient);
    // Pointer heights above or below the plot stop at 420 and 0, so a drag that leaves the graph
    // still gives a threshold in range.
    EXPECT_EQ(g.thresholdAt(-50), 420);
    EXPECT_EQ(g.thresholdAt(5), 420);
    EXPECT_EQ(g.thresholdAt(120), 0);
    EXPECT_EQ(g.thresholdAt(400), 0);
    EXPECT_EQ(g.thresholdAt(64), 204); // 56 px of 115 above the bottom, truncated
}

TEST(LimiterPlot, RatioOfAVerticalDrag)
{
    const LimiterPlot g = LimiterPlot::fromClient(kClient);
    // Knob of 0 dBu at y 37.86: 32.86 px below the plot top.
    EXPECT_EQ(g.ratioAt(300, 38), 191); // no height over the pointer: the steepest ratio
    EXPECT_EQ(g.ratioAt(300, 5), 1); // 32.86 / 32.86 * 10 - 9
    EXPECT_EQ(g.ratioAt(300, 30), 36); // 32.8 -> 32 -> snapped to 36 (3.6:1)
    EXPECT_EQ(g.ratioAt(300, -200), 1); // below 1 is clamped
}

// The size has to be set before the plot rectangle is calculated, and the data attached before a
// channel is chosen.
struct GraphFixture : ::testing::Test {
    CKTV_Data data;
    CCOM_EXT_LIMStatic graph;
    GraphFixture()
    {
        graph.resize(kClient.size());
        graph.CalcPlotRect();
        graph.SetMode(CCOM_EXT_LIMStatic::kModeDraw);
        graph.SetChannelArray(&data);
    }
    // Hovers over the knob, presses there and moves straight up or down with the button held. No
    // release is sent, so callers can look at the graph in the middle of the drag; `toY` may lie
    // outside the widget.
    void drag(int toY)
    {
        const QPointF k = graph.Plot().knob(graph.Threshold());
        QMouseEvent over(QEvent::MouseMove, k, k, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&graph, &over);
        QMouseEvent press(QEvent::MouseButtonPress, k, k, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&graph, &press);
        const QPointF to(k.x(), toY);
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&graph, &move);
    }
};

TEST_F(GraphFixture, ChannelColourOnlyForTheFirstEight)
{
    graph.SetChannel(2);
    const Argb c = g_outColours[2];
    EXPECT_EQ(graph.ChannelColour(), QColor(c.r, c.g, c.b, c.a));
    // Channel 8 has no colour of its own and keeps that of channel 2; the fresh graph below has no
    // earlier colour and stays black.
    graph.SetChannel(8);
    EXPECT_EQ(graph.ChannelColour(), QColor(c.r, c.g, c.b, c.a));
    CCOM_EXT_LIMStatic fresh;
    fresh.SetChannelArray(&data);
    fresh.SetChannel(11);
    EXPECT_EQ(fresh.ChannelColour(), QColor(0, 0, 0));
}

TEST_F(GraphFixture, DragWithoutLinkedControlsMovesOnlyTheCopy)
{
    data.GetOutData(0)->SetLimiterThreshold(200);
    graph.SetChannel(0);
    // Height -40 is above the plot, so the copy goes to 420 while the model keeps 200; reloading
    // the channel drops the copy.
    drag(-40);
    EXPECT_TRUE(graph.IsDragging());
    EXPECT_EQ(graph.Threshold(), 420);
    EXPECT_EQ(data.GetOutData(0)->GetLimiterThreshold(), 200);
    graph.RefreshFromChannel();
    EXPECT_EQ(graph.Threshold(), 200);
}

TEST_F(GraphFixture, DragWithLinkedControlsStoresTheClampedThreshold)
{
    CNumEdit field;
    CNumSpin spin;
    spin.SetBuddy(&field);
    field.SetMode(24);
    field.SetScale(0.1);
    field.SetOffset(30.0);
    spin.SetRange32(0, 420);
    data.GetOutData(1)->SetLimiterThreshold(200);
    graph.SetChannel(1);
    // This link is what lets the drag below write to the model and move the spin.
    graph.SetLinkedControls(&spin, &field);
    drag(500);
    EXPECT_EQ(data.GetOutData(1)->GetLimiterThreshold(), 0);
    EXPECT_EQ(spin.StoredPos(), 0);
    EXPECT_TRUE(field.IsHighlighted());
    // Ends the drag while the spin and field still exist: they are locals, and the graph belongs
    // to the fixture and outlives them.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(&graph, &up);
}

} // namespace
