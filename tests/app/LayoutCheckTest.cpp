// Every window, page and dialog of the program, in both languages and in the
// states that change their texts: no visible text may be cut by the rectangle it
// is drawn in, and no two sibling controls may lie on each other unless the layout
// means it. Each one is also pictured (test-output/windows/<window>-<en|cn>.png)
// for review by eye.
#include "tests/app/LayoutProbe.h"

#include "app/CAboutDlg.h"
#include "app/CINIT.h"
#include "app/CMessageBox.h"
#include "app/CProgramDlg.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/input/CAdv_Seting.h"
#include "pages/input/InDialogHost.h"
#include "pages/output/CCurSYSDlg.h"
#include "pages/output/CPhaseSettingDlg.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>

namespace {

using layoutprobe::MeantOverlap;

// Windows whose faults lie in code being mended elsewhere at the moment. The
// check still runs on them and prints what it finds; it does not fail them.
// Empty this list as the mends arrive.
const std::set<std::string> kAwaitingLayoutMend = {
};

// Controls that are meant to lie on each other.
const std::vector<MeantOverlap> kMeantOverlaps = {
};

struct NoHost : InDialogHost {
    void MarkMasterDirty(int) override { }
    void MarkSystemDirty(int) override { }
    void SendSystemCommand(int, int) override { }
    void SaveLineSetting() override { }
    bool ConfirmYesNo(const std::string&) override { return false; }
};


// What a window needs while it is open.
struct Context {
    CKTV_Data data;
    NoHost host;
};

struct Opened {
    std::shared_ptr<QWidget> window;
};

using Opener = std::function<std::shared_ptr<QWidget>(Context&)>;

struct WindowCase {
    std::string name;
    Opener open;
};

template <class T>
std::shared_ptr<T> shown(std::shared_ptr<T> w)
{
    w->show();
    QApplication::processEvents();
    return w;
}

std::vector<WindowCase> windowCases()
{
    std::vector<WindowCase> cases;
    cases.push_back({ "phase-dialog", [](Context& c) {
                         auto d = std::make_shared<CPhaseSettingDlg>();
                         d->SetChannel(0, c.data.GetOutData(0));
                         d->InitOnce();
                         return shown(d);
                     } });
    cases.push_back({ "limiter-dialog", [](Context& c) {
                         auto d = std::make_shared<CCurSYSDlg>();
                         d->SetData(&c.data);
                         return shown(d);
                     } });
    cases.push_back({ "advanced-settings", [](Context& c) {
                         auto d = std::make_shared<CAdv_Seting>(&c.host, &c.data);
                         d->InitOnce();
                         return shown(d);
                     } });
    cases.push_back({ "factory-reset-warning", [](Context&) { return shown(std::make_shared<CINIT>()); } });
    cases.push_back({ "about", [](Context&) { return shown(std::make_shared<CAboutDlg>()); } });
    return cases;
}

struct Param {
    WindowCase window;
    int chinese;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.window.name << (p.chinese != 0 ? " (Chinese)" : " (English)"); }

class LayoutCheck : public ::testing::TestWithParam<Param> { };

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
    std::shared_ptr<QWidget> window = p.window.open(*context);
    ASSERT_NE(window, nullptr);
    window->grab().save(picturePath(p.window.name, p.chinese));
    if (qEnvironmentVariable("DSP_LAYOUT_DUMP") == QString::fromStdString(p.window.name))
        std::cout << layoutprobe::dump(window.get()).toStdString();
    const auto findings = layoutprobe::check(window.get(), { kMeantOverlaps, 1.0 });
    window.reset();
    g_chineseUi = savedLanguage;
    const QString report = layoutprobe::describe(findings);
    if (kAwaitingLayoutMend.count(p.window.name) != 0) {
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

INSTANTIATE_TEST_SUITE_P(Windows, LayoutCheck, ::testing::ValuesIn(allParams()),
    [](const ::testing::TestParamInfo<Param>& param) {
        std::string n = param.param.window.name + (param.param.chinese != 0 ? "_cn" : "_en");
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

} // namespace
