/*
 * Checks the popup menus, the table from command numbers to actions, and the opening of the help
 * file, without building the main window. A menu pick posts WM_COMMAND with the item's number to a
 * recording target, and the last test carries such a number on into ViewMenuCommands, where a
 * handler runs. The help tests record what would be opened and shown, except one that uses the
 * real desktop opener with programs that fail. Help takes its language from the global
 * g_chineseUi, which those tests save and put back, while ViewMenus is told the language by
 * argument.
 */
#include "app/ViewMenus.h"
#include "app/HelpFile.h"
#include "app/ViewMenuCommands.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MenuTextCase {
    int command;
    const char* cn;
    const char* en;
};

// The text test and the posting test both walk these rows, so an item added here is covered by
// both. The numbers are written out, so renumbering a command fails here.
const MenuTextCase kTextCases[] = {
    { 720, "加载 机器预置场景(&E)", "Load Machine Preset(&E)" },
    { 721, "另存为 机器预置场景(&I)", "Save As Machine Preset(&I)" },
    { 722, "删除 机器预置场景(&D)", "Delete Machine Preset(&D)" },
    { 723, "加载 电脑上场景文件(&O)", "Load PC Presets File(&O)" },
    { 725, "另存为 电脑上场景文件(&S)", "Save As PC Presets File(&S)" },
    { 724, "加载 整机场景", "Load All Presets" },
    { 726, "保存 整机场景", "Save All Presets" },
    { 729, "English", "Chinese" },
    { 728, "高级", "Advanced" },
    { 727, "固件更新", "Firmware Update" },
    { 730, "帮助(&F)", "Help(&F)" },
    { 731, "关于(&A)...", "About(&A)" },
    { 32775, "恢复出厂设置", "Restore factory settings" },
};

} // namespace

// The first argument of ApplyLanguage picks the language of the texts, the second tells whether
// the system is Chinese. The action is fetched once per row and read after each switch, so a
// switch has to change the text of the existing action and not build a new one.
TEST(ViewMenus, TextsOfBothLanguagesAndTheLanguageItemNamesTheOther)
{
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    for (const auto& c : kTextCases) {
        QAction* a = menus.Action(c.command);
        ASSERT_NE(a, nullptr) << c.command;
        menus.ApplyLanguage(true, false);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.cn)) << c.command;
        menus.ApplyLanguage(false, false);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.en)) << c.command;
    }
    // English texts on a Chinese system offer "中文"; Chinese texts always "English".
    menus.ApplyLanguage(false, true);
    EXPECT_EQ(menus.Action(729)->text(), QString::fromUtf8("中文"));
    menus.ApplyLanguage(true, true);
    EXPECT_EQ(menus.Action(729)->text(), QStringLiteral("English"));
}

TEST(ViewMenus, ItemsStandInTheirPositionsWithSeparators)
{
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    const auto preset = menus.PresetMenu()->actions();
    ASSERT_EQ(preset.size(), 9);
    // A -1 marks a separator. The order is by position and not by number: 725 stands next to 723,
    // and 724 opens the last group.
    const int expected[] = { 720, 721, 722, -1, 723, 725, -1, 724, 726 };
    for (int i = 0; i < 9; ++i) {
        if (expected[i] < 0) {
            EXPECT_TRUE(preset[i]->isSeparator()) << i;
        } else {
            EXPECT_EQ(preset[i], menus.Action(expected[i])) << i;
        }
    }
    const auto settings = menus.SettingsMenu()->actions();
    const int order[] = { 729, 728, 727, 730, 731, 32775 };
    // Six entries for six commands leave no room for a separator; the size is asserted first
    // because the loop indexes the list.
    ASSERT_EQ(settings.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(settings[i], menus.Action(order[i])) << i;
}

TEST(ViewMenus, EveryItemPostsItsCommandOncePerPick)
{
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    for (const auto& c : kTextCases) {
        // Cleared for each item, so the count of one below belongs to this pick alone.
        target.clear();
        menus.Action(c.command)->trigger();
        const auto got = target.messages();
        ASSERT_EQ(got.size(), 1u) << c.command;
        EXPECT_EQ(got[0], (plat::Message { plat::WM_COMMAND, static_cast<plat::WParam>(c.command), 0 }));
    }
}

TEST(ViewMenus, UnconnectedPresetMenuOffersOnlyThePcFileItems)
{
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    struct Case {
        bool connected;
        std::vector<int> live;
    };
    // The ids are gathered in the order of kPresetItems and compared as vectors, so these lists
    // must follow that order too, with 725 before 724. The third case comes after a connected one
    // and shows that the items are disabled again, not just disabled at the start.
    const Case cases[] = {
        { false, { 723, 725 } }, { true, { 720, 721, 722, 723, 725, 724, 726 } },
        { false, { 723, 725 } }, // set again at every opening
    };
    for (const auto& c : cases) {
        menus.UpdatePresetMenuState(c.connected);
        std::vector<int> live;
        for (const auto& item : ViewMenus::kPresetItems)
            if (menus.Action(item.command)->isEnabled())
                live.push_back(item.command);
        EXPECT_EQ(live, c.live) << c.connected;
    }
    // The settings menu does not depend on the connection.
    for (const auto& item : ViewMenus::kSettingsItems)
        EXPECT_TRUE(menus.Action(item.command)->isEnabled());
}

TEST(ViewMenus, PopupOpensAtTheButtonsLeftTwoPixelsBelowIt)
{
    // The left edge stays at 100, and the top is 40 + 20 + 2 = 62. QRect::bottom() would be 59
    // here, one less than y plus height, so a position built on it would come out a pixel too
    // high.
    EXPECT_EQ(ViewMenus::PopupPosition(QRect(100, 40, 60, 20)), QPoint(100, 62));
}

namespace {

// The lambdas hold this, so a HelpRun must outlive the HelpFile it makes. openResult is read when
// the opener is called, so a test can change it after make().
struct HelpRun {
    std::vector<QString> opened;
    std::vector<std::pair<QString, QString>> notices;
    bool openResult = true;
    HelpFile make(const QString& folder)
    {
        return HelpFile(
            QStringList { folder },
            [this](const QString& p, const HelpFile::Failed&) {
                opened.push_back(p);
                return openResult;
            },
            [this](const QString& t, const QString& c) { notices.emplace_back(t, c); });
    }
};

// Opening for writing creates an empty file, which is enough because these tests look at paths and
// not at content. A failed assertion leaves only this helper; the calling test goes on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(HelpFile, OpensTheLanguagesFileFromTheProgramFolderNotTheCurrentOne)
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(program.isValid() && elsewhere.isValid());
    touch(QDir(program.path()).filePath("CH_Help.html"));
    touch(QDir(program.path()).filePath("EN_Help.html"));
    // A decoy of the same name in the current folder: a lookup relative to that folder would
    // succeed too, and only the recorded path tells the two apart.
    touch(QDir(elsewhere.path()).filePath("CH_Help.html"));
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    const int oldLanguage = g_chineseUi;
    HelpRun run;
    // One object serves both languages, so the language has to be read at each OnHelpMenu() call
    // and not when the object is made.
    HelpFile help = run.make(program.path());
    g_chineseUi = 1;
    EXPECT_TRUE(help.OnHelpMenu());
    g_chineseUi = 0;
    EXPECT_TRUE(help.OnHelpMenu());
    // The current folder and the language belong to the whole process, so they are put back before
    // the ASSERT below can leave the test early.
    QDir::setCurrent(oldCurrent);
    g_chineseUi = oldLanguage;

    ASSERT_EQ(run.opened.size(), 2u);
    EXPECT_EQ(run.opened[0], QDir(program.path()).filePath("CH_Help.html"));
    EXPECT_EQ(run.opened[1], QDir(program.path()).filePath("EN_Help.html"));
    EXPECT_TRUE(run.notices.empty());
}

TEST(HelpFile, MissingOrUnopenableFileGivesTheHelpNoticeInTheLanguage)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const int oldLanguage = g_chineseUi;
    HelpRun run;
    HelpFile help = run.make(program.path());

    g_chineseUi = 1;
    EXPECT_FALSE(help.OnHelpMenu()); // missing: the opener is never asked
    EXPECT_TRUE(run.opened.empty());
    g_chineseUi = 0;
    touch(QDir(program.path()).filePath("EN_Help.html"));
    // The file now exists, so the opener is asked and refuses. The call returns false as for a
    // missing file, but the notice differs.
    run.openResult = false;
    EXPECT_FALSE(help.OnHelpMenu()); // present but the desktop cannot open it
    g_chineseUi = oldLanguage;

    ASSERT_EQ(run.notices.size(), 2u);
    EXPECT_EQ(run.notices[0], std::make_pair(QString::fromUtf8("没有发现帮助文件!"), QString::fromUtf8("帮助")));
    // A guide that is there but does not open is named, so it can be opened by hand.
    const QString path = QDir(program.path()).filePath("EN_Help.html");
    EXPECT_EQ(run.notices[1], std::make_pair(HelpFile::NotOpenedText(path, false), QStringLiteral("Help")));
    EXPECT_TRUE(run.notices[1].first.endsWith(QLatin1Char('\n') + path));
}

// The desktop's opener runs as a child process; one that cannot start, or ends in
// failure (nothing on the desktop shows HTML), has the user told where the guide is,
// in the language the help was asked in.
TEST(HelpFile, AnOpenerThatFailsLaterNamesTheGuideInTheLanguage)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    touch(QDir(program.path()).filePath("CH_Help.html"));
    touch(QDir(program.path()).filePath("EN_Help.html"));
    const int oldLanguage = g_chineseUi;
    struct Case {
        // The command "false" starts and exits with a nonzero code, while the other path names no
        // program, so the two cases fail at different stages.
        const char* opener;
        int chinese;
    };
    const Case cases[] = {
        { "false", 1 }, // ends with a failure code
        { "/nonexistent/xdg-open", 0 }, // cannot start
    };
    for (const Case& c : cases) {
        // Declared before the HelpFile, so it is destroyed after it and the captured reference
        // stays valid for the whole life of the callback.
        std::vector<std::pair<QString, QString>> notices;
        HelpFile help({ program.path() }, HelpFile::DesktopOpener(QString::fromLatin1(c.opener)),
            [&notices](const QString& t, const QString& cap) { notices.emplace_back(t, cap); });
        g_chineseUi = c.chinese;
        // True even for an opener that cannot start: the failure is reported through the notice
        // and not through this result.
        EXPECT_TRUE(help.OnHelpMenu()) << c.opener;
        g_chineseUi = 1 - c.chinese; // a switch before the opener ends changes nothing
        const QString path = HelpFile::HelpPath(program.path(), c.chinese != 0);
        // The end of the child process is only noticed while events are processed. The wait
        // returns at the first notice, so the ten seconds are used up only when none comes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, 10000)) << c.opener;
        ASSERT_EQ(notices.size(), 1u) << c.opener;
        EXPECT_EQ(notices[0],
            std::make_pair(
                HelpFile::NotOpenedText(path, c.chinese != 0), QString::fromUtf8(c.chinese ? "帮助" : "Help")))
            << c.opener;
    }
    g_chineseUi = oldLanguage;
}

TEST(ViewMenus, DisabledMachineItemsAreNotGreyed)
{
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    menus.UpdatePresetMenuState(false);
    menus.PresetMenu()->ensurePolished();
    // This looks only for a rule on disabled items in the style sheet; the colours themselves are
    // not checked.
    EXPECT_TRUE(menus.PresetMenu()->styleSheet().contains(QStringLiteral("item:disabled")));
    // A disabled item cannot be picked: triggering a disabled action posts nothing.
    menus.Action(720)->trigger();
    EXPECT_TRUE(target.messages().empty());
}

TEST(ViewMenuCommands, EachMenuCommandRunsItsOwnActionOnce)
{
    std::vector<std::string> ran;
    ViewMenuCommands::Handlers h;
    // The mode becomes part of the recorded name because three commands share this handler: 720,
    // 721 and 722 arrive as modes 0, 1 and 2, that is, the command minus 720.
    h.machinePresetDialog = [&](int mode) { ran.push_back("machine" + std::to_string(mode)); };
    h.readPresetFile = [&] { ran.push_back("readFile"); };
    h.savePresetFile = [&] { ran.push_back("saveFile"); };
    h.readAllPresetsFile = [&] { ran.push_back("readAll"); };
    h.saveAllPresetsFile = [&] { ran.push_back("saveAll"); };
    h.advanced = [&] { ran.push_back("advanced"); };
    h.firmwareUpdate = [&] { ran.push_back("firmware"); };
    h.toggleLanguage = [&] { ran.push_back("language"); };
    h.help = [&] { ran.push_back("help"); };
    h.about = [&] { ran.push_back("about"); };
    h.factoryReset = [&] { ran.push_back("factory"); };
    ViewMenuCommands commands(h);

    const std::pair<int, const char*> cases[] = {
        { 720, "machine0" },
        { 721, "machine1" },
        { 722, "machine2" },
        { 723, "readFile" },
        { 724, "readAll" },
        { 725, "saveFile" },
        { 726, "saveAll" },
        { 727, "firmware" },
        { 728, "advanced" },
        { 729, "language" },
        { 730, "help" },
        { 731, "about" },
        { 32775, "factory" },
    };
    for (const auto& [command, action] : cases) {
        ran.clear();
        EXPECT_TRUE(commands.OnCommand(command)) << command;
        // Comparing the whole list catches a wrong handler, a second handler run along with the
        // right one, and a handler run twice.
        EXPECT_EQ(ran, std::vector<std::string> { action }) << command;
    }
    ran.clear();
    // 719 lies just below the first command and 2066 in the gap between 731 and 32775. A false
    // result tells the caller that the command was not handled here, and no handler may have run.
    EXPECT_FALSE(commands.OnCommand(719));
    EXPECT_FALSE(commands.OnCommand(2066));
    EXPECT_TRUE(ran.empty());

    // The menus' posted commands reach the same table.
    plat::RecordingTarget target;
    ViewMenus menus(&target);
    menus.Action(729)->trigger();
    ran.clear();
    // The pick only posts a message. The test takes the number out of wParam and passes it on
    // itself, as a window's command handling would.
    EXPECT_TRUE(commands.OnCommand(static_cast<int>(target.last(plat::WM_COMMAND)->wParam)));
    EXPECT_EQ(ran, std::vector<std::string> { "language" });
}
