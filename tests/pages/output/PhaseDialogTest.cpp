#include "OutDialogTestSupport.h"

#include "model/KTV_OutData.h"
#include "pages/output/CPhaseSettingDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using outtest::commitText;

struct PhaseFixture : ::testing::Test {
    outtest::UiState ui { 1, 0 };
    CKTV_OutData out;
    CPhaseSettingDlg dlg;

    void open(int attack, int release, int polarity = 0)
    {
        out.SetLimiterAttack(attack);
        out.SetLimiterRelease(release);
        out.SetPolarity(polarity);
        out.TakeLimiterChanged();
        out.TakeBasicChanged();
        dlg.SetChannel(3, &out);
        dlg.InitOnce();
    }
};

TEST_F(PhaseFixture, OpeningShowsThePhaseAndFrequencyWords)
{
    open(20, 1000);
    EXPECT_EQ(dlg.PhaseField().text().toStdString(), "0°");
    EXPECT_EQ(dlg.PhaseSpin().StoredPos(), 20);
    EXPECT_EQ(dlg.PhaseFader().GetValue(), 20);
    EXPECT_EQ(dlg.FreqField().text().toStdString(), "1000Hz");
    EXPECT_EQ(dlg.FreqFader().GetValue(), 1000);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Sets of Phase");
    EXPECT_FALSE(out.IsLimiterChanged());
}

TEST_F(PhaseFixture, FullTurnShows360Degrees)
{
    open(200, 20);
    EXPECT_EQ(dlg.PhaseField().text().toStdString(), "360°");
}

TEST_F(PhaseFixture, TypedPhaseIsStoredAsAttackWordAndMarked)
{
    open(20, 1000);
    commitText(dlg.PhaseField(), QStringLiteral("90"));
    EXPECT_EQ(out.GetLimiterAttack(), 65);
    EXPECT_EQ(dlg.PhaseFader().GetValue(), 65);
    EXPECT_EQ(dlg.PhaseSpin().StoredPos(), 65);
    EXPECT_TRUE(out.TakeLimiterChanged());
    // The same value again writes nothing and marks nothing.
    commitText(dlg.PhaseField(), QStringLiteral("90"));
    EXPECT_FALSE(out.IsLimiterChanged());
}

TEST_F(PhaseFixture, EntriesBeyondTheRangeAreClamped)
{
    open(100, 1000);
    commitText(dlg.PhaseField(), QStringLiteral("999"));
    EXPECT_EQ(out.GetLimiterAttack(), 200);
    commitText(dlg.FreqField(), QStringLiteral("5"));
    EXPECT_EQ(out.GetLimiterRelease(), 20);
    commitText(dlg.FreqField(), QStringLiteral("50000"));
    EXPECT_EQ(out.GetLimiterRelease(), 20000);
}

TEST_F(PhaseFixture, SpinStepsMoveTheModelWord)
{
    open(100, 1000);
    dlg.FreqSpin().ArrowStep(+1);
    EXPECT_GT(out.GetLimiterRelease(), 1000);
    EXPECT_EQ(out.GetLimiterRelease(), dlg.FreqFader().GetValue());
    dlg.PhaseSpin().ArrowStep(-1);
    EXPECT_LT(out.GetLimiterAttack(), 100);
}

TEST_F(PhaseFixture, FaderAtItsRightEndStoresTheHighestFrequency)
{
    open(20, 1000);
    CBitmapSlider& f = dlg.FreqFader();
    f.SetPos(f.GetRangeMax());
    EXPECT_EQ(dlg.send(ctl::WM_USER_FADER_MOVED, CPhaseSettingDlg::kIdFreqFader), 1);
    EXPECT_EQ(out.GetLimiterRelease(), 20000);
    EXPECT_EQ(dlg.FreqField().text().toStdString(), "20000Hz");

    dlg.PhaseFader().SetPos(90);
    dlg.send(ctl::WM_USER_FADER_MOVING, CPhaseSettingDlg::kIdPhaseFader);
    EXPECT_EQ(out.GetLimiterAttack(), 110);
    // The polarity picture is no editor.
    dlg.PolarityPicture().SetPos(5);
    EXPECT_EQ(dlg.send(ctl::WM_USER_FADER_MOVED, CPhaseSettingDlg::kIdPolarityPicture), 1);
    EXPECT_EQ(out.GetPolarity(), 0);
}

TEST_F(PhaseFixture, TwoPolarityClicksRestoreAndMarkTwice)
{
    open(20, 20, 0);
    const int normalFace = dlg.PolarityButton().CurrentBitmapId();
    outtest::command(dlg, CPhaseSettingDlg::kIdPolarityButton);
    EXPECT_EQ(out.GetPolarity(), 1);
    EXPECT_TRUE(out.TakeBasicChanged());
    EXPECT_EQ(dlg.PolarityPicture().ThumbBitmapId(), 1176);
    EXPECT_NE(dlg.PolarityButton().CurrentBitmapId(), normalFace);
    outtest::command(dlg, CPhaseSettingDlg::kIdPolarityButton);
    EXPECT_EQ(out.GetPolarity(), 0);
    EXPECT_TRUE(out.TakeBasicChanged());
    EXPECT_EQ(dlg.PolarityPicture().ThumbBitmapId(), 1177);
}

TEST_F(PhaseFixture, NoChangeMarkWhileTheDeviceIsNotSynchronised)
{
    outtest::UiState offline(0, 0);
    open(20, 1000);
    commitText(dlg.PhaseField(), QStringLiteral("180"));
    EXPECT_EQ(out.GetLimiterAttack(), 110);
    EXPECT_FALSE(out.IsLimiterChanged());
}

TEST_F(PhaseFixture, EnterCommitsTheFieldAndKeepsTheDialogOpen)
{
    open(20, 1000);
    dlg.show();
    dlg.PhaseField().setFocus();
    QApplication::processEvents();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    dlg.hide();
}

} // namespace

namespace {

TEST_F(PhaseFixture, TypingIsLimitedToSixCharactersButLongerTextsShowWhole)
{
    open(20, 20000);
    EXPECT_EQ(dlg.FreqField().text().toStdString(), "20000Hz");
    dlg.FreqField().clear();
    QTest::keyClicks(&dlg.FreqField(), QStringLiteral("12345678"));
    EXPECT_EQ(dlg.FreqField().text().toStdString(), "123456");
}

} // namespace

namespace {

TEST_F(PhaseFixture, EveryRunStartsFromTheModel)
{
    open(20, 1000);
    dlg.SetChannel(3, &out);
    out.SetLimiterAttack(110);
    QTimer::singleShot(0, &dlg, [this] { dlg.close(); });
    dlg.exec();
    EXPECT_EQ(dlg.PhaseField().text().toStdString(), "180°");
}

} // namespace
