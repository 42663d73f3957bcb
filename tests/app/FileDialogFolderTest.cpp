// Where the PC file dialogs start when the remembered folder and the documents
// folder are gone: in a folder that exists, with no file name typed, and the
// remembered folder corrected.

#include "tests/app/ProgramRig.h"

#include "app/RegistrySettings.h"
#include "app/ViewMenus.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using apptest::ProgramRig;
using apptest::RigOptions;

TEST(FileDialogFolderTest, DialogsStartInAFolderThatExistsWithNoNameTyped)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    // The desktop names a documents folder that was never made (the rig's
    // XDG_CONFIG_HOME is its own folder).
    const std::string documents = rig.dir + "/never-made/Documents";
    {
        std::ofstream dirs(rig.dir + "/user-dirs.dirs");
        dirs << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
    }
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QString::fromStdString(documents));
    const std::string kept = rig.dir + "/all-presets";
    std::filesystem::create_directory(kept);
    {
        plat::Settings settings;
        settings.writeString(RegistrySettings::kKeyPcFile, RegistrySettings::kValueFilePath, rig.dir + "/deleted");
        settings.writeString(RegistrySettings::kKeyPcFile, RegistrySettings::kValueAllFilePath, kept);
        settings.writeString(RegistrySettings::kKeyPcFile, RegistrySettings::kValueMapPath, documents);
    }
    ASSERT_TRUE(rig.start());

    QStringList asked;
    rig.view().SetFileChooser([&](bool, const QString&, const QString&, const QString& start) {
        asked << start;
        return QString(); // cancelled
    });
    const QString home = QDir::homePath();
    struct Case {
        const char* what;
        std::function<void()> run;
        QString start;
        const char* value;
    };
    const Case cases[] = {
        { "save preset", [&] { rig.view().OnMenuCommand(ViewMenus::kCmdSavePresetFile); }, home,
            RegistrySettings::kValueFilePath },
        { "read preset", [&] { rig.view().OnMenuCommand(ViewMenus::kCmdReadPresetFile); }, home,
            RegistrySettings::kValueFilePath },
        { "read all presets", [&] { rig.view().OnMenuCommand(ViewMenus::kCmdReadAllPresetsFile); },
            QString::fromStdString(kept), RegistrySettings::kValueAllFilePath },
        { "save output map", [&] { rig.view().SaveOutputMapFile(); }, home, RegistrySettings::kValueMapPath },
        { "read output map", [&] { rig.view().ReadOutputMapFile(); }, home, RegistrySettings::kValueMapPath },
    };
    for (const Case& c : cases) {
        asked.clear();
        c.run();
        ASSERT_EQ(asked.size(), 1) << c.what;
        // An existing folder alone: the dialog opens in it with an empty name.
        EXPECT_EQ(asked.front(), c.start) << c.what;
        EXPECT_TRUE(QFileInfo(asked.front()).isDir()) << c.what;
        const auto value = plat::Settings().readString(RegistrySettings::kKeyPcFile, c.value);
        ASSERT_TRUE(value.has_value()) << c.what;
        EXPECT_TRUE(QFileInfo(QString::fromStdString(*value)).isDir()) << c.what << ": " << *value;
    }
    EXPECT_TRUE(rig.notices().empty());
}

} // namespace
