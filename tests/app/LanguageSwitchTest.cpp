/*
 * Checks that changing between English and Chinese stores the choice, relabels the menus and
 * redraws the main window. The fixture tests run LanguageSwitch on settings in a temporary folder,
 * with hooks that log the order of its steps; they share the globals g_chineseUi and
 * g_languageName, which are put back afterwards. Two further tests check text and picture tables
 * without a window. The last part starts the program through ProgramRig, pictures a fresh start in
 * either language once the screen holds still, and compares those pictures with the screen after a
 * switch.
 */
#include "app/LanguageSwitch.h"
#include "app/CMainFrame.h"
#include "app/RegistrySettings.h"
#include "app/ViewMenus.h"
#include "controls/CBitButton.h"
#include "controls/CEnTabCtrl.h"
#include "model/Globals.h"
#include "pages/input/CGainDlg.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/COutputDlg.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"
#include "tests/app/ProgramRig.h"

#include <QAction>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// LanguageSwitch works on process-wide globals, so they are saved before a test and restored after
// it. The settings file lives in a temporary folder, which keeps the user's own settings out of
// the tests.
class LanguageSwitchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_docs = (fs::path(m_dir.path().toStdString()) / "Documents").string();
        fs::create_directories(m_docs);
        m_savedChinese = g_chineseUi;
        m_savedLanguage = g_languageName;
    }
    void TearDown() override
    {
        g_chineseUi = m_savedChinese;
        g_languageName = m_savedLanguage;
        plat::setNoticeSink({});
    }
    std::string iniPath() const { return (fs::path(m_dir.path().toStdString()) / "settings.ini").string(); }
    RegistrySettings make() const { return RegistrySettings(plat::Settings(iniPath()), m_docs); }
    // Opens the file anew on each call, so it reports what has really been written, not what a
    // live settings object remembers. A missing value gives an empty optional, which equals no
    // text.
    std::optional<std::string> storedLanguage() const
    {
        return plat::Settings(iniPath()).readString(RegistrySettings::kKeyDspMcu, RegistrySettings::kValueLanguage);
    }

    QTemporaryDir m_dir;
    std::string m_docs;

private:
    int m_savedChinese = 1;
    std::string m_savedLanguage;
};

} // namespace

TEST_F(LanguageSwitchTest, EverySwitchStoresTheLanguageAndRelabelsTheMenusInOrder)
{
    RegistrySettings settings = make();
    g_languageName.clear();
    settings.LoadFirmwareSettings(); // creates the key, as at the first start
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    std::vector<std::string> steps;
    // The hooks log the order of the calls and also what is already done when they run: the
    // controls step sees the new language name, the strips step the relabelled menu, and the pages
    // step the stored value. Moving one of these updates after its hook would change the logged
    // text.
    LanguageSwitch::Hooks hooks;
    hooks.applyViewControls = [&] { steps.push_back("controls:" + g_languageName); };
    hooks.applyStrips = [&] { steps.push_back("strips:" + menus.Action(729)->text().toStdString()); };
    hooks.applyPages = [&] { steps.push_back("pages:" + storedLanguage().value_or("?")); };
    hooks.repaint = [&] { steps.push_back("repaint"); };
    LanguageSwitch language(&settings, &menus, hooks);
    language.SetSystemLocaleChinese(false);

    g_chineseUi = 1;
    language.ToggleLanguage(1);
    EXPECT_EQ(g_chineseUi, 0);
    EXPECT_EQ(g_languageName, "English");
    EXPECT_EQ(storedLanguage(), "English");
    // This entry names the language a switch would lead to, so it reads Chinese while the program
    // is in English.
    EXPECT_EQ(menus.Action(729)->text(), QStringLiteral("Chinese"));
    EXPECT_EQ(menus.Action(32775)->text(), QStringLiteral("Restore factory settings"));
    EXPECT_EQ(steps, (std::vector<std::string> { "controls:English", "strips:Chinese", "pages:English", "repaint" }));

    language.ToggleLanguage(1);
    EXPECT_EQ(g_chineseUi, 1);
    EXPECT_EQ(storedLanguage(), "Chinese");
    EXPECT_EQ(menus.Action(729)->text(), QStringLiteral("English"));
    EXPECT_EQ(menus.Action(720)->text(), QString::fromUtf8("加载 机器预置场景(&E)"));

    // Without toggling the language stays and is stored again.
    steps.clear();
    // An argument of 0 reapplies the current language without flipping it; the four hooks still
    // run.
    language.ToggleLanguage(0);
    EXPECT_EQ(g_chineseUi, 1);
    EXPECT_EQ(storedLanguage(), "Chinese");
    EXPECT_EQ(steps.size(), 4u);
}

TEST_F(LanguageSwitchTest, FirstShowingTakesTheStoredLanguageOrStoresTheLocalesOne)
{
    struct Case {
        const char* stored; // nullptr: first start, no key yet
        int chineseBefore;
        int chineseAfter;
        const char* storedAfter;
    };
    // A usable stored language wins over the current flag: stored English with the flag at 1 ends
    // at 0. With no key, or an empty value, the flag stays as it is and its language is stored, so
    // flag 0 writes English.
    const Case cases[] = {
        { nullptr, 1, 1, "Chinese" },
        { nullptr, 0, 0, "English" },
        { "", 1, 1, "Chinese" },
        { "English", 1, 0, "English" },
        { "Chinese", 0, 1, "Chinese" },
    };
    for (const auto& c : cases) {
        // Rows must not inherit the file of the row before; removing a file that does not exist is
        // no error.
        fs::remove(iniPath());
        if (c.stored != nullptr) {
            plat::Settings store(iniPath());
            store.createKey(RegistrySettings::kKeyDspMcu);
            store.writeString(RegistrySettings::kKeyDspMcu, RegistrySettings::kValueLanguage, c.stored);
        }
        RegistrySettings settings = make();
        g_languageName.clear();
        g_chineseUi = c.chineseBefore;
        // Choosing the stored language has to work with no menus and no hooks set.
        LanguageSwitch language(&settings, nullptr, {});
        language.ChooseStoredLanguage();
        EXPECT_EQ(g_chineseUi, c.chineseAfter) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(storedLanguage(), c.storedAfter) << (c.stored ? c.stored : "(none)");
    }
}

TEST(LanguageTexts, PairsOfTheViewsTextsAndPictures)
{
    EXPECT_EQ(LanguageSwitch::Bitmaps(2855, true), (ButtonBitmaps { 1011, 1010, 1012, 1012, 1016, 1011 }));
    EXPECT_EQ(LanguageSwitch::Bitmaps(1415, false), (ButtonBitmaps { 1129, 1130, 1130, 1131, 1210, 1210 }));
    EXPECT_EQ(LanguageSwitch::Bitmaps(2561, false), (ButtonBitmaps { 4300, 4301, 4302, 4302, 4302, 4302 }));
    EXPECT_EQ(LanguageSwitch::Bitmaps(8802, true), (ButtonBitmaps { 8702, 8711, 8711, 8711, 8711, 8711 }));
    EXPECT_EQ(LanguageSwitch::Bitmaps(1413, true), ButtonBitmaps {}); // its pictures follow the connection

    EXPECT_EQ(LanguageSwitch::ConnectBitmaps(true, true), (std::array<int, 3> { 8741, 8750, 8750 }));
    EXPECT_EQ(LanguageSwitch::ConnectBitmaps(false, false), (std::array<int, 3> { 8753, 8742, 8742 }));
    // The first argument is the connection, the second whether the text is Chinese.
    EXPECT_STREQ(LanguageSwitch::ConnectionLabelText(true, false), "Connected device");
    EXPECT_STREQ(LanguageSwitch::ConnectionLabelText(false, true), "未连接设备");

    // The two lists correspond by index, not by literal translation: entry 3 reads 蓝牙 in one and
    // Phone in the other.
    EXPECT_STREQ(LanguageSwitch::SourceListItems(true)[3], "蓝牙");
    EXPECT_STREQ(LanguageSwitch::SourceListItems(false)[3], "Phone");
    EXPECT_STREQ(LanguageSwitch::SourceListItems(false)[5], "OFF");
}

TEST(LanguageTexts, OnlyTheLivePresetsCustomNameIsTranslated)
{
    struct Case {
        const char* label;
        bool synced;
        int preset;
        bool chinese;
        const char* after;
    };
    // A name changes when the device is synchronised, the preset is 0 and the label matches a
    // standard name exactly, case included. So Custom becomes 自定义 in the first row, while custom
    // in the last stays as typed.
    const Case cases[] = {
        { "Custom", true, 0, true, "自定义" },
        { "自定义", true, 0, false, "Custom" },
        { "Custom", true, 0, false, "Custom" },
        { "Custom", false, 0, true, "Custom" }, // not synchronised
        { "Custom", true, 2, true, "Custom" }, // a machine preset's own name
        { "My Custom", true, 0, true, "My Custom" }, // typed by the user
        { "custom", true, 0, true, "custom" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageSwitch::PresetNameAfterSwitch(c.label, c.synced, c.preset, c.chinese), c.after) << c.label;
}

// ---- the shown main window over a switch ---------------------------------------------------

namespace {

using namespace std::chrono_literals;

// One look at what the screen holds of each window of the main window: the pixels the
// windows last painted, not a fresh rendering, so a window that missed the switch
// shows its old words here.
using Shots = std::vector<std::pair<std::string, QImage>>;

Shots shoot(apptest::ProgramRig& rig)
{
    CMainFrame* frame = rig.app.MainFrame();
    CKWM471View& view = rig.view();
    QScreen* screen = frame->screen();
    const auto shot = [&](const QRect& r) {
        return screen->grabWindow(frame->winId(), r.x(), r.y(), r.width(), r.height()).toImage();
    };
    // Grabs are relative to the main frame, so a widget's position is mapped to the frame first.
    const auto rectOf = [&](const QWidget* w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); };
    Shots shots;
    shots.emplace_back("top bar", shot(QRect(rectOf(&view).topLeft(), QSize(view.width(), view.PageFrame()->y()))));
    // One page is pictured, under its own name, so comparing sets taken on different pages fails
    // on the name before the pixels.
    const bool mixer = view.MixerPage()->isVisible();
    shots.emplace_back(mixer ? "mixer page" : "output page",
        shot(rectOf(mixer ? static_cast<QWidget*>(view.MixerPage()) : view.OutputPage())));
    shots.emplace_back("master strip", shot(rectOf(view.MasterStrip())));
    for (int i = 0; i < 12; ++i)
        shots.emplace_back("strip CH" + std::to_string(i + 1), shot(rectOf(view.Strip(i))));
    return shots;
}

// The screen once it holds still (a look after another turn of painting agrees).
Shots settled(apptest::ProgramRig& rig)
{
    Shots last = shoot(rig);
    // Gives up after 100 turns of 30 ms, about three seconds of running; the failure is recorded
    // and the last look returned.
    for (int turn = 0; turn < 100; ++turn) {
        rig.run(30ms);
        Shots now = shoot(rig);
        if (now == last)
            return now;
        last = std::move(now);
    }
    ADD_FAILURE() << "the main window never held still";
    return last;
}

void showMixer(apptest::ProgramRig& rig)
{
    QTest::mouseClick(rig.view().Button(CKWM471View::kIdMixerButton), Qt::LeftButton);
    ASSERT_TRUE(rig.runUntil([&] { return rig.view().MixerPage()->isVisible(); }, 2s));
}

struct FreshStart {
    Shots outputPage; // as it comes up
    Shots mixerPage; // after the mixer button
};

// Runs a whole program from start to stop, so the pictures owe nothing to an earlier switch. The
// output page is taken first because it is the one shown at start. A failed start returns empty
// sets, which cannot match a real screen.
FreshStart freshStart(const char* language)
{
    apptest::RigOptions o;
    o.usbDevice = false;
    o.storedLanguage = language;
    apptest::ProgramRig rig(o);
    FreshStart fresh;
    if (!rig.start()) {
        ADD_FAILURE() << "no start in " << language;
        return fresh;
    }
    fresh.outputPage = settled(rig);
    showMixer(rig);
    fresh.mixerPage = settled(rig);
    rig.stop();
    return fresh;
}

// Every window as a fresh start shows it; the pictures of one that differs are saved.
void expectShownAsFresh(const Shots& shown, const Shots& fresh, const std::string& what)
{
    ASSERT_EQ(shown.size(), fresh.size()) << what;
    const QString folder = QDir::current().filePath(QStringLiteral("test-output/language-switch"));
    QDir().mkpath(folder);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].first, fresh[i].first) << what;
        if (shown[i].second == fresh[i].second)
            continue;
        const QString stem = QDir(folder).filePath(QString::fromStdString(what + ", " + shown[i].first));
        shown[i].second.save(stem + QStringLiteral(" - switched.png"));
        fresh[i].second.save(stem + QStringLiteral(" - fresh.png"));
        // Does not end the loop, so one run reports and saves each window that differs.
        ADD_FAILURE() << what << ": the " << shown[i].first << " differs from a fresh start's";
    }
}

} // namespace

// A switch on the shown main window reaches every window at once: the output page with
// its curve display, then the mixer page, each with the twelve strips, the master strip
// and the top bar, look as a fresh start in the new language shows them.
TEST(LanguageSwitchOnScreen, EveryShownWindowLooksAsAFreshStartInTheNewLanguage)
{
    const FreshStart english = freshStart(LanguageSwitch::kEnglish);
    const FreshStart chinese = freshStart(LanguageSwitch::kChinese);
    for (const bool startChinese : { false, true }) {
        const char* first = startChinese ? LanguageSwitch::kChinese : LanguageSwitch::kEnglish;
        const FreshStart& same = startChinese ? chinese : english;
        const FreshStart& other = startChinese ? english : chinese;
        apptest::RigOptions o;
        o.usbDevice = false;
        o.storedLanguage = first;
        apptest::ProgramRig rig(o);
        ASSERT_TRUE(rig.start()) << first;
        // Shown and painted, the mixer page made behind the output page.
        ASSERT_EQ(settled(rig), same.outputPage) << first;
        // The mixer page must exist before the switch; one created afterwards would come up in the
        // new language and prove nothing about relabelling.
        ASSERT_TRUE(rig.runUntil([&] { return rig.view().findChild<CMixInPutCom*>() != nullptr; }, 2s));

        rig.view().ToggleLanguage(1);
        // The result is ignored on purpose: this just allows time for painting, and the comparison
        // that follows names the windows that still differ.
        rig.runUntil([&] { return shoot(rig) == other.outputPage; }, 2s);
        expectShownAsFresh(shoot(rig), other.outputPage, std::string("from ") + first + ", output page up");

        // The second switch returns to the first language with the mixer page up. Starting in
        // English, the output page is compared with the Chinese set and then the mixer page with
        // the English one.
        showMixer(rig);
        rig.view().ToggleLanguage(1);
        rig.runUntil([&] { return shoot(rig) == same.mixerPage; }, 2s);
        expectShownAsFresh(shoot(rig), same.mixerPage, std::string("back to ") + first + ", mixer page up");
        rig.stop();
    }
}
