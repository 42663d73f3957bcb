// The transfer window: what it disables and gives back, its texts by mode and
// language, its timer (blink, end, factory-reset count, the guard against a
// transfer that never ends) and its ending; the factory-reset warning.

#include "RecordingPresetOps.h"
#include "app/CDisplayDlg.h"
#include "app/CINIT.h"
#include "app/CProgramDlg.h"
#include "controls/CFontStatic.h"
#include "controls/CGradientProgressCtrl.h"
#include "model/Globals.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A shown view with the transfer window as its child. The unique_ptr owns the window too, so a
// test in which the window is deleted by other means must release() it first.
struct DisplayDlgFixture : ::testing::Test {
    std::unique_ptr<QWidget> view = std::make_unique<QWidget>();
    std::unique_ptr<CDisplayDlg> dlg;

    void SetUp() override
    {
        // The program's state is global and outlives a test, so each one starts from English, no
        // transfer and no open dialogs.
        g_chineseUi = 0;
        g_transferActive = 0;
        g_programDlg = nullptr;
        g_advSettingsDlg = nullptr;
        view->resize(400, 300);
        view->show();
        dlg = std::make_unique<CDisplayDlg>(view.get());
        dlg->HideTransferProgress();
    }
    void TearDown() override
    {
        // The window goes while its parent still exists, so the view does not delete it a second
        // time.
        dlg.reset();
        g_transferActive = 0;
        g_programDlg = nullptr;
        g_advSettingsDlg = nullptr;
    }
    // Runs the event loop until the window hid, at most `ms`; returns the time taken.
    qint64 waitHidden(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (dlg->isVisible() && t.elapsed() < ms)
            QTest::qWait(10);
        // A result of `ms` or more means that the time ran out first, so callers compare it with a
        // smaller number.
        return t.elapsed();
    }
};

} // namespace

TEST_F(DisplayDlgFixture, TransferDisablesTheViewBlinksAndHidesOnTheTickAfterTheEnd)
{
    EXPECT_FALSE(dlg->isVisible());
    g_transferActive = 1;
    dlg->ShowTransferProgress(0);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(dlg->isEnabled()); // the window itself stays usable
    EXPECT_EQ(dlg->Label()->GetWindowText(), QStringLiteral("Data transmission"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Data transmission"));
    EXPECT_TRUE(dlg->IsTimerRunning());
    EXPECT_TRUE(dlg->IsBlinkOn());

    // Ticks are called by hand and no events are processed in between, so the real timer cannot
    // add one and the blink state is exact.
    dlg->OnTimer(CDisplayDlg::kTimerId);
    EXPECT_FALSE(dlg->IsBlinkOn());
    EXPECT_EQ(dlg->Label()->TextColour(), QColor(255, 0, 0));
    dlg->OnTimer(CDisplayDlg::kTimerId);
    EXPECT_EQ(dlg->Label()->TextColour(), QColor(0, 0, 128));
    EXPECT_TRUE(dlg->isVisible());

    // The real timer: still showing while the transfer runs, gone soon after it ends.
    QTest::qWait(450);
    EXPECT_TRUE(dlg->isVisible());
    // Clearing the flag hides nothing by itself; the next tick notices it, so the window needs a
    // running event loop to go.
    g_transferActive = 0;
    EXPECT_LT(waitHidden(2000), 1000);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->Label()->GetWindowText(), QStringLiteral("End of data transmission"));
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(dlg->IsTimerRunning());
}

TEST_F(DisplayDlgFixture, InFrontDisablesTheDialogInFrontAndGivesItBack)
{
    QWidget programDlg;
    QWidget advanced;
    // `preset` and `adv` become the two global dialog pointers, `reset` selects the factory-reset
    // mode, and `disabled` is the dialog expected to be disabled, or null for none.
    struct Case {
        bool reset;
        void* preset;
        void* adv;
        QWidget* disabled;
    };
    const Case cases[] = {
        { false, &programDlg, &advanced, &programDlg }, { true, &programDlg, &advanced, &advanced },
        { false, nullptr, &advanced, nullptr }, // no dialog: nothing is disabled
    };
    for (const Case& c : cases) {
        // The void pointer was made from a QWidget pointer, so the cast back to that type is
        // valid.
        g_programDlg = static_cast<QWidget*>(c.preset);
        g_advSettingsDlg = c.adv;
        if (c.reset)
            dlg->SetFactoryResetMode(0);
        dlg->ShowTransferProgress(1);
        // In front mode leaves the view alone; only the dialog chosen by the mode is disabled. In
        // the last case the advanced dialog is open but the mode is ordinary, so it stays enabled.
        EXPECT_TRUE(view->isEnabled());
        EXPECT_EQ(programDlg.isEnabled(), c.disabled != &programDlg);
        EXPECT_EQ(advanced.isEnabled(), c.disabled != &advanced);
        EXPECT_EQ(dlg->GetInFront(), 1);
        // Hiding must also drop the front and reset modes, otherwise the next case would start
        // with those of this one.
        dlg->HideTransferProgress();
        EXPECT_TRUE(programDlg.isEnabled());
        EXPECT_TRUE(advanced.isEnabled());
        EXPECT_EQ(dlg->GetInFront(), 0);
        EXPECT_FALSE(dlg->IsFactoryResetMode());
    }
}

TEST_F(DisplayDlgFixture, FactoryResetRunsItsBarAndHidesThirteenTicksAfterTheEnd)
{
    g_chineseUi = 1;
    // The mode is set before the window is shown, since the texts and the bar depend on it.
    dlg->SetFactoryResetMode(5);
    EXPECT_EQ(dlg->Progress()->GetUpper(), 110);
    EXPECT_EQ(dlg->Progress()->GetPos(), 0);
    g_transferActive = 1;
    dlg->ShowTransferProgress(0);
    EXPECT_EQ(dlg->Label()->GetWindowText(), QStringLiteral("正在恢复出厂设置"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("高级"));
    for (int i = 0; i < 150; ++i)
        dlg->OnTimer(CDisplayDlg::kTimerId);
    // However long the transfer runs, the bar waits at 108 of 110; the rest is kept for the real
    // end.
    EXPECT_EQ(dlg->Progress()->GetPos(), 108);
    g_transferActive = 0;
    int ticks = 0;
    // The limit of 50 stops the loop if the window never hides. The tick that hides it is counted
    // among the 13.
    while (dlg->isVisible() && ticks < 50) {
        dlg->OnTimer(CDisplayDlg::kTimerId);
        ++ticks;
    }
    EXPECT_EQ(ticks, 13);
    EXPECT_EQ(dlg->Progress()->GetPos(), 110);
    EXPECT_EQ(dlg->Label()->GetWindowText(), QStringLiteral("恢复出厂设置成功"));
    EXPECT_TRUE(view->isEnabled());

    // The next transfer is an ordinary one again.
    g_transferActive = 1;
    // SetFactoryResetMode() is not called again, so the ordinary texts show that the end of the
    // reset cleared the mode.
    dlg->ShowTransferProgress(0);
    EXPECT_EQ(dlg->Label()->GetWindowText(), QStringLiteral("数据正在传输中"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("数据传输"));
    g_chineseUi = 0;
}

TEST_F(DisplayDlgFixture, HideWhenHiddenIsHarmlessAndTheUserCannotCloseIt)
{
    // Hiding twice with no transfer shown must not upset the view's enabled state.
    dlg->HideTransferProgress();
    dlg->HideTransferProgress();
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(dlg->isVisible());

    g_transferActive = 1;
    dlg->ShowTransferProgress(0);
    QCloseEvent close;
    // Neither a close event nor the keys that usually dismiss a dialog may end the wait: the view
    // would be usable in the middle of a transfer. Only the program's own call below hides the
    // window.
    QCoreApplication::sendEvent(dlg.get(), &close);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(view->isEnabled());
    dlg->HideTransferProgress();
    EXPECT_TRUE(view->isEnabled());
}

TEST_F(DisplayDlgFixture, ATransferThatNeverEndsGivesTheViewBackAfterTheGuard)
{
    dlg->SetTransferGuardMs(600);
    g_transferActive = 1;
    dlg->ShowTransferProgress(0);
    // The flag stays at 1 throughout, so only the guard can hide the window. Hardly any real time
    // passes between these calls, so the guard has to count ticks: two stay below 600 ms and the
    // third reaches it.
    for (int i = 0; i < 2; ++i)
        dlg->OnTimer(CDisplayDlg::kTimerId);
    EXPECT_TRUE(dlg->isVisible());
    dlg->OnTimer(CDisplayDlg::kTimerId);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(view->isEnabled());
    // A new transfer starts its own guard.
    dlg->ShowTransferProgress(0);
    // Had the old count been carried on, this first tick would already be past the guard.
    dlg->OnTimer(CDisplayDlg::kTimerId);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(DisplayDlgFixture, CloseDropsTheProgramsReferencesAndGivesTheViewBack)
{
    // Close() leads to the window's deletion, so the unique_ptr must give it up or it would be
    // deleted twice.
    CDisplayDlg* raw = dlg.release();
    QPointer<CDisplayDlg> alive(raw);
    g_transferDlg = raw;
    g_transferProgress = raw->Progress();
    g_transferActive = 1;
    raw->ShowTransferProgress(0);
    raw->Close();
    EXPECT_EQ(g_transferDlg, nullptr);
    EXPECT_EQ(g_transferProgress, nullptr);
    EXPECT_TRUE(view->isEnabled());
    // The object still exists here because its deletion is only queued. A late show must not
    // disable the view, as nothing would enable it again.
    raw->ShowTransferProgress(0); // a late call does nothing
    EXPECT_TRUE(view->isEnabled());
    // No event loop runs in the test, so the queued deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(DisplayDlgFixture, TheWindowGoesWithTheView)
{
    // Here the view, as the parent, deletes the window. The global pointer must be cleared on this
    // path too, where Close() is never called.
    QPointer<CDisplayDlg> alive(dlg.release());
    g_transferDlg = alive.data();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(g_transferDlg, nullptr);
}

TEST(FactoryReset, WarningTextsAndTheCommandThatFollows)
{
    RecordingPresetOps ops;
    RecordingBoxes boxes;
    g_chineseUi = 0;
    CINIT warning;
    warning.OnInitDialog();
    EXPECT_EQ(warning.windowTitle(), QStringLiteral("Restore factory settings"));
    EXPECT_EQ(warning.Title()->text(), QStringLiteral("Warning! "));
    EXPECT_EQ(warning.Text()->text(), QStringLiteral("   This operation will restore factory Settings"));
    EXPECT_EQ(warning.CancelButton()->text(), QStringLiteral("Quit"));
    g_chineseUi = 1;
    // The texts are set on each call from the language of that moment. They stay as set, so the
    // language can go back to English before they are checked.
    warning.OnInitDialog();
    g_chineseUi = 0;
    EXPECT_EQ(warning.Title()->text(), QStringLiteral("警告!"));
    EXPECT_EQ(warning.CancelButton()->text(), QStringLiteral("取消"));

    // Cancel sends no command and shows no box; the single box counted below belongs to the
    // unconnected OK.
    CINIT::FactoryResetAnswered(plat::IDCANCEL, ops);
    EXPECT_TRUE(ops.calls.empty());
    ops.connected = false;
    CINIT::FactoryResetAnswered(plat::IDOK, ops);
    EXPECT_TRUE(ops.calls.empty());
    // An ASSERT, because the next lines read the first entry.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("No connection can be opened"));
    EXPECT_EQ(boxes.calls[0].code, 2000);
    ops.connected = true;
    CINIT::FactoryResetAnswered(plat::IDOK, ops);
    // The whole list is compared, so the connected OK must send exactly one command and the two
    // answers before it none.
    EXPECT_EQ(ops.calls, std::vector<std::string> { "system 96 0" });
}
