// The main frame's commands that replace the main view: work modes 1 and 2 (8000,
// 8001) and the start screen (32774). The old view is deleted an event turn after the
// new one was made; what the new one set up (the shared pointers, the strips' link
// hooks, the link) must outlive it, and nothing may keep pointing at it. The address
// sanitizer build runs these sequences too.

#include "tests/app/ProgramRig.h"
#include "tests/app/WorkModeGuard.h"

#include "app/CCaptionView.h"
#include "app/CChildFrame.h"
#include "app/CDisplayDlg.h"
#include "app/CMainFrame.h"
#include "controls/CxSkinButton.h"
#include "link/ConnectionManager.h"
#include "model/Globals.h"
#include "pages/input/CGainDlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/StripLinkGroups.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <mutex>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;
using apptest::RigOptions;

RigOptions overNetwork()
{
    RigOptions o;
    o.usbDevice = false;
    o.network = true;
    return o;
}

// The frame closed the old child: its deletion is the next event turn's.
void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The view the command made, read completely from the device, and the transfer
// window has given it back.
bool newViewSynced(ProgramRig& rig)
{
    return rig.runUntil(
        [&] {
            if (rig.app.View() == nullptr || rig.view().Connected() == 0 || g_deviceSynced == 0 || g_transferActive != 0
                || rig.view().PresetsLoaded() == 0 || !rig.view().isEnabled())
                return false;
            std::lock_guard lock(g_sendLock);
            return rig.view().Command().GetCommandCount() == 0;
        },
        15s);
}

void shortenWaits(ProgramRig& rig)
{
    rig.view().SetLinkPause([](std::chrono::milliseconds) {});
    rig.view().SetModalRunner([](QDialog&) { return 0; });
}

// What the first showing of the view in front set up, after the view it replaced went.
void expectSharedStateOfTheView(ProgramRig& rig, const char* what)
{
    CKWM471View& view = rig.view();
    EXPECT_EQ(g_mainView, &view) << what;
    EXPECT_EQ(g_transferDlg, view.TransferWindow()) << what;
    ASSERT_NE(view.TransferWindow(), nullptr) << what;
    EXPECT_EQ(g_transferProgress, view.TransferWindow()->Progress()) << what;
    EXPECT_NE(g_commLogDlg, nullptr) << what;
    // The strips' link button reaches the view and its output page.
    const striplink::Hooks& hooks = striplink::hooks();
    EXPECT_TRUE(hooks.copyChannel && hooks.syncLinkedStripGains && hooks.redrawCurves) << what;
    EXPECT_TRUE(hooks.refreshLinkedStrips && hooks.linkMaskOf && hooks.setLinkMask && hooks.runLinkEditor) << what;
    if (hooks.refreshOutputChannel)
        hooks.refreshOutputChannel();
    else
        ADD_FAILURE() << what << ": no hook refreshes the output channel";
    // Right from the last strip's delay field goes on to the master field.
    ASSERT_NE(view.MasterStrip(), nullptr) << what;
    EXPECT_EQ(g_masterVolumeField, &view.MasterStrip()->Field()) << what;
    QWidget& delay = view.Strip(kOutputs - 1)->DelayField();
    rig.app.MainFrame()->activateWindow();
    delay.setFocus(Qt::OtherFocusReason);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&delay, &right);
    rig.run(20ms);
    EXPECT_EQ(QApplication::focusWidget(), &view.MasterStrip()->Field()) << what;
}

TEST(ViewReplacementTest, AWorkModeCommandsNewViewTakesTheLinkUpAndKeepsWhatItSetUp)
{
    apptest::WorkModeGuard guard;
    struct Case {
        const char* what;
        unsigned command;
        bool network;
    };
    for (const Case& c : {
             Case { "work mode 1, usb", CMainFrame::kCmdOpenWorkMode1, false },
             Case { "work mode 2, usb", CMainFrame::kCmdOpenWorkMode2, false },
             Case { "work mode 1, tcp", CMainFrame::kCmdOpenWorkMode1, true },
             Case { "work mode 2, tcp", CMainFrame::kCmdOpenWorkMode2, true },
         }) {
        ProgramRig rig(c.network ? overNetwork() : RigOptions {});
        ASSERT_TRUE(rig.start()) << c.what;
        ASSERT_TRUE(rig.waitSynced(15s)) << c.what;
        QPointer<CKWM471View> before = &rig.view();
        const int kind = g_connectionKind.load();
        rig.device.clearRecords();
        // The command replaces the view; the link it had is taken up by the new one,
        // whose parser tells it the replies.
        ASSERT_TRUE(rig.app.MainFrame()->OnCommand(c.command)) << c.what;
        ASSERT_NE(rig.app.View(), before.data()) << c.what;
        shortenWaits(rig);
        EXPECT_EQ(dsplink::g_linkReconnectPending.load(), 0) << c.what;
        ASSERT_TRUE(newViewSynced(rig)) << c.what << ": connected " << rig.view().Connected() << ", synced "
                                        << g_deviceSynced.load() << ", loads " << rig.view().PresetsLoaded()
                                        << ", requests " << rig.device.requestCount();
        EXPECT_EQ(g_connectionKind.load(), kind) << c.what;
        EXPECT_TRUE(rig.view().IsInitialised()) << c.what;
        deleteClosedWindows();
        ASSERT_TRUE(before.isNull()) << c.what;
        expectSharedStateOfTheView(rig, c.what);
        rig.screenshot(QString::fromUtf8(c.what).replace(QStringLiteral(", "), QStringLiteral("-")).replace(' ', '-'));
        rig.stop();
        EXPECT_EQ(dsplink::g_linkReconnectPending.load(), 0) << c.what;
    }
}

TEST(ViewReplacementTest, TheStartScreenReplacesTheViewAndTheProgramForgetsIt)
{
    apptest::WorkModeGuard guard;
    for (const bool openWorkMode : { false, true }) {
        const char* what = openWorkMode ? "a work mode opened from the start screen" : "the program ends on it";
        ProgramRig rig;
        ASSERT_TRUE(rig.start()) << what;
        ASSERT_TRUE(rig.waitSynced(15s)) << what;
        ASSERT_TRUE(rig.app.MainFrame()->OnCommand(CMainFrame::kCmdShowStartScreen)) << what;
        auto* start = qobject_cast<CCaptionView*>(rig.app.MainFrame()->ActiveChild()->View());
        ASSERT_NE(start, nullptr) << what;
        deleteClosedWindows();
        // The view is gone: the program holds no pointer to it and a reconnect has
        // no view to run on.
        EXPECT_EQ(rig.app.View(), nullptr) << what;
        EXPECT_EQ(g_mainView, nullptr) << what;
        EXPECT_EQ(g_masterVolumeField, nullptr) << what;
        EXPECT_EQ(dsplink::g_linkReconnectPending.load(), 1) << what;
        if (openWorkMode) {
            QTest::mouseClick(start->Mode2Button(), Qt::LeftButton);
            ASSERT_NE(rig.app.View(), nullptr) << what;
            shortenWaits(rig);
            ASSERT_TRUE(newViewSynced(rig)) << what;
            deleteClosedWindows();
            expectSharedStateOfTheView(rig, what);
        }
        // The end saves the settings of the view there is, if any.
        rig.stop();
        EXPECT_EQ(rig.app.MainFrame(), nullptr) << what;
    }
}

} // namespace
