/*
 * Exercises the dialog that edits two bytes of g_systemData: index 3 is the threshold and index 5
 * the attenuation, each behind a field and a spin. A test changes a control, sends the matching
 * WM_COMMAND, then looks at the byte, the partner control and the mark left behind. The threshold
 * reports its mark through the host, while the attenuation sets g_masterDirty itself. InitOnce
 * loads the bytes, so they must be set before it runs.
 */
#include "pages/input/CInputNoise.h"

#include "InDialogTestSupport.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InputNoiseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCn = g_chineseUi;
        g_chineseUi = 0;
        g_systemData[3] = CInputNoise::kThresholdDefault;
        g_systemData[5] = 0;
        g_masterDirty = 0;
        plat::setNoticeSink([this](const plat::NoticeRequest& r) { notices.push_back(r.text); });
        dlg.SetOwnerView(&host);
        dlg.InitOnce();
    }
    void TearDown() override
    {
        // The sink captures the fixture, so it is taken out before the fixture goes away.
        plat::setNoticeSink({});
        g_chineseUi = savedCn;
        g_masterDirty = 0;
    }
    void command(int id) { dlg.send(plat::WM_COMMAND, ctl::makeWParam(id, 0), 0); }
    void typeInto(CNumEdit& f, const char* text)
    {
        f.setText(QString::fromUtf8(text));
        // Text set from code does not count as an edit, so the flag is raised by hand, as typing
        // would do.
        f.SetModified(1);
    }

    int savedCn = 0;
    RecordingHost host;
    std::vector<std::string> notices;
    // Comes after host so that it is destroyed first, while the view it was given still exists.
    CInputNoise dlg;
};

TEST_F(InputNoiseTest, ShowsStoredBytesInTheirUnits)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Input noise threshold set"));
    EXPECT_EQ(dlg.ThresholdField().text(), QStringLiteral("-65dBu"));
    EXPECT_EQ(dlg.AttenField().text(), QStringLiteral("100%"));
    struct Case {
        int raw;
        const char* text;
    };
    // The shown dBu is the raw byte minus 120: 0 gives -120 and 80 gives -40. Raw 20 would be -100
    // but reads OFF.
    for (const Case c : { Case { 20, "OFF" }, Case { 0, "-120dBu" }, Case { 80, "-40dBu" } }) {
        dlg.ThresholdField().SetValue(c.raw);
        EXPECT_EQ(dlg.ThresholdField().text().toStdString(), c.text) << c.raw;
    }
    // The percentage runs against the byte: the shown value is 100 minus raw.
    dlg.AttenField().SetValue(100);
    EXPECT_EQ(dlg.AttenField().text(), QStringLiteral("0%"));
}

TEST_F(InputNoiseTest, ChineseCaptionAndOffText)
{
    g_chineseUi = 1;
    CInputNoise cn;
    g_systemData[3] = 20;
    cn.InitOnce();
    EXPECT_EQ(cn.windowTitle(), QString::fromUtf8("噪声门限设置"));
    EXPECT_EQ(cn.ThresholdField().text(), QString::fromUtf8("关闭"));
}

TEST_F(InputNoiseTest, ThresholdCommitStoresByteAndAsksViewToMark)
{
    // Typed text commits through the field, a step through the spin.
    typeInto(dlg.ThresholdField(), "-70dBu");
    // -70 plus 120 is stored as 50, and the spin is brought along to the same position.
    command(CInputNoise::kIdThresholdField);
    EXPECT_EQ(g_systemData[3], 50);
    EXPECT_EQ(dlg.ThresholdSpin().StoredPos(), 50);
    ASSERT_EQ(host.masterMarks, std::vector<int>({ 1 }));

    dlg.ThresholdSpin().SetPos(51);
    command(CInputNoise::kIdThresholdSpin);
    EXPECT_EQ(g_systemData[3], 51);
    EXPECT_EQ(dlg.ThresholdField().text(), QStringLiteral("-69dBu"));
    EXPECT_EQ(host.masterMarks.size(), 2u);
    // The threshold goes through the view, which marks only while connected.
    EXPECT_EQ(g_masterDirty.load(), 0);
    EXPECT_EQ(g_systemData[5], 0);
}

// A commit that finds the value already stored leaves both the host and g_masterDirty alone, so
// merely passing through a control does not mark anything.
TEST_F(InputNoiseTest, UnchangedValueMarksNothing)
{
    command(CInputNoise::kIdThresholdField);
    command(CInputNoise::kIdThresholdSpin);
    command(CInputNoise::kIdAttenField);
    command(CInputNoise::kIdAttenSpin);
    EXPECT_TRUE(host.masterMarks.empty());
    EXPECT_EQ(g_masterDirty.load(), 0);
}

TEST_F(InputNoiseTest, AttenuationCommitStoresByteAndMarksDirectly)
{
    typeInto(dlg.AttenField(), "75%");
    // The spin's command commits typed text as well, not just steps: 75% becomes 100 - 75 = 25.
    command(CInputNoise::kIdAttenSpin);
    EXPECT_EQ(g_systemData[5], 25);
    EXPECT_EQ(dlg.AttenSpin().StoredPos(), 25);
    EXPECT_EQ(g_masterDirty.load(), 1);
    EXPECT_TRUE(host.masterMarks.empty());
    EXPECT_EQ(g_systemData[3], CInputNoise::kThresholdDefault);
}

TEST_F(InputNoiseTest, TypedTextIsClampedToTheBytesRange)
{
    struct Case {
        const char* text;
        int threshold;
    };
    // -200 would be raw -80 and stops at 0; -10 would be 110 and stops at 80. OFF and -100 both
    // end at raw 20, and the unit may be left out.
    for (const Case c : { Case { "-200dBu", 0 }, Case { "-10", 80 }, Case { "OFF", 20 }, Case { "-100", 20 } }) {
        typeInto(dlg.ThresholdField(), c.text);
        command(CInputNoise::kIdThresholdField);
        EXPECT_EQ(g_systemData[3], c.threshold) << c.text;
    }
    typeInto(dlg.AttenField(), "150");
    command(CInputNoise::kIdAttenSpin);
    EXPECT_EQ(g_systemData[5], 0 + 0); // 100 % is raw 0, stored already: clamped, unchanged
    typeInto(dlg.AttenField(), "-5");
    command(CInputNoise::kIdAttenSpin);
    EXPECT_EQ(g_systemData[5], 100);
    EXPECT_TRUE(notices.empty());
}

TEST_F(InputNoiseTest, StoredByteOutOfRangeIsReportedAndClamped)
{
    g_systemData[3] = 200;
    g_systemData[5] = 180;
    // A fresh dialog is needed because the fixture's own one has already loaded its bytes.
    CInputNoise bad;
    bad.InitOnce();
    EXPECT_EQ(bad.ThresholdSpin().StoredPos(), CInputNoise::kThresholdMax);
    EXPECT_EQ(bad.AttenSpin().StoredPos(), CInputNoise::kAttenMax);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), "Set Pos Error!");
    // Nothing was written back by merely opening the dialog.
    EXPECT_EQ(g_systemData[3], 200);
}

TEST_F(InputNoiseTest, EnterCommitsAndKeepsTheDialogOpen)
{
    dlg.show();
    // Qt grants focus only inside an active window, so the dialog is shown, activated and its
    // events are run before the key is sent.
    dlg.activateWindow();
    QApplication::processEvents();
    dlg.ThresholdField().setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dlg.ThresholdField().hasFocus());
    typeInto(dlg.ThresholdField(), "-60");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg.ThresholdField(), &enter);
    // The focus left the field, which committed; the dialog did not close.
    QApplication::processEvents();
    EXPECT_EQ(g_systemData[3], 60);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    dlg.hide();
}

TEST_F(InputNoiseTest, RendersBothLanguages)
{
    EXPECT_TRUE(renderTo(dlg, QStringLiteral("input-noise-en.png")));
    g_chineseUi = 1;
    CInputNoise cn;
    cn.InitOnce();
    EXPECT_TRUE(renderTo(cn, QStringLiteral("input-noise-cn.png")));
}

} // namespace

namespace {

TEST_F(InputNoiseTest, ClickOnEitherFieldGivesItTheFocus)
{
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    // The threshold field comes twice so that focus is also seen to travel back from the other
    // field.
    for (CNumEdit* f : { &dlg.ThresholdField(), &dlg.AttenField(), &dlg.ThresholdField() }) {
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, f->rect().center());
        QApplication::processEvents();
        EXPECT_TRUE(f->hasFocus()) << ctl::controlId(f);
        // The whole text is selected on a click, so the next typing replaces it.
        EXPECT_EQ(f->selectedText(), f->text()) << ctl::controlId(f);
    }
    dlg.hide();
}

} // namespace

namespace {

// Every value of both fields, in both languages: the text fits the field whole and,
// typed back, gives the value it shows (OFF stands for raw 20 itself).
TEST_F(InputNoiseTest, EveryValueShowsWholeAndReadsBack)
{
    struct Field {
        // Pointer to the accessor, so one loop serves both fields of whichever dialog instance is
        // being tested.
        CNumEdit& (CInputNoise::*field)();
        int min, max;
    };
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        CInputNoise d;
        d.InitOnce();
        for (const Field f :
            { Field { &CInputNoise::ThresholdField, 0, 80 }, Field { &CInputNoise::AttenField, 0, 100 } }) {
            CNumEdit& e = (d.*f.field)();
            const int room = e.width() - 4;
            for (int raw = f.min; raw <= f.max; ++raw) {
                e.SetValue(raw);
                const QString shown = e.text();
                EXPECT_LE(QFontMetrics(e.font()).horizontalAdvance(shown), room) << shown.toStdString();
                // For raw 30 the field shows -90dBu, and reading that text must give 30 again; the
                // modified flag makes it count as typed.
                e.setText(shown);
                e.SetModified(1);
                EXPECT_EQ(e.GetValue(), raw) << shown.toStdString() << " cn " << cn;
            }
        }
        d.ThresholdField().SetValue(0);
        EXPECT_EQ(d.ThresholdField().text(), QStringLiteral("-120dBu"));
        // The caption has the room of a close button only.
        EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    }
}

} // namespace
