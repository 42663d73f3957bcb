// Every window, page and dialog of the program, in both languages and in the
// states that change their texts: no visible text may be cut by the rectangle it
// is drawn in, no two sibling controls may lie on each other unless the layout
// means it, and a window that lays a skin picture as its ground (one grown past
// its picture for its caption included) is painted by it edge to edge. Each one is also pictured
// (test-output/windows/<window>-<en|cn>.png) for review by eye.
#include "tests/app/LayoutProbe.h"

#include "tests/app/ProgramRig.h"
#include "tests/app/RecordingPresetOps.h"

#include "app/CAboutDlg.h"
#include "app/CAddSet_Dlg.h"
#include "app/CAdd_PW_Dlg.h"
#include "app/CCaptionView.h"
#include "app/CDisplayDlg.h"
#include "app/CEncryption.h"
#include "app/CINIT.h"
#include "app/CMainFrame.h"
#include "app/CMessageBox.h"
#include "app/CProgramDlg.h"
#include "app/CSaveData_Dlg.h"
#include "app/CSaveDlg.h"
#include "app/CSplashWnd.h"
#include "app/CUnEncryption.h"
#include "app/CVersionDlg.h"
#include "app/CWarnDlg.h"
#include "app/KWM471View.h"
#include "app/ViewMenus.h"
#include "controls/CBitButton.h"
#include "controls/CFileDialogST.h"
#include "controls/CGradientProgressCtrl.h"
#include "link/UpgradeMessages.h"
#include "linkwin/CConnectDlg.h"
#include "linkwin/CLockDataDlg.h"
#include "linkwin/CUpgradeDlg.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/input/CAdv_Seting.h"
#include "pages/input/CInPutDlg.h"
#include "pages/input/CJoDeSet_Dlg.h"
#include "pages/input/CLevel_Delay_Dlg.h"
#include "pages/input/InDialogHost.h"
#include "pages/output/CAll_Link_Dlg.h"
#include "pages/output/CCH_Link_Dlg.h"
#include "pages/output/CChangeGroupNum.h"
#include "pages/output/CCurSYSDlg.h"
#include "pages/output/COutputDlg.h"
#include "pages/output/CPhaseSettingDlg.h"
#include "pages/output/CReMap_Dlg.h"
#include "platform/UserNotice.h"
#include "res/SkinFonts.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

using layoutprobe::MeantOverlap;

// Windows whose faults lie in code being mended elsewhere at the moment. The
// check still runs on them and prints what it finds; it does not fail them.
// Empty this list as the mends arrive.
const std::set<std::string> kAwaitingLayoutMend = {};

// Controls that are meant to lie on each other.
const std::vector<MeantOverlap> kMeantOverlaps = {
    // The message box's text spans the box one unit past each side.
    { "QLabel#1001", "CMessageBox" },
    // The file dialog's size grip sits in the corner of its button row.
    { "QDialogButtonBox", "QSizeGrip" },
};

// One face for the whole program: the stand-ins of the templates' faces.
const QStringList kFaces = {
    QString::fromUtf8(res::kSansFace),
    QString::fromUtf8(res::kSerifFace),
    QString::fromUtf8(res::kChineseFace),
};

// Lists whose content is longer than their view by design.
const QStringList kScrollingLists = {
    QStringLiteral("QTreeWidget"), // the parameter list: every item of every channel
    QStringLiteral("QPlainTextEdit"), // the traffic monitor's panes
    QStringLiteral("QTextEdit"),
};

struct NoHost : InDialogHost {
    void MarkMasterDirty(int) override { }
    void MarkSystemDirty(int) override { }
    void SendSystemCommand(int, int) override { }
    void SaveLineSetting() override { }
    bool ConfirmYesNo(const std::string&) override { return false; }
};

// Looks at one open window.
using Inspect = std::function<void(QWidget* window)>;

// What a window needs while it is open. The running program is started the first
// time a window needs it and kept for the rest of the run.
struct Context {
    Context()
        : savedPresets(g_machinePresets)
    {
        for (std::size_t n = 0; n < g_machinePresets.size(); ++n)
            std::snprintf(reinterpret_cast<char*>(g_machinePresets[n].presetName()), 16, "Preset %d", int(n) + 1);
        // The widest name the prompt takes: thirteen wide letters.
        std::snprintf(reinterpret_cast<char*>(g_machinePresets.back().presetName()), 16, "WWWWWWWWWWWWW");
    }

    ~Context() { g_machinePresets = savedPresets; }

    decltype(g_machinePresets) savedPresets;
    CKTV_Data data;
    NoHost host;
    RecordingPresetOps ops;
    QTemporaryDir dir;

    static apptest::ProgramRig& rig()
    {
        if (!s_rig) {
            apptest::RigOptions o;
            o.usbDevice = false;
            s_rig = std::make_unique<apptest::ProgramRig>(o);
            EXPECT_TRUE(s_rig->start());
            s_rig->run(std::chrono::milliseconds(50));
        }
        return *s_rig;
    }
    static void stopRig()
    {
        if (s_rig) {
            s_rig->stop();
            s_rig.reset();
        }
    }
    // The program in the language of the case, as a language switch leaves it.
    static CKWM471View& view(int chinese)
    {
        apptest::ProgramRig& r = rig();
        if (g_chineseUi != chinese) {
            g_chineseUi = chinese;
        }
        r.view().ApplyLanguage();
        r.run(std::chrono::milliseconds(20));
        return r.view();
    }
    static inline std::unique_ptr<apptest::ProgramRig> s_rig;
};

using Opener = std::function<void(Context&, int chinese, const Inspect&)>;

struct WindowCase {
    std::string name;
    Opener open;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

template <class T> void showAndInspect(T& w, const Inspect& inspect)
{
    w.show();
    settle();
    inspect(&w);
    w.hide();
}

// Runs a command of the running program and inspects the dialog it opens.
void inspectModal(CKWM471View& view, const std::function<void()>& command, const Inspect& inspect)
{
    bool seen = false;
    view.SetModalRunner([&](QDialog& d) {
        seen = true;
        showAndInspect(d, inspect);
        return 0;
    });
    command();
    view.SetModalRunner({});
    EXPECT_TRUE(seen) << "the command opened no dialog";
}

// The main window in a state of the running program.
void inspectMain(int chinese, const std::function<void(CKWM471View&)>& state, const Inspect& inspect)
{
    CKWM471View& view = Context::view(chinese);
    apptest::ProgramRig& rig = Context::rig();
    state(view);
    rig.run(std::chrono::milliseconds(30));
    inspect(rig.app.MainFrame());
}

std::vector<WindowCase> windowCases()
{
    std::vector<WindowCase> cases;
    const auto add = [&](std::string name, Opener open) { cases.push_back({ std::move(name), std::move(open) }); };

    // ---- the main window and its pages
    // Page 1 is the output page; pages 0 and 2 show no panel of their own.
    add("main-window-output-page", [](Context&, int cn, const Inspect& in) {
        inspectMain(
            cn, [](CKWM471View& v) { v.OnPageButton(1); }, in);
    });
    add("main-window-page-0-empty", [](Context&, int cn, const Inspect& in) {
        inspectMain(
            cn, [](CKWM471View& v) { v.OnPageButton(0); }, in);
    });
    add("main-window-page-2-empty", [](Context&, int cn, const Inspect& in) {
        inspectMain(
            cn, [](CKWM471View& v) { v.OnPageButton(2); }, in);
    });
    add("main-window-mixer-page", [](Context&, int cn, const Inspect& in) {
        inspectMain(
            cn,
            [](CKWM471View& v) {
                v.OnPageButton(0);
                QTest::mouseClick(v.Button(CKWM471View::kIdMixerButton), Qt::LeftButton);
            },
            in);
        QTest::mouseClick(Context::rig().view().Button(CKWM471View::kIdMixerButton), Qt::LeftButton);
    });
    add("main-window-locked", [](Context&, int cn, const Inspect& in) {
        inspectMain(
            cn,
            [](CKWM471View& v) {
                v.OnPageButton(0);
                g_presetLocked = 1;
                v.HideLockedPanels();
            },
            in);
        g_presetLocked = 0;
        Context::rig().view().ShowPanels();
    });
    add("lock-page", [](Context&, int, const Inspect& in) {
        CEncryption page;
        page.resize(1280, 466);
        showAndInspect(page, in);
    });
    add("start-screen", [](Context&, int, const Inspect& in) {
        CCaptionView view(nullptr);
        showAndInspect(view, in);
    });
    add("traffic-monitor", [](Context&, int, const Inspect& in) {
        dsplink::TrafficMonitor monitor;
        CLockDataDlg dlg(nullptr, monitor);
        dlg.ShowMonitor();
        dlg.AppendWritten("A1 01 00 09", false, true);
        dlg.AppendRead("84 84 84 EE 51 01 00 04 00 00 00 00 00 00", true, true);
        settle();
        in(&dlg);
    });

    // ---- windows the menus open
    for (int mode : { 0, 1, 2 })
        add("machine-presets-"
                + std::string(mode == 0 ? "load"
                        : mode == 1     ? "save"
                                        : "delete"),
            [mode](Context& c, int, const Inspect& in) {
                CProgramDlg dlg(nullptr, c.ops);
                dlg.SetMode(mode);
                showAndInspect(dlg, in);
                g_programDlg = nullptr;
            });
    add("preset-name-prompt", [](Context&, int, const Inspect& in) {
        CSaveDlg dlg;
        dlg.SetPresetNumber(3);
        showAndInspect(dlg, in);
    });
    add("save-prompt", [](Context&, int, const Inspect& in) {
        CSaveData_Dlg dlg;
        showAndInspect(dlg, in);
    });
    add("version", [](Context&, int, const Inspect& in) {
        CVersionDlg dlg;
        showAndInspect(dlg, in);
    });
    add("version-of-a-device", [](Context&, int, const Inspect& in) {
        // The longest version a device reports: eleven characters.
        {
            std::lock_guard lock(g_sendLock);
            std::memcpy(g_deviceVersion, "DSP-V9.99.1", kDeviceVersionSize - 1);
        }
        CVersionDlg dlg;
        showAndInspect(dlg, in);
        std::lock_guard lock(g_sendLock);
        std::memset(g_deviceVersion, 0, kDeviceVersionSize);
    });
    add("about", [](Context&, int, const Inspect& in) {
        CAboutDlg dlg;
        showAndInspect(dlg, in);
    });
    add("factory-reset-warning", [](Context&, int, const Inspect& in) {
        CINIT dlg;
        showAndInspect(dlg, in);
    });
    add("input-noise", [](Context&, int cn, const Inspect& in) {
        CKWM471View& v = Context::view(cn);
        inspectModal(
            v, [&] { v.OnMenuCommand(ViewMenus::kCmdAdvanced); }, in);
    });
    struct UpgradeState {
        const char* name;
        int percent;
        dsplink::UpgradeStatus status;
    };
    static const UpgradeState upgrades[] = {
        { "upgrade", 0, dsplink::UpgradeStatus::Empty },
        { "upgrade-running", 40, dsplink::UpgradeStatus::Programming },
        { "upgrade-done", 100, dsplink::UpgradeStatus::Done },
        { "upgrade-failed", 60, dsplink::UpgradeStatus::Failed },
    };
    for (const UpgradeState& u : upgrades)
        add(u.name, [&u](Context&, int cn, const Inspect& in) {
            CKWM471View& v = Context::view(cn);
            inspectModal(
                v, [&] { v.OnMenuCommand(ViewMenus::kCmdFirmwareUpdate); },
                [&](QWidget* w) {
                    auto* dlg = qobject_cast<CUpgradeDlg*>(w);
                    ASSERT_NE(dlg, nullptr);
                    if (u.status != dsplink::UpgradeStatus::Empty) {
                        dlg->Progress()->SetPos(u.percent);
                        dlg->send(dsplink::WM_UPGRADE_STATUS, static_cast<plat::WParam>(u.status));
                        settle();
                    }
                    in(dlg);
                });
        });
    add("parameter-list", [](Context&, int cn, const Inspect& in) {
        CKWM471View& v = Context::view(cn);
        inspectModal(
            v, [&] { v.ShowParameterList(); }, in);
    });
    add("file-dialog", [](Context& c, int, const Inspect& in) {
        // A folder as the preset dialogs show it: a subfolder and preset files, one
        // with a long name, all with a date of two-digit day, hour and minute.
        const QString folder = c.dir.filePath(QStringLiteral("presets"));
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("Older presets")));
        const QDateTime when(QDate(2024, 12, 27), QTime(19, 12, 43));
        for (const char* name : { "Default.dxfs", "Evening drive, front stage tuned.dxfs", "Live.dxfs" }) {
            QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, '\0'));
            f.flush(); // before the time is set: writing moves it
            ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        QFileDialog dialog(nullptr, QString(), folder, QStringLiteral(".dxfs (*.dxfs)"));
        CFileDialogST::FitColumns(dialog);
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr) << "not Qt's own file dialog";
        dialog.show();
        // The folder is read on a thread of its own; the columns follow what comes in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 4; }));
        settle();
        in(&dialog);
        dialog.hide();
    });
    add("connect", [](Context& c, int, const Inspect& in) {
        CConnectDlg dlg(nullptr, c.dir.path().toStdString());
        showAndInspect(dlg, in);
    });

    // ---- the output page's dialogs
    add("phase-dialog", [](Context& c, int, const Inspect& in) {
        CPhaseSettingDlg dlg;
        dlg.SetChannel(0, c.data.GetOutData(0));
        dlg.InitOnce();
        showAndInspect(dlg, in);
    });
    add("limiter-dialog", [](Context& c, int, const Inspect& in) {
        CCurSYSDlg dlg;
        dlg.SetData(&c.data);
        showAndInspect(dlg, in);
    });
    add("output-map-reset", [](Context&, int, const Inspect& in) {
        CReMap_Dlg dlg;
        dlg.OnInitDialog();
        showAndInspect(dlg, in);
    });
    add("all-link", [](Context&, int, const Inspect& in) {
        CAll_Link_Dlg dlg;
        dlg.OnInitDialog();
        showAndInspect(dlg, in);
    });
    for (int pair : { 0, 1, 2 })
        add("channel-link-" + std::to_string(pair + 1), [pair](Context&, int, const Inspect& in) {
            CCH_Link_Dlg dlg;
            dlg.m_pairIndex = pair;
            dlg.OnInitDialog();
            showAndInspect(dlg, in);
        });
    add("group-number", [](Context&, int, const Inspect& in) {
        CChangeGroupNum dlg;
        dlg.OnInitDialog();
        showAndInspect(dlg, in);
    });
    add("group-warning", [](Context&, int, const Inspect& in) {
        CWarnDlg dlg;
        dlg.SetMessageText(QString::fromUtf8(UiText("设备未连接", "Device not connected")));
        showAndInspect(dlg, in);
    });
    add("link-group-editor", [](Context&, int cn, const Inspect& in) {
        CKWM471View& v = Context::view(cn);
        CJoDeSet_Dlg dlg(v.OutputPage(), v.OutputPage());
        dlg.SetChannel(0);
        dlg.SetCreate(1);
        dlg.InitOnce();
        showAndInspect(dlg, in);
    });

    // ---- the input side (the input page and the level page: no command opens them)
    add("input-page", [](Context& c, int cn, const Inspect& in) {
        CInPutDlg page(&Context::view(cn));
        page.Create(nullptr);
        page.AttachData(&c.data);
        page.ShowInput();
        page.UpdateLanguage();
        showAndInspect(page, in);
    });
    add("level-delay-page", [](Context& c, int cn, const Inspect& in) {
        // In the running program's state: its speaker positions decide which family
        // buttons the page shows.
        Context::view(cn);
        CLevel_Delay_Dlg page(&c.host, &c.data);
        page.Create();
        page.RefreshFromModel();
        showAndInspect(page, in);
    });
    add("advanced-settings", [](Context& c, int, const Inspect& in) {
        CAdv_Seting dlg(&c.host, &c.data);
        dlg.InitOnce();
        showAndInspect(dlg, in);
    });

    // ---- prompts and boxes without an owner
    for (int mode : { 0, 1 })
        add(std::string(mode == 0 ? "lock" : "unlock") + "-password-prompt", [mode](Context&, int, const Inspect& in) {
            CUnEncryption dlg;
            dlg.SetMode(mode);
            showAndInspect(dlg, in);
        });
    add("panel-password-prompt", [](Context&, int, const Inspect& in) {
        CAdd_PW_Dlg dlg;
        showAndInspect(dlg, in);
    });
    struct Box {
        const char* name;
        unsigned type;
        int code;
        const char *cn, *en;
    };
    static const Box boxes[] = {
        { "message-box-ok", plat::MB_OK, plat::kCodePromptTimed, "没有连接可以打开", "No connection can be opened" },
        { "message-box-yes-no", plat::MB_YESNO, -2, "是否删除第3组场景?", "Are you delete No.3 preset?" },
        { "message-box-quit", 6, -4, "已有相同的机器预置场景名!", "Have been the same machine preset name!" },
        // The longest messages the program shows, one of them on two lines.
        { "message-box-long", plat::MB_OK, -2, "连接失败  请检查USB线缆是否插好或重启计算机和设备后再尝试连接!",
            "Password and enter the password to encrypt the file does not match!" },
        { "message-box-two-lines", plat::MB_OK, 2000,
            "连接失败  请检查WIFI是否已连接到设备或\n该设备已经连接上了另一软件!",
            "The password length is incorrect, Please enter a 6-digit password!" },
    };
    for (const Box& b : boxes)
        add(b.name, [&b](Context&, int cn, const Inspect& in) {
            CMessageBox box(QString::fromUtf8(cn != 0 ? b.cn : b.en), b.type, QStringLiteral("KWM471"), b.code);
            showAndInspect(box, in);
        });
    for (int mode : { CAddSet_Dlg::ModeBasic, CAddSet_Dlg::ModeFull })
        add(mode == CAddSet_Dlg::ModeBasic ? "preset-mini-panel" : "preset-mini-panel-full",
            [mode](Context& c, int, const Inspect& in) {
                CAddSet_Dlg panel(nullptr, c.ops);
                panel.SetPasswordPrompt([] { return 0; });
                panel.show();
                settle();
                panel.SetMode(mode);
                settle();
                in(&panel);
            });
    add("transfer-window", [](Context&, int, const Inspect& in) {
        QWidget owner;
        CDisplayDlg dlg(&owner);
        dlg.OnInitDialog();
        dlg.ShowTransferProgress(0);
        settle();
        in(&dlg);
        dlg.HideTransferProgress();
    });
    add("transfer-window-factory-reset", [](Context&, int, const Inspect& in) {
        QWidget owner;
        CDisplayDlg dlg(&owner);
        dlg.OnInitDialog();
        dlg.SetFactoryResetMode();
        dlg.ShowTransferProgress(0);
        settle();
        in(&dlg);
        dlg.HideTransferProgress();
    });
    add("splash", [](Context& c, int, const Inspect& in) {
        const QString file = c.dir.filePath(QStringLiteral("splash.bmp"));
        QImage picture(400, 240, QImage::Format_RGB32);
        picture.fill(QColor(40, 44, 52));
        picture.save(file);
        CSplashWnd::EnableSplash(true);
        ASSERT_TRUE(CSplashWnd::ShowSplash(60000, file, nullptr));
        settle();
        in(CSplashWnd::Instance());
        CSplashWnd::Instance()->HideSplash();
        CSplashWnd::EnableSplash(false);
    });
    return cases;
}

struct Param {
    WindowCase window;
    int chinese;
};

void PrintTo(const Param& p, std::ostream* os)
{
    *os << p.window.name << (p.chinese != 0 ? " (Chinese)" : " (English)");
}

class LayoutCheck : public ::testing::TestWithParam<Param> {
public:
    // The program installs its one face at start-up, before any window opens; a window
    // checked before (or without) the running program sees the same face.
    static void SetUpTestSuite() { res::installApplicationFont(); }
    static void TearDownTestSuite() { Context::stopRig(); }
};

QString picturePath(const std::string& name, int chinese)
{
    QString root = qEnvironmentVariable("DSP_TEST_OUTPUT");
    if (root.isEmpty())
        root = QStringLiteral("test-output");
    const QString folder = QDir(root).filePath(QStringLiteral("windows"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromStdString(name) + (chinese != 0 ? "-cn.png" : "-en.png"));
}

TEST_P(LayoutCheck, TextsFitAndControlsKeepApart)
{
    const Param& p = GetParam();
    const int savedLanguage = g_chineseUi;
    g_chineseUi = p.chinese;
    auto context = std::make_unique<Context>();
    std::vector<layoutprobe::Finding> findings;
    bool inspected = false;
    p.window.open(*context, p.chinese, [&](QWidget* window) {
        ASSERT_NE(window, nullptr);
        inspected = true;
        window->grab().save(picturePath(p.window.name, p.chinese));
        if (qEnvironmentVariable("DSP_LAYOUT_DUMP") == QString::fromStdString(p.window.name))
            std::cout << layoutprobe::dump(window).toStdString();
        layoutprobe::CheckOptions options;
        options.meantOverlaps = kMeantOverlaps;
        options.scrollingLists = kScrollingLists;
        options.faces = kFaces;
        findings = layoutprobe::check(window, options);
        // A window the user cannot resize asks the window manager for neither a
        // minimise nor a maximise button (a frameless one draws its own).
        const Qt::WindowFlags flags = window->windowFlags();
        if (window->isWindow() && window->minimumSize() == window->maximumSize()
            && !flags.testFlag(Qt::FramelessWindowHint)) {
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << p.window.name;
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << p.window.name;
        }
    });
    g_chineseUi = savedLanguage;
    ASSERT_TRUE(inspected) << "the window never opened";
    const QString report = layoutprobe::describe(findings);
    if (kAwaitingLayoutMend.count(p.window.name + (p.chinese != 0 ? "_cn" : "_en")) != 0) {
        if (!findings.empty())
            GTEST_SKIP() << "awaiting its layout mend:\n" << report.toStdString();
        GTEST_SKIP() << "awaiting its layout mend, but nothing found: take it off the list";
    }
    EXPECT_TRUE(findings.empty()) << report.toStdString();
}

std::vector<Param> allParams()
{
    std::vector<Param> out;
    for (const WindowCase& w : windowCases())
        for (int chinese : { 0, 1 })
            out.push_back({ w, chinese });
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutCheck, ::testing::ValuesIn(allParams()), [](const ::testing::TestParamInfo<Param>& param) {
        std::string n = param.param.window.name + (param.param.chinese != 0 ? "_cn" : "_en");
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

} // namespace
