// The assembled program against the fake amplifier: start-up and shutdown, the
// connection over USB and TCP with the version check and the full read, link loss
// and reconnection, closing while a transfer runs, and the main window driven with
// real input events.

#include "tests/app/ProgramRig.h"

#include "app/CMainFrame.h"
#include "app/CMessageBox.h"
#include "app/KWM471Doc.h"
#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CComBoxBtn.h"
#include "controls/CXPButton.h"
#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/OutputScramble.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ParamImage.h"
#include "model/SpeakerRules.h"
#include "pages/output/COutRoute_Dlg.h"
#include "platform/RecordingTarget.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <span>
#include <thread>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;
using apptest::RigOptions;

std::string storedLanguage()
{
    plat::Settings settings;
    return settings.readString("DspMcu", "Language", std::string());
}

bool outputBlocksEqual(const dsptest::FakeImage& device)
{
    std::lock_guard lock(g_sendLock);
    for (int i = ImageOutputOffset(0); i < kParamImageSize; ++i)
        if (g_deviceImage.data()[i] != device[static_cast<std::size_t>(i)])
            ADD_FAILURE() << "image byte " << i << " (output " << (i - ImageOutputOffset(0)) / kOutputBlockSize
                          << ", byte " << (i - ImageOutputOffset(0)) % kOutputBlockSize
                          << "): " << int(g_deviceImage.data()[i]) << " vs device "
                          << int(device[static_cast<std::size_t>(i)]);
    return std::memcmp(g_deviceImage.data() + ImageOutputOffset(0), device.data() + ImageOutputOffset(0),
               kOutputs * kOutputBlockSize)
        == 0;
}

QString stripCaption(ProgramRig& rig, int i)
{
    return rig.view().Strip(i)->SpeakerButton().text();
}

TEST(ProgramStartTest, LanguageFollowsTheLocaleAtTheFirstStartThenTheStoredChoice)
{
    struct Case {
        int locale;
        const char* stored;
        int chinese;
        const char* language;
    };
    for (const Case& c :
        { Case { 2052, "", 1, "Chinese" }, Case { 1033, "", 0, "English" }, Case { 1028, "", 0, "English" },
            Case { 3076, "", 0, "English" }, Case { 2052, "English", 0, "English" } }) {
        RigOptions o;
        o.usbDevice = false;
        o.localeId = c.locale;
        o.storedLanguage = c.stored;
        ProgramRig rig(o);
        ASSERT_TRUE(rig.start()) << c.locale;
        rig.run(50ms);
        EXPECT_EQ(g_chineseUi.load(), c.chinese) << c.locale << " " << c.stored;
        EXPECT_EQ(storedLanguage(), c.language) << c.locale << " " << c.stored;
        CMainFrame* frame = rig.app.MainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->size(), QSize(1282, 732));
        EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
        // No device: nothing connects, the network watch runs, every page edits the model.
        EXPECT_EQ(rig.view().Connected(), 0);
        EXPECT_TRUE(rig.view().Net().IsWatchEnabled());
        EXPECT_FALSE(rig.view().Link().HasWorker());
        rig.stop();
        EXPECT_EQ(rig.app.MainFrame(), nullptr);
    }
}

TEST(ProgramStartTest, SettingsAreCreatedAndTheProgramEndsCleanly)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(50ms);
    plat::Settings settings;
    EXPECT_TRUE(settings.keyExists("DspMcu"));
    EXPECT_TRUE(settings.keyExists("PC_File"));
    EXPECT_TRUE(settings.keyExists("USB"));
    EXPECT_EQ(rig.view().WorkerStops(), 0);
    const std::string path = rig.settingsFile();
    rig.stop();
    EXPECT_TRUE(std::filesystem::exists(path));
    // Registration switches end the program without a window.
    CKWM471App registration;
    EXPECT_EQ(registration.InitInstance({ "dsp-tuner", "/RegServer" }), CKWM471App::Start::RegistrationDone);
    EXPECT_EQ(registration.MainFrame(), nullptr);
}

// A quit from outside (a logout's SIGTERM) while a box waits for an answer closes the
// box, then the program: the box's own event loop used to keep the program running
// behind its closed main window until someone answered.
TEST(ProgramStartTest, AQuitFromOutsideClosesAnOpenBoxAndThenTheMainWindow)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    CMainFrame* frame = rig.app.MainFrame();
    bool forced = false; // the box had to be taken away: nothing else closed it
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&forced] {
        forced = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->hide();
    });
    guard.start(10s);
    QTimer::singleShot(0, [] { CKWM471App::CloseForQuit(); });
    CKWM471View& view = rig.view();
    CMessageBox box(QStringLiteral("Waiting for an answer"), plat::MB_OK, QStringLiteral("Test"), 0);
    box.DoModal();
    guard.stop();
    EXPECT_FALSE(forced);
    EXPECT_TRUE(rig.runUntil([&] { return !frame->isVisible(); }, 2s));
    EXPECT_EQ(view.WorkerStops(), 1);
    rig.stop();
}

TEST(ProgramStartTest, RegistrationSwitchesMatchTheWholeRestOfTheLine)
{
    struct Case {
        const char* line;
        bool found;
    };
    for (const Case& c : { Case { "-RegServer", true }, Case { "/unregserver", true }, Case { "/REGSERVER", true },
             Case { "-RegServer now", false }, Case { "RegServer", false }, Case { "", false },
             Case { "-x /RegServer", true } })
        EXPECT_EQ(CKWM471App::FindRegistrationSwitch(QString::fromLatin1(c.line)), c.found) << c.line;
}

TEST(ProgramLinkTest, UsbDeviceIsConnectedCheckedAndReadCompletely)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced()) << "never synchronised";
    EXPECT_EQ(g_connectionKind.load(), 1);
    // The model holds what the device holds.
    EXPECT_TRUE(outputBlocksEqual(rig.device.liveImage()));
    EXPECT_EQ(rig.view().Data().GetOutData(2)->GetGain(), 450);
    EXPECT_EQ(rig.view().Data().GetOutData(2)->GetDelay(), 96);
    EXPECT_EQ(rig.view().Strip(2)->LevelSpin().GetPos(), 450);
    EXPECT_EQ(rig.view().Button(CKWM471View::kIdPresetName)->text(), QStringLiteral("Studio"));
    // Reading writes nothing back.
    for (const auto& r : rig.device.requests()) {
        if (r.header.command == dsplink::frame::kCommandWrite)
            ADD_FAILURE() << "write: block " << int(r.header.blockType) << " channel " << int(r.header.channel)
                          << " item " << int(r.header.item);
    }
    rig.screenshot(QStringLiteral("main-window-connected-en"));
    rig.stop();
}

// A locked preset travels with every byte of its output blocks scrambled but the lock
// marker. Read from the device, the names of outputs 2-12 (the last item of their
// blocks) come back as the device holds them, and the password is taken.
TEST(ProgramLinkTest, ALockedDevicePresetKeepsItsOutputNames)
{
    dsptest::FakeImage locked = apptest::recognisableImage();
    std::vector<std::string> names;
    for (int j = 1; j < kOutputs; ++j) {
        names.push_back("Door " + std::to_string(j + 1));
        std::uint8_t* field = locked.data() + ImageOutputOffset(j) + kOutItemName * kParamItemSize;
        std::memset(field, 0, kParamItemSize);
        std::memcpy(field, names.back().data(), names.back().size());
    }
    std::memcpy(locked.data() + kLockRecordOffset + 2, "123456", 6);
    for (int j = 0; j < kOutputs; ++j)
        dsplink::scrambleBytes(std::span<std::uint8_t>(locked.data() + ImageOutputOffset(j), kOutputBlockSize),
            dsplink::kOutputScrambleMask);
    locked[kLockRecordOffset] = 0x21; // the marker travels in clear

    ProgramRig rig;
    rig.device.setLiveImage(locked);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced()) << "never synchronised";
    EXPECT_EQ(g_presetLocked, 1);
    EXPECT_EQ(g_presetPassword, "123456");
    for (int j = 1; j < kOutputs; ++j)
        EXPECT_EQ(rig.view().Data().GetOutData(j)->GetName(), names[static_cast<std::size_t>(j - 1)])
            << "output " << j + 1;
    // The gains and delays came back too (bytes the old unscrambling covered as well).
    EXPECT_EQ(rig.view().Data().GetOutData(2)->GetGain(), 450);
    EXPECT_EQ(rig.view().Data().GetOutData(2)->GetDelay(), 96);
    rig.stop();
}

// Bytes handed to the view for parsing are parsed with g_sendLock free: the parser
// tells its targets after it let go of the lock, and the view must not hold it either.
TEST(ProgramLinkTest, BytesHandedToTheViewAreParsedWithTheLockFree)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(30ms);
    std::atomic<int> lockFree { -1 };
    plat::RecordingTarget probe;
    probe.setHandler([&](const plat::Message& m) -> plat::LParam {
        if (m.msg == dsplink::kMsgVersionReceived) {
            std::thread other([&] {
                const bool got = g_sendLock.try_lock();
                if (got)
                    g_sendLock.unlock();
                lockFree = got ? 1 : 0;
            });
            other.join();
        }
        return 0;
    });
    CKTVCommand& cmd = rig.view().Command();
    cmd.SetOwner(&probe);
    std::unique_ptr<CSendData> request = BuildSystemReadRequest(dsplink::frame::kSysVersion, 0);
    CSendData* raw = request.get();
    cmd.AddCommand(std::move(request));
    std::vector<std::uint8_t> reply;
    {
        std::lock_guard lock(g_sendLock);
        ASSERT_EQ(cmd.GetCurCommand(), raw);
        std::array<std::uint8_t, dsplink::frame::kHidReportBytes> report {};
        while (raw->NextChunk(report)) { }
        const auto f = raw->GetFrame();
        const std::string version = "MQDX-FV1.00";
        reply = dsplink::frame::makeReply(dsplink::frame::kReplyData, f[dsplink::frame::kOffPreset],
            f[dsplink::frame::kOffBlockType], f[dsplink::frame::kOffChannel], f[dsplink::frame::kOffItem],
            std::vector<std::uint8_t>(version.begin(), version.end()));
        std::copy(reply.begin(), reply.end(), g_netReceiveBuffer);
    }
    rig.view().OnMessage(CKWM471View::kMsgBytesReceived, 0, static_cast<plat::LParam>(reply.size()));
    EXPECT_EQ(probe.count(dsplink::kMsgVersionReceived), 1u);
    EXPECT_EQ(lockFree.load(), 1);
    cmd.SetOwner(&rig.view());
    rig.stop();
}

TEST(ProgramLinkTest, VersionDecidesWhetherTheDeviceIsKept)
{
    struct Case {
        const char* version;
        bool kept;
        const char* message; // part of the box's text, or empty for none
    };
    for (const Case& c : { Case { "MQDX-FV1.00", true, "" }, Case { "ABCD-FV1.00", false, "" },
             Case { "MQDX-FV2.00", false, "PWQZ-MV2.01 to PWQZ-MV2.99" },
             Case { "MQDX-FV0.00", false, "MWQZ-MV1.01 to MWQZ-MV1.99" },
             Case { "MQDX-FVX.00", false, "MWQZ-MV1.01 to MWQZ-MV1.99" } }) {
        ProgramRig rig;
        rig.device.setVersion(c.version);
        ASSERT_TRUE(rig.start());
        if (c.kept) {
            EXPECT_TRUE(rig.waitSynced()) << c.version;
        } else {
            EXPECT_TRUE(rig.runUntil([&] { return g_deviceVersion[0] == ' '; }, 5s)) << c.version;
            rig.run(100ms);
            EXPECT_EQ(rig.view().Connected(), 0) << c.version;
            EXPECT_EQ(g_deviceSynced.load(), 0) << c.version;
            EXPECT_EQ(rig.writesReceived(), 0) << c.version;
            for (const auto& r : rig.device.requests())
                if (r.header.command == dsplink::frame::kCommandWrite)
                    ADD_FAILURE() << "write " << int(r.header.blockType) << " " << int(r.header.channel) << " "
                                  << int(r.header.item);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_deviceVersion), 11), std::string(11, ' '));
            if (*c.message != '\0') {
                EXPECT_TRUE(rig.noticed(c.message)) << c.version;
            } else {
                EXPECT_TRUE(rig.notices().empty()) << c.version;
            }
        }
        rig.stop();
    }
}

TEST(ProgramLinkTest, NetworkDeviceConnectsIsLostAndFoundAgain)
{
    RigOptions o;
    o.usbDevice = false;
    o.network = true;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced(15s));
    EXPECT_EQ(g_connectionKind.load(), 2);
    EXPECT_TRUE(outputBlocksEqual(rig.device.liveImage()));
    // The device goes away: the link is reported lost and closed.
    const std::uint16_t port = rig.server.port();
    rig.server.stop();
    rig.probe.reachable = false;
    ASSERT_TRUE(rig.runUntil([&] { return rig.view().Connected() == 0; }, 15s));
    EXPECT_EQ(g_connectionKind.load(), 0);
    EXPECT_FALSE(rig.view().Link().HasWorker());
    // The adapter left the device's network: the watch forgets the device ...
    ASSERT_TRUE(rig.runUntil([&] { return rig.view().Net().IsReachable() == 0; }, 5s));
    // ... and when it comes back on the same address the watch finds it and the view
    // connects and reads it again.
    ASSERT_TRUE(rig.server.start(port));
    rig.probe.reachable = true;
    EXPECT_TRUE(rig.waitSynced(20s));
    rig.stop();
}

TEST(ProgramLinkTest, UsbRemovalAndArrivalDisconnectAndReconnect)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    rig.hid.setPresent(false);
    ASSERT_TRUE(rig.runUntil([&] { return rig.view().Connected() == 0; }, 10s));
    // Unplugged for longer than the arrival watch looks (every 100 ms here).
    rig.run(400ms);
    rig.hid.setPresent(true);
    EXPECT_TRUE(rig.waitSynced(10s));
    rig.stop();
}

TEST(ProgramLinkTest, ClosingDuringATransferStopsTheWorkerOnceAndKeepsWhatWasAcknowledged)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    rig.device.setAnswerDelay(20ms);
    rig.device.clearRecords();
    {
        std::lock_guard lock(g_sendLock);
        rig.view().Data().GetOutData(4)->SetGain(123);
    }
    rig.view().Bulk().SendAllPresets();
    ASSERT_TRUE(rig.runUntil([&] { return rig.writesReceived() >= 5; }, 10s));
    // A transfer window may hold the view disabled: the window is closed by the
    // desktop (its close command), which ends the program.
    CKWM471View& view = rig.view();
    rig.app.MainFrame()->close();
    EXPECT_EQ(view.WorkerStops(), 1);
    EXPECT_FALSE(view.Link().HasWorker());
    // Every block the device acknowledged is the one the program sent.
    const dsptest::FakeImage live = rig.device.liveImage();
    for (const auto& r : rig.device.requests()) {
        if (r.header.command != dsplink::frame::kCommandWrite || r.header.blockType != kBlockTypeOutput
            || r.header.preset != 0 || r.payload.size() != kOutputBlockSize)
            continue;
        EXPECT_EQ(
            std::memcmp(live.data() + ImageOutputOffset(r.header.channel), r.payload.data(), kOutputBlockSize), 0);
    }
    // The in-use mark went with the link.
    plat::Settings settings;
    EXPECT_TRUE(settings.valueNames("USB").empty());
    rig.stop();
    EXPECT_EQ(rig.app.MainFrame(), nullptr);
}

TEST(ProgramUiTest, DraggingOutput3sFaderSendsItsLevelToTheDevice)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    rig.device.clearRecords();
    COutRoute_Dlg* strip = rig.view().Strip(2);
    CBitmapSlider& fader = strip->Fader();
    const QPoint grab = fader.ThumbRect().center();
    QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(&fader, grab - QPoint(0, 20));
    QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, grab - QPoint(0, 20));
    ASSERT_TRUE(rig.runUntil([&] { return rig.writesOf(kBlockTypeOutput, 2, 31) > 0; }, 5s));
    const int gain = rig.view().Data().GetOutData(2)->GetGain();
    EXPECT_GT(gain, 450);
    EXPECT_EQ(strip->LevelSpin().GetPos(), gain);
    // The frame carried the new level: the device now holds it.
    ASSERT_TRUE(rig.runUntil(
        [&] {
            const auto live = rig.device.liveImage();
            const std::uint8_t* basic = live.data() + ImageOutputOffset(2) + 31 * 8;
            return (basic[2] | basic[3] << 8) == gain;
        },
        5s));
    rig.stop();
}

TEST(ProgramUiTest, TheSettingsMenuSwitchesTheLanguageOfTheStrips)
{
    RigOptions o;
    o.usbDevice = false;
    o.localeId = 2052;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(50ms);
    ASSERT_EQ(g_chineseUi.load(), 1);
    const int type = g_outputSpeakerType[0];
    EXPECT_EQ(stripCaption(rig, 0), QString::fromUtf8(g_speakerTypeNamesCn[static_cast<std::size_t>(type)]));
    rig.screenshot(QStringLiteral("main-window-start-cn"));

    CXPButton* settings = rig.view().XPButton(CKWM471View::kIdSettingsMenu);
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);
    QMenu* menu = rig.view().Menus()->SettingsMenu();
    ASSERT_TRUE(rig.runUntil([&] { return menu->isVisible(); }, 2s));
    QAction* language = rig.view().Menus()->Action(729);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text(), QStringLiteral("English"));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(language).center());
    ASSERT_TRUE(rig.runUntil([&] { return g_chineseUi == 0; }, 2s));
    rig.run(20ms);
    EXPECT_EQ(stripCaption(rig, 0), QString::fromUtf8(g_speakerTypeNamesEn[static_cast<std::size_t>(type)]));
    EXPECT_EQ(storedLanguage(), "English");
    EXPECT_EQ(rig.view().Menus()->Action(729)->text(), QStringLiteral("中文"));
    rig.screenshot(QStringLiteral("main-window-start-en"));
    rig.stop();
}

// The screen's work area changing (a desktop panel moved) is the setting change that
// retitles and repaints the main window; any other setting changes nothing.
TEST(ProgramUiTest, AWorkAreaChangeRetitlesAndRepaintsTheMainWindow)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(50ms);
    QWidget* main = rig.app.MainFrame();
    ASSERT_EQ(rig.view().window(), main);
    // Paints of the whole view (the window's region is 2 pixels inside it; the
    // connection label's blinking repaints its own corner only).
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() != QEvent::Paint)
                return false;
            const QSize painted = static_cast<QPaintEvent*>(e)->rect().size();
            const QSize whole = static_cast<QWidget*>(watched)->size();
            if (painted.width() > whole.width() / 2 && painted.height() > whole.height() / 2)
                ++paints;
            return false;
        }
    } counter;
    // The view covers the main window: a repaint of the window is one of the view.
    rig.view().installEventFilter(&counter);
    const QString title = QString::fromUtf8(g_appTitle);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool retitled;
    };
    for (const Case& c : {
             Case { "work area", [&] { rig.view().OnSettingChange(CKWM471View::kSettingWorkArea); }, true },
             Case { "setting 0", [&] { rig.view().OnSettingChange(0); }, true },
             Case { "another setting", [&] { rig.view().OnSettingChange(CKWM471View::kSettingWorkArea + 1); }, false },
             Case { "the screen's available geometry",
                 [] {
                     QScreen* screen = QGuiApplication::primaryScreen();
                     emit screen->availableGeometryChanged(screen->availableGeometry());
                 },
                 true },
         }) {
        main->setWindowTitle(QStringLiteral("x"));
        rig.run(30ms);
        counter.paints = 0;
        c.change();
        if (c.retitled)
            EXPECT_TRUE(rig.runUntil([&] { return counter.paints > 0; }, 2s)) << c.what;
        else
            rig.run(30ms);
        EXPECT_EQ(main->windowTitle(), c.retitled ? title : QStringLiteral("x")) << c.what;
        EXPECT_EQ(counter.paints > 0, c.retitled) << c.what;
    }
    rig.view().removeEventFilter(&counter);
    rig.stop();
}

} // namespace
