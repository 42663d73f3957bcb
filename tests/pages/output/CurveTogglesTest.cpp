/*
 * Clicks the strip's twelve output buttons, or sends it the command messages directly, and checks
 * what a click may touch: the output's flag in g_showCurve, the button's check and picture, and
 * the owner page's refresh callback. Flag and check change together, while the refresh comes only
 * for an output other than g_curOutput. Both globals outlive a test, so the fixture saves them,
 * starts from no curves and output 0, and restores them afterwards.
 */
#include "model/Globals.h"
#include "pages/output/CChangnal_Line.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CurveTogglesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedCurves = g_showCurve;
        m_savedOutput = g_curOutput;
        g_showCurve.fill(0);
        g_curOutput = 0;
        strip.SetOwnerPage([this] { ++refreshes; });
    }
    void TearDown() override
    {
        g_showCurve = m_savedCurves;
        g_curOutput = m_savedOutput;
    }

    CChangnal_Line strip;
    int refreshes = 0;

private:
    std::array<int, kOutputs> m_savedCurves {};
    int m_savedOutput = 0;
};

} // namespace

TEST_F(CurveTogglesTest, ButtonsMapToTheirOutputsFromTheTopOfTheColumn)
{
    const int controls[12] = { 2839, 2840, 2819, 2820, 2821, 2822, 2823, 2824, 2825, 2826, 2827, 2828 };
    // Starts below zero so that a first button at y = 0 still counts as further down.
    int lastY = -1;
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(CChangnal_Line::OutputOfControl(controls[k]), k);
        CBitButton* b = strip.Button(k);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(ctl::controlId(b), controls[k]);
        EXPECT_GT(b->y(), lastY) << k;
        lastY = b->y();
        EXPECT_EQ(b->GetCheck(), 0);
        EXPECT_EQ(b->CurrentBitmapId(), CChangnal_Line::kButtons[static_cast<std::size_t>(k)].normal);
    }
    // The neighbours just outside the run 2819..2828, where a range check off by one would show.
    EXPECT_EQ(CChangnal_Line::OutputOfControl(2818), -1);
    EXPECT_EQ(CChangnal_Line::OutputOfControl(2829), -1);
}

TEST_F(CurveTogglesTest, ClickOnAnotherOutputFlipsItsFlagAndRefreshesThePage)
{
    struct Step {
        int output;
        int flagAfter;
        int refreshesAfter;
    };
    // Output 1 is current: output 3's curve comes and goes, output 12's stays.
    const Step steps[] = { { 2, 1, 1 }, { 2, 0, 2 }, { 11, 1, 3 } };
    // The steps build on each other: index 2 goes 0, 1, 0 while the refresh count runs on to 2,
    // and index 11 brings it to 3.
    for (const auto& s : steps) {
        QTest::mouseClick(strip.Button(s.output), Qt::LeftButton);
        EXPECT_EQ(g_showCurve[static_cast<std::size_t>(s.output)], s.flagAfter) << s.output;
        EXPECT_EQ(strip.Button(s.output)->GetCheck(), s.flagAfter);
        EXPECT_EQ(refreshes, s.refreshesAfter);
    }
    // The checked face is the pressed picture.
    EXPECT_EQ(strip.Button(11)->CurrentBitmapId(), 1204);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(g_showCurve[static_cast<std::size_t>(k)], 0) << k;
}

TEST_F(CurveTogglesTest, CurrentOutputsFlagChangesWithoutARefresh)
{
    // Control 2821 belongs to index 4, so this click lands on the current output.
    g_curOutput = 4;
    strip.send(plat::WM_COMMAND, ctl::makeWParam(2821, winstyle::BN_CLICKED), 0);
    EXPECT_EQ(g_showCurve[4], 1);
    EXPECT_EQ(strip.Button(4)->GetCheck(), 1);
    EXPECT_EQ(refreshes, 0);
    // Other messages and other controls change nothing.
    strip.send(plat::WM_COMMAND, ctl::makeWParam(1234, winstyle::BN_CLICKED), 0);
    // The id of a real button under another message: the id alone must not toggle the flag back to
    // 0.
    strip.send(plat::WM_USER + 1, 2821, 0);
    EXPECT_EQ(g_showCurve[4], 1);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(CurveTogglesTest, EnterAndEscDoNotCloseTheStripAndThePageSizeIsKept)
{
    strip.PlaceOnPage();
    EXPECT_EQ(strip.geometry(), QRect(1223, 20, 46, 222));
    EXPECT_TRUE(strip.isVisible());
    // Both keys close an ordinary Qt dialog.
    QTest::keyClick(&strip, Qt::Key_Escape);
    QTest::keyClick(&strip, Qt::Key_Return);
    EXPECT_TRUE(strip.isVisible());
    // Every button lies inside the placed strip.
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(strip.rect().contains(strip.Button(k)->geometry())) << k;
}
