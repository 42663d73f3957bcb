// The main view's own controls in the running program: the mixer-page toggle, the
// source lists against the fake amplifier with the volume guard, keys on the form,
// and dragging the frameless window.

#include "tests/app/ProgramRig.h"

#include "app/CMainFrame.h"
#include "app/KWM471App.h"
#include "controls/CBitButton.h"
#include "controls/CComBoxBtn.h"
#include "controls/ControlMessages.h"
#include "link/DeviceFrame.h"
#include "linkwin/CLockDataDlg.h"
#include "model/Globals.h"
#include "model/SpeakerRules.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/COutputDlg.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;
using apptest::RigOptions;

// The last system item 2 the device was sent (its first byte is the source), -1 if none.
int lastSourceSent(ProgramRig& rig)
{
    int source = -1;
    for (const auto& r : rig.device.requests())
        if (r.header.command == dsplink::frame::kCommandWrite && r.header.blockType == dsplink::frame::kBlockSystem
            && r.header.channel == 2 && !r.payload.empty())
            source = r.payload[0];
    return source;
}

TEST(ProgramPanelsTest, TheMixerButtonSwapsTheOutputPageForTheMixerPage)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(30ms);
    CBitButton* mixer = rig.view().Button(CKWM471View::kIdMixerButton);
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(rig.view().OutputPage()->isVisible());
    EXPECT_FALSE(rig.view().MixerPage()->isVisible());
    QTest::mouseClick(mixer, Qt::LeftButton);
    rig.run(20ms);
    EXPECT_EQ(mixer->GetCheck(), 1);
    EXPECT_TRUE(rig.view().MixerPage()->isVisible());
    EXPECT_FALSE(rig.view().OutputPage()->isVisible());
    rig.screenshot(QStringLiteral("main-window-mixer-en"));
    QTest::mouseClick(mixer, Qt::LeftButton);
    rig.run(20ms);
    EXPECT_EQ(mixer->GetCheck(), 0);
    EXPECT_TRUE(rig.view().OutputPage()->isVisible());
    rig.stop();
}

// The hidden mixer page is made after the window's first paint; what happened before it
// was made (here a switch to Chinese) shows on it as it would have on one made at start.
TEST(ProgramPanelsTest, TheMixerPageMadeAfterTheFirstPaintTakesTheLanguageOfTheView)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    const bool madeAtStart = rig.view().findChild<CMixInPutCom*>() != nullptr;
    rig.view().ToggleLanguage(1);
    ASSERT_NE(g_chineseUi, 0);
    EXPECT_EQ(rig.view().findChild<CMixInPutCom*>() != nullptr, madeAtStart) << "a language switch makes no page";
    ASSERT_TRUE(rig.runUntil([&] { return rig.view().findChild<CMixInPutCom*>() != nullptr; }, 2000ms))
        << "the page is made once the window has painted, without anything asking for it";
    CMixInPutCom* page = rig.view().MixerPage();
    EXPECT_EQ(rig.view().findChild<CMixInPutCom*>(), page);
    EXPECT_FALSE(page->isVisible());
    for (int column : { 0, 11 })
        for (int row : { 1, 16 }) {
            EXPECT_EQ(page->Column(column).Field(row).toolTip(), page->Column(column).Tooltip(row));
            EXPECT_EQ(page->Column(column).Field(row).toolTip(), QString::fromUtf8(row == 1 ? "高电平1" : "蓝牙右"));
        }
    rig.view().ToggleLanguage(1);
    ASSERT_EQ(g_chineseUi, 0);
    EXPECT_EQ(page->Column(0).Field(1).toolTip(), QStringLiteral("Hi.Level1"));
    rig.stop();
}

// The lamp of a lamp toggle: the middle of its left end, where the picture puts it.
QColor lampColour(QWidget* button)
{
    const QImage shot = button->grab().toImage();
    return shot.pixelColor(3 + std::max(4, shot.height() / 3) / 2, shot.height() / 2);
}

bool lampLit(QWidget* button)
{
    const QColor c = lampColour(button);
    return c.blue() > 150 && c.blue() > c.red() + 60;
}

// The mixer toggle shows its lamp lit while the mixer page is up, in both languages
// and across a switch of language; the left/right link toggle's checked picture too.
TEST(ProgramPanelsTest, TheToggleLampsShowTheirStateInBothLanguages)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(30ms);
    CBitButton* mixer = rig.view().Button(CKWM471View::kIdMixerButton);
    CBitButton* link = rig.view().Button(CKWM471View::kIdLinkLRButton);
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(lampLit(mixer));
    EXPECT_FALSE(lampLit(link));
    QTest::mouseClick(mixer, Qt::LeftButton);
    rig.run(20ms);
    // The pointer left the button: the checked picture, not the hover one.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(mixer, &leave);
    ASSERT_EQ(mixer->GetCheck(), 1);
    EXPECT_TRUE(lampLit(mixer)) << lampColour(mixer).name().toStdString();
    for (int round = 0; round < 2; ++round) {
        rig.view().ToggleLanguage(1);
        rig.run(20ms);
        EXPECT_EQ(mixer->GetCheck(), 1) << "after switch " << round;
        EXPECT_TRUE(rig.view().MixerPage()->isVisible()) << "after switch " << round;
        EXPECT_TRUE(lampLit(mixer)) << "after switch " << round << " " << lampColour(mixer).name().toStdString();
        if (round == 0)
            rig.screenshot(QStringLiteral("main-window-mixer-cn"));
    }
    link->SetCheck(1);
    EXPECT_TRUE(lampLit(link));
    rig.view().ToggleLanguage(1);
    rig.run(20ms);
    EXPECT_TRUE(lampLit(link));
    // The traffic monitor, made in English, follows the switches too.
    ASSERT_EQ(g_chineseUi, 1);
    auto* monitor = qobject_cast<CLockDataDlg*>(static_cast<QWidget*>(g_commLogDlg));
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->ClearButton()->text(), QString::fromUtf8("清除"));
    link->SetCheck(0);
    rig.stop();
}

TEST(ProgramPanelsTest, SourceListsSendTheirCodesAndTheGuardHoldsOffTheDevicesStatus)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    // The device reports source 1 (Hi.Level) all the time.
    rig.device.setStatus(std::vector<std::uint8_t>(35, 0));
    {
        std::vector<std::uint8_t> status(35, 0);
        status[0] = 1;
        status[1] = 255;
        status[8] = 30;
        rig.device.setStatus(status);
    }
    ASSERT_TRUE(rig.runUntil([&] { return g_pcSourceSet[0] == 1; }, 5s));
    // "Player" (position 4) is picked in the input-source list: code 5 goes out and
    // the status replies that still say 1 do not put the old source back at once.
    rig.device.clearRecords();
    rig.view().send(ctl::WM_USER_ITEM_PICKED, CKWM471View::kIdInputSourceList, 4);
    EXPECT_EQ(g_pcSourceSet[0], 5);
    EXPECT_TRUE(rig.view().VolumeGuardOn());
    ASSERT_TRUE(rig.runUntil([&] { return lastSourceSent(rig) == 5; }, 5s));
    rig.run(200ms);
    EXPECT_EQ(g_pcSourceSet[0], 5);
    EXPECT_EQ(rig.view().InputSourceList()->GetCurSel(), 4);
    // Once the guard has run out the device's own source is shown again.
    EXPECT_TRUE(rig.runUntil([&] { return g_pcSourceSet[0] == 1; }, 5s));
    // "OFF" in the type list stores 255 and sends system item 2.
    g_pcSourceSet[1] = 0;
    rig.device.clearRecords();
    rig.view().send(ctl::WM_USER_ITEM_PICKED, CKWM471View::kSourceTypeNotifyId, 5);
    EXPECT_EQ(g_pcSourceSet[1], 255);
    EXPECT_TRUE(rig.runUntil([&] { return lastSourceSent(rig) >= 0; }, 5s));
    rig.stop();
}

TEST(ProgramPanelsTest, EnterAndEscOnlyMoveTheFocusAndTabGoesToTheFirstBandField)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(30ms);
    rig.app.MainFrame()->activateWindow();
    COutRoute_Dlg* strip = rig.view().Strip(0);
    ASSERT_NE(strip, nullptr);
    QWidget* field = &strip->LevelField();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(rig.app.MainFrame()->isVisible());
    EXPECT_FALSE(field->hasFocus());
    QTest::keyClick(&rig.view(), Qt::Key_Tab);
    rig.run(20ms);
    // The first band field of the page's mode: frequency, or gain in graphic mode.
    QWidget* freq = &rig.view().OutputPage()->BandFreqEdit(0);
    QWidget* gain = &rig.view().OutputPage()->BandGainEdit(0);
    EXPECT_TRUE(freq->hasFocus() || gain->hasFocus());
    // Tab in a band field moves on to the next band field (the page's own order).
    QWidget* first = freq->hasFocus() ? freq : gain;
    QTest::keyClick(first, Qt::Key_Tab);
    rig.run(20ms);
    EXPECT_FALSE(first->hasFocus());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->parentWidget(), rig.view().OutputPage());
    rig.stop();
}

TEST(ProgramPanelsTest, DraggingTheBackgroundMovesTheWindow)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(30ms);
    CMainFrame* frame = rig.app.MainFrame();
    const QPoint before = frame->pos();
    const QPoint grab(640, 8); // title area, between the controls
    QTest::mousePress(&rig.view(), Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(&rig.view(), grab + QPoint(40, 25));
    QTest::mouseRelease(&rig.view(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(40, 25));
    rig.run(20ms);
    EXPECT_EQ(frame->pos(), before + QPoint(40, 25));
    EXPECT_EQ(frame->size(), QSize(1282, 732));
    rig.stop();
}

} // namespace

namespace {

// The shared speaker-position menu starts in the program's language and follows every
// switch: 25 positions, commands 4100 + type.
TEST(ProgramPanelsTest, TheSharedSpeakerMenuSpeaksTheCurrentLanguage)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(30ms);
    auto texts = [] {
        std::vector<std::string> out;
        const auto* menu = static_cast<QMenu*>(g_speakerTypeMenu);
        if (menu == nullptr)
            return out;
        int command = CKWM471App::kSpeakerMenuFirstCommand;
        for (QAction* a : menu->actions()) {
            EXPECT_EQ(a->data().toInt(), command++);
            out.push_back(a->text().toStdString());
        }
        return out;
    };
    auto names = [](const auto& table) { return std::vector<std::string>(table.begin(), table.end()); };
    ASSERT_EQ(g_chineseUi, 0);
    EXPECT_EQ(texts(), names(g_speakerTypeNamesEn));
    rig.view().ToggleLanguage(1);
    EXPECT_EQ(texts(), names(g_speakerTypeNamesCn));
    rig.view().ToggleLanguage(1);
    EXPECT_EQ(texts(), names(g_speakerTypeNamesEn));
    EXPECT_EQ(texts().size(), static_cast<std::size_t>(kSpeakerTypeCount));
    rig.stop();
}

} // namespace
