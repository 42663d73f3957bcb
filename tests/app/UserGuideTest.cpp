// The user guide: both languages are built next to the program and installed into
// share/dsp-tuner, cover what a new user needs, and the settings menu's Help opens
// the guide of the current language from either place.

#include "tests/app/ProgramRig.h"

#include "app/HelpFile.h"
#include "app/ViewMenus.h"
#include "model/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The macro holds the program's own file path, and absolutePath() drops the file name, so the
// result does not depend on the current folder.
QString programFolder()
{
    return QFileInfo(QStringLiteral(DSP_TUNER_PROGRAM)).absolutePath();
}

// A file that cannot be opened reads as an empty string, just like an empty file, so a missing
// guide shows up as failed content checks and not as an error here.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Stands in for the desktop: it records which guide would be opened and which notice would be
// shown. Both lambdas hold this, so the object must stay in place and outlive the environment it
// hands out.
struct Opened {
    std::vector<QString> paths;
    std::vector<QString> notices;
    HelpFile::Environment environment(const QStringList& folders)
    {
        return { folders,
            [this](const QString& p, const HelpFile::Failed&) {
                // Returning true reports the opening as successful, and the failure callback is
                // left uncalled, so a guide that is found leads to no notice.
                paths.push_back(p);
                return true;
            },
            [this](const QString& text, const QString&) { notices.push_back(text); } };
    }
};

TEST(UserGuide, BothLanguagesSitNextToTheProgramAndCoverTheTopics)
{
    struct Case {
        bool chinese;
        const char* lang;
        std::vector<const char*> words; // one per topic, in the guide's own language
    };
    const Case cases[] = {
        { false, "lang=\"en\"",
            { "USB", "Wi-Fi", "udev", "output page", "output strips", "Copy from left to right", "Load Machine Preset",
                ".dxfs", ".dxfa", "Unlock", "Firmware Update", "Do not unplug", "settings.ini", "DeviceIp",
                "10.10.100.254" } },
        { true, "lang=\"zh-CN\"",
            { "USB", "WIFI", "udev", "输出页面", "输出通道条", "从左复制到右", "加载 机器预置场景", ".dxfs", ".dxfa",
                "清除数据", "固件更新", "不要拔下功放", "settings.ini", "DeviceIp", "10.10.100.254" } },
    };
    // Each name is looked for twice, as an id and as a link to it. A renamed section thus fails
    // even if its heading is still there, and so does a section that nothing in the guide links
    // to.
    const QStringList anchors { "connect", "screen", "output", "strips", "mixer", "link", "presets", "files", "lock",
        "firmware", "settings" };
    for (const Case& c : cases) {
        const QString path = HelpFile::FindHelp(HelpFile::SearchFolders(programFolder()), c.chinese);
        // Stops the test unless the guide next to the program is the one found; the content checks
        // below would otherwise read another copy or an empty string.
        ASSERT_EQ(path, HelpFile::HelpPath(programFolder(), c.chinese)) << c.lang;
        const QString html = readText(path);
        EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        EXPECT_TRUE(html.contains(QString::fromLatin1(c.lang)));
        EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // trimmed() allows a final line break, while a guide cut off before its closing tag still
        // fails.
        EXPECT_TRUE(html.trimmed().endsWith(QStringLiteral("</html>")));
        for (const QString& a : anchors) {
            EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(a))) << c.lang << " " << a.toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("href=\"#%1\"").arg(a))) << c.lang << " " << a.toStdString();
        }
        for (const char* w : c.words)
            EXPECT_TRUE(html.contains(QString::fromUtf8(w))) << c.lang << " " << w;
    }
}

TEST(UserGuide, InstalledIntoTheDataFolderBesideThePrograms)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // installComponent answers with a text, and an empty one means success; otherwise the text
    // appears in the failure output.
    ASSERT_EQ(apptest::installComponent(prefix.path(), QStringLiteral("guide")), "");
    const QString bin = QDir(prefix.path()).filePath(QStringLiteral("bin"));
    const QString share = QDir(prefix.path()).filePath(QStringLiteral("share/dsp-tuner"));
    for (bool chinese : { true, false }) {
        const QString installed = HelpFile::HelpPath(share, chinese);
        EXPECT_EQ(readText(installed), readText(HelpFile::HelpPath(programFolder(), chinese)));
        // bin/ itself need not exist: the installed folder is found beside it.
        EXPECT_EQ(HelpFile::FindHelp(HelpFile::SearchFolders(bin), chinese), installed);
    }

    // The folder next to the program comes first; a program elsewhere gets nothing.
    QTemporaryDir elsewhere;
    // Both folders hold an English guide at this point, so only their order in the list decides
    // which path comes back.
    EXPECT_EQ(HelpFile::FindHelp({ programFolder(), share }, false), HelpFile::HelpPath(programFolder(), false));
    EXPECT_TRUE(HelpFile::FindHelp(HelpFile::SearchFolders(elsewhere.path()), false).isEmpty());
}

TEST(UserGuide, HelpMenuOpensTheGuideOfTheLanguageOrSaysItIsMissing)
{
    apptest::RigOptions o;
    o.usbDevice = false;
    apptest::ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    // Saved because the menu command takes the language from this global, which is changed three
    // times below and put back at the end.
    const int language = g_chineseUi;

    Opened found;
    // Must be set before the first command, so that the pick reaches the recorder instead of
    // starting a real desktop opener.
    HelpFile::SetEnvironment(found.environment(HelpFile::SearchFolders(programFolder())));
    g_chineseUi = 0;
    rig.view().OnMenuCommand(ViewMenus::kCmdHelp);
    g_chineseUi = 1;
    rig.view().OnMenuCommand(ViewMenus::kCmdHelp);
    ASSERT_EQ(found.paths.size(), 2u);
    EXPECT_EQ(found.paths[0], HelpFile::HelpPath(programFolder(), false));
    EXPECT_EQ(found.paths[1], HelpFile::HelpPath(programFolder(), true));
    EXPECT_TRUE(found.notices.empty());

    QTemporaryDir empty;
    Opened missing;
    // The only folder searched is an empty one, so the lookup fails before anything is opened, and
    // the English notice is the one result.
    HelpFile::SetEnvironment(missing.environment({ empty.path() }));
    g_chineseUi = 0;
    rig.view().OnMenuCommand(ViewMenus::kCmdHelp);
    EXPECT_TRUE(missing.paths.empty());
    ASSERT_EQ(missing.notices.size(), 1u);
    EXPECT_EQ(missing.notices[0], QStringLiteral("Not find help file!"));

    // The environment set last still points into a local of this test, so it is replaced before
    // that local is destroyed.
    HelpFile::SetEnvironment({});
    g_chineseUi = language;
}

} // namespace
