#include "OutDialogTestSupport.h"

#include "model/KTV_OutData.h"
#include "pages/output/CPhaseSettingDlg.h"
#include "res/Skin.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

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

namespace {

// What every control of one editor shows, and the model word it edits.
int thumbCentre(const CBitmapSlider& f)
{
    return f.ThumbRect().left() + f.ThumbRect().width() / 2;
}

struct EditorState {
    QString field;
    int spin, faderValue, thumbCentre, model;
};

EditorState phaseState(CPhaseSettingDlg& d, CKTV_OutData& o)
{
    CBitmapSlider& f = d.PhaseFader();
    return { d.PhaseField().text(), d.PhaseSpin().StoredPos(), f.GetValue(), thumbCentre(f), o.GetLimiterAttack() };
}

EditorState freqState(CPhaseSettingDlg& d, CKTV_OutData& o)
{
    CBitmapSlider& f = d.FreqFader();
    return { d.FreqField().text(), d.FreqSpin().StoredPos(), f.GetValue(), thumbCentre(f), o.GetLimiterRelease() };
}

// Every way of setting a value shows it on the field, the spin and the fader (whose
// thumb moves across), and puts it in the model.
TEST_F(PhaseFixture, DragAndTypingShowOnEveryControlAndInTheModel)
{
    open(20, 1000);
    dlg.show();
    QApplication::processEvents();
    const int phaseStart = thumbCentre(dlg.PhaseFader());

    // Typed 90 degrees: raw 65, the knob moves right.
    commitText(dlg.PhaseField(), QStringLiteral("90"));
    EditorState s = phaseState(dlg, out);
    EXPECT_EQ(s.field.toStdString(), "90°");
    EXPECT_EQ(s.spin, 65);
    EXPECT_EQ(s.faderValue, 65);
    EXPECT_EQ(s.model, 65);
    EXPECT_GT(s.thumbCentre, phaseStart);
    EXPECT_EQ(s.thumbCentre, dlg.PhaseFader().PosToPixel(45));

    // Dragged by the knob, 30 pixels to the right, as a user does.
    CBitmapSlider& fader = dlg.PhaseFader();
    const QPoint grab = fader.ThumbRect().center();
    QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, grab);
    for (int dx = 5; dx <= 30; dx += 5)
        QTest::mouseMove(&fader, grab + QPoint(dx, 0));
    QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, grab + QPoint(30, 0));
    QApplication::processEvents();
    s = phaseState(dlg, out);
    EXPECT_GT(s.model, 65);
    EXPECT_EQ(s.spin, s.model);
    EXPECT_EQ(s.faderValue, s.model);
    EXPECT_EQ(s.field.toStdString(), QStringLiteral("%1°").arg((s.model - 20) * 2).toStdString());
    EXPECT_NEAR(s.thumbCentre, grab.x() + 30, 2);

    // The frequency: typed, then dragged back to the left end.
    commitText(dlg.FreqField(), QStringLiteral("5000"));
    s = freqState(dlg, out);
    EXPECT_EQ(s.field.toStdString(), "5000Hz");
    EXPECT_EQ(s.spin, 5000);
    EXPECT_EQ(s.faderValue, 5000);
    EXPECT_EQ(s.model, 5000);
    CBitmapSlider& freq = dlg.FreqFader();
    const QPoint knob = freq.ThumbRect().center();
    QTest::mousePress(&freq, Qt::LeftButton, Qt::NoModifier, knob);
    QTest::mouseMove(&freq, knob - QPoint(200, 0));
    QTest::mouseRelease(&freq, Qt::LeftButton, Qt::NoModifier, knob - QPoint(200, 0));
    QApplication::processEvents();
    s = freqState(dlg, out);
    EXPECT_EQ(s.model, 20);
    EXPECT_EQ(s.spin, 20);
    EXPECT_EQ(s.field.toStdString(), "20Hz");
    EXPECT_EQ(s.thumbCentre, freq.PosToPixel(0));
    dlg.hide();
}

// Every shown value fits its field whole, in both languages.
TEST_F(PhaseFixture, EveryValueFitsItsField)
{
    for (int cn : { 0, 1 }) {
        outtest::UiState lang(1, cn);
        CPhaseSettingDlg d;
        d.SetChannel(0, &out);
        d.InitOnce();
        struct Editor {
            CNumEdit& field;
            int min, max, step;
        };
        for (const Editor e : { Editor { d.PhaseField(), 20, 200, 1 }, Editor { d.FreqField(), 20, 20000, 7 } }) {
            const int room = e.field.width() - 4;
            for (int raw = e.min; raw <= e.max; raw = raw + e.step > e.max && raw < e.max ? e.max : raw + e.step) {
                e.field.SetValue(raw);
                EXPECT_LE(QFontMetrics(e.field.font()).horizontalAdvance(e.field.text()), room)
                    << e.field.text().toStdString();
            }
        }
    }
}

} // namespace

namespace {

// A click on a field selects its text, so typing replaces the shown value: a click
// then "90" sets 90 degrees, not a number with 90 put into it.
TEST_F(PhaseFixture, ClickThenTypeReplacesTheValue)
{
    open(111, 1000);
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    CNumEdit& f = dlg.PhaseField();
    QTest::mouseClick(&f, Qt::LeftButton, Qt::NoModifier, f.rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(f.hasFocus());
    QTest::keyClicks(&f, QStringLiteral("90"));
    QTest::keyClick(&f, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(out.GetLimiterAttack(), 65);
    EXPECT_EQ(f.text().toStdString(), "90°");
    EXPECT_EQ(dlg.PhaseFader().GetValue(), 65);
    dlg.hide();
}

} // namespace

namespace {

// The runs of one row of a picture that are in the row's commonest colour, as
// [first, last] columns: on the phase dialog's ground, the insides of its frames.
std::vector<std::pair<int, int>> runsOfCommonest(const QImage& image, int y)
{
    std::map<QRgb, int> counts;
    for (int x = 0; x < image.width(); ++x)
        ++counts[image.pixel(x, y)];
    const QRgb common
        = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != common)
            continue;
        const int first = x;
        while (x + 1 < image.width() && image.pixel(x + 1, y) == common)
            ++x;
        if (x - first >= 20)
            runs.emplace_back(first, x);
    }
    return runs;
}

// The three sections stand at even gaps, and each section's controls (value row and
// fader) stand on its middle, in both languages.
TEST_F(PhaseFixture, SectionsAtEvenGapsWithTheirControlsOnTheirMiddles)
{
    for (int cn : { 0, 1 }) {
        outtest::UiState language(1, cn);
        CPhaseSettingDlg d;
        d.SetChannel(0, &out);
        d.InitOnce();
        const QImage ground
            = res::skinPixmap(cn != 0 ? CPhaseSettingDlg::kBackgroundCn : CPhaseSettingDlg::kBackgroundEn).toImage();
        ASSERT_EQ(ground.size(), d.size());
        const auto insides = runsOfCommonest(ground, ground.height() / 2);
        ASSERT_EQ(insides.size(), 3u);
        EXPECT_EQ(insides[1].first - insides[0].second, insides[2].first - insides[1].second) << "cn " << cn;
        const std::array<std::array<QWidget*, 2>, 3> columns { { { &d.PolarityButton(), &d.PolarityPicture() },
            { &d.PhaseField(), &d.PhaseFader() }, { &d.FreqField(), &d.FreqFader() } } };
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Twice the middles, to stay in whole pixels.
            const int sectionMiddle = insides[i].first + insides[i].second + 1;
            for (QWidget* w : columns[i])
                EXPECT_NEAR(2 * w->x() + w->width(), sectionMiddle, 2)
                    << "section " << i << " " << w->metaObject()->className() << " cn " << cn;
        }
    }
}

// No field is picked, lit up or has its text selected when the dialog opens, at every
// run, until the user clicks one (a click selects the field's text to be typed over).
TEST_F(PhaseFixture, OpensWithNoFieldPickedUntilAClick)
{
    open(20, 20);
    // Neither a field nor its fader (which lights the field up) holds the focus.
    const auto nothingPicked = [this](const char* when) {
        EXPECT_TRUE(dlg.focusWidget() == nullptr || dlg.focusWidget() == &dlg)
            << dlg.focusWidget()->metaObject()->className() << " has the focus, " << when;
        for (CNumEdit* f : { &dlg.FreqField(), &dlg.PhaseField() }) {
            EXPECT_FALSE(f->hasSelectedText()) << f->text().toStdString() << " " << when;
            EXPECT_FALSE(f->IsHighlighted()) << f->text().toStdString() << " " << when;
        }
    };
    dlg.show();
    dlg.activateWindow();
    // The window's activation is what hands the focus to a control.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &dlg; }));
    nothingPicked("first run");
    CNumEdit& f = dlg.FreqField();
    QTest::mouseClick(&f, Qt::LeftButton, Qt::NoModifier, f.rect().center());
    ASSERT_TRUE(f.hasFocus());
    ASSERT_TRUE(f.hasSelectedText());
    dlg.hide();
    dlg.show();
    QApplication::processEvents();
    nothingPicked("next run");
    dlg.hide();
}

} // namespace
