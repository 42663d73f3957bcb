// The view's settings over the settings file: first start, round trips, the
// decimal line setting, missing and unreadable values, the USB key and failures.
#include "app/RegistrySettings.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the settings class against an INI file in a temporary folder made for each test, and checks
// both its getters and what reached the file. make() and store() build a new object on the same
// path at each call, so a value set through one is seen by another only if it was written. The
// line setting, language and firmware name are globals that the settings class loads into and
// saves from, so the fixture keeps their values before a test and puts them back after it. A test
// that saves changed values must first let the class create its keys, because saving the line or
// firmware settings never creates one.
class RegistrySettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_dir.isValid());
        m_docs = (fs::path(m_dir.path().toStdString()) / "Documents").string();
        fs::create_directories(m_docs);
        m_savedLine = g_lineSetting;
        m_savedLanguage = g_languageName;
        m_savedFirmware = g_firmwareName;
    }
    void TearDown() override
    {
        g_lineSetting = m_savedLine;
        g_languageName = m_savedLanguage;
        g_firmwareName = m_savedFirmware;
        // The write-failure test installs a sink that refers to its own local variables, so it
        // must not stay installed for later tests.
        plat::setNoticeSink({});
    }
    std::string iniPath() const { return (fs::path(m_dir.path().toStdString()) / "settings.ini").string(); }
    RegistrySettings make() const { return RegistrySettings(plat::Settings(iniPath()), m_docs); }
    plat::Settings store() const { return plat::Settings(iniPath()); }
    // Creates the folder as well as naming it, because a stored folder that doesn't exist is
    // replaced by the documents folder when it is loaded.
    std::string folder(const char* name) const
    {
        const auto p = (fs::path(m_dir.path().toStdString()) / name).string();
        fs::create_directories(p);
        return p;
    }

    QTemporaryDir m_dir;
    std::string m_docs;
    // Has an initial value because TearDown copies it to the global even when SetUp stopped before
    // saving the real one.
    int m_savedLine = 1;
    std::string m_savedLanguage;
    std::string m_savedFirmware;
};

} // namespace

TEST_F(RegistrySettingsTest, FirstStartCreatesEveryKeyWithItsDefault)
{
    g_languageName = "English"; // as the first showing chose it from the locale
    g_firmwareName.clear();
    g_lineSetting = 1;
    RegistrySettings s = make();
    // With no key in the file yet, this one call stores the documents folder under all four names,
    // whatever the kind.
    s.SaveFolderSetting(RegistrySettings::kKindNone);
    s.LoadFirmwareSettings();
    s.LoadLineSetting();
    s.EnsureUsbKey();

    const plat::Settings st = store();
    // The fallback "?" is never a stored value here, so a missing entry can't pass for an empty or
    // default one.
    for (const char* name : { "File_Path", "AllFile_Path", "Map_Path", "Hex" })
        EXPECT_EQ(st.readString("PC_File", name, "?"), m_docs) << name;
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(s.Folder(kind), m_docs);
    EXPECT_EQ(st.readString("DspMcu", "Name", "?"), "");
    EXPECT_EQ(st.readString("DspMcu", "Path", "?"), m_docs);
    EXPECT_EQ(st.readString("DspMcu", "Language", "?"), "English");
    EXPECT_EQ(st.readString("Line_Set", "Line_Set", "?"), "1");
    EXPECT_TRUE(st.keyExists("USB"));
    EXPECT_TRUE(st.valueNames("USB").empty());
    EXPECT_EQ(s.WriteFailures(), 0);

    // Loading a kind from a fresh file also writes all four folders.
    QTemporaryDir other;
    // Needs a file of its own: the first one already holds the folder key, so a load there would
    // not show the key being created.
    RegistrySettings fresh(plat::Settings(other.filePath("s.ini").toStdString()), m_docs);
    fresh.LoadFolderSetting(RegistrySettings::kKindMap);
    EXPECT_EQ(plat::Settings(other.filePath("s.ini").toStdString()).readString("PC_File", "AllFile_Path", "?"), m_docs);
}

TEST_F(RegistrySettingsTest, ValuesRoundTripThroughTheFile)
{
    RegistrySettings s = make();
    // These three calls create the keys. Without them the saves of the firmware and line settings
    // below would write nothing.
    s.SaveFolderSetting(0);
    s.LoadFirmwareSettings();
    s.LoadLineSetting();
    const std::string presets = folder("presets"), all = folder("all"), maps = folder("maps"), fw = folder("fw");
    s.SetFolder(1, presets);
    s.SetFolder(2, all);
    s.SetFolder(3, maps);
    for (int kind = 1; kind <= 3; ++kind)
        s.SaveFolderSetting(kind);
    s.SetFirmwareFolder(fw);
    g_firmwareName = "dsp 固件.hex";
    g_languageName = "Chinese";
    s.SaveFirmwareSettings();
    g_lineSetting = 0;
    int redraws = 0;
    s.SetCurveRedraw([&] { ++redraws; });
    s.SaveLineSetting();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(store().readString("Line_Set", "Line_Set", "?"), "0");

    // The globals are changed from what was saved, so the checks below pass only if the loads
    // really bring the values back from the file.
    g_firmwareName.clear();
    g_languageName.clear();
    g_lineSetting = 1;
    RegistrySettings back = make();
    for (int kind = 1; kind <= 3; ++kind)
        back.LoadFolderSetting(kind);
    back.LoadFirmwareSettings();
    back.LoadLineSetting();
    EXPECT_EQ(back.Folder(1), presets);
    EXPECT_EQ(back.Folder(2), all);
    EXPECT_EQ(back.Folder(3), maps);
    EXPECT_EQ(back.FirmwareFolder(), fw);
    EXPECT_EQ(g_firmwareName, "dsp 固件.hex");
    EXPECT_EQ(g_languageName, "Chinese");
    EXPECT_EQ(g_lineSetting, 0);
}

TEST_F(RegistrySettingsTest, LineSettingIsDecimalTextAndBadTextGivesTheDefault)
{
    struct Case {
        const char* text; // nullptr: the value is missing from an existing key
        int expected;
    };
    // Blanks around the number are ignored and a leading zero doesn't mean octal: "010" gives 10,
    // not 8. Text that is not a number to its end is refused whole, so "0x10" gives the default 1
    // and not the 0 before the x. 99999999999 doesn't fit a 32-bit int and also gives 1.
    const Case cases[] = {
        { "7", 7 },
        { "0", 0 },
        { " 12 ", 12 },
        { "-3", -3 },
        { "010", 10 },
        { "0x10", 1 },
        { "abc", 1 },
        { "", 1 },
        { "99999999999", 1 },
        { nullptr, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        plat::Settings st = store();
        // Removing and recreating the key clears the previous case's value, so the nullptr case
        // finds a key that exists but is empty.
        st.removeKey("Line_Set");
        st.createKey("Line_Set");
        if (c.text != nullptr)
            st.writeString("Line_Set", "Line_Set", c.text);
        // 5 is not among the expected results, so a load that left the global alone would fail in
        // each case.
        g_lineSetting = 5;
        make().LoadLineSetting();
        EXPECT_EQ(g_lineSetting, c.expected);
    }
    // A key that is missing is created from the current value.
    store().removeKey("Line_Set");
    // 3 differs from the default 1, which shows that a missing key keeps the current value, while
    // a missing value in an existing key resets it.
    g_lineSetting = 3;
    make().LoadLineSetting();
    EXPECT_EQ(g_lineSetting, 3);
    EXPECT_EQ(store().readString("Line_Set", "Line_Set", "?"), "3");
    // Saving never creates the key, but the curve is redrawn all the same.
    store().removeKey("Line_Set");
    int redraws = 0;
    RegistrySettings s = make();
    s.SetCurveRedraw([&] { ++redraws; });
    s.SaveLineSetting();
    EXPECT_FALSE(store().keyExists("Line_Set"));
    EXPECT_EQ(redraws, 1);
}

TEST_F(RegistrySettingsTest, FoldersThatAreGoneFallBackToTheDocumentsFolder)
{
    make().SaveFolderSetting(0);
    make().LoadFirmwareSettings();
    const std::string gone = folder("gone");
    plat::Settings st = store();
    st.writeString("PC_File", "File_Path", gone);
    // No folder has this 300-character name, so this tests an overlong value as well as a missing
    // folder.
    st.writeString("PC_File", "Map_Path", std::string(300, 'x'));
    st.removeValue("PC_File", "AllFile_Path");
    st.writeString("DspMcu", "Path", gone);
    st.removeValue("DspMcu", "Name");
    fs::remove(gone);

    // A stale name that must be cleared: with the Name value missing, the load empties the global
    // and doesn't keep what was there.
    g_firmwareName = "old.hex";
    RegistrySettings s = make();
    s.LoadFolderSetting(1);
    s.LoadFolderSetting(2);
    s.LoadFolderSetting(3);
    s.LoadFirmwareSettings();
    EXPECT_EQ(s.Folder(1), m_docs);
    EXPECT_EQ(s.Folder(2), m_docs);
    EXPECT_EQ(s.Folder(3), m_docs);
    EXPECT_EQ(s.FirmwareFolder(), m_docs);
    EXPECT_EQ(g_firmwareName, "");
    // The file-dialog folders are corrected in the file; the firmware folder is not.
    EXPECT_EQ(store().readString("PC_File", "File_Path", "?"), m_docs);
    EXPECT_EQ(store().readString("PC_File", "AllFile_Path", "?"), m_docs);
    EXPECT_EQ(store().readString("PC_File", "Map_Path", "?"), m_docs);
    EXPECT_EQ(store().readString("DspMcu", "Path", "?"), gone);

    // Without its key, saving the firmware settings writes nothing.
    store().removeKey("DspMcu");
    s.SaveFirmwareSettings();
    EXPECT_FALSE(store().keyExists("DspMcu"));

    EXPECT_EQ(RegistrySettings::IsFolderMissing(m_docs), 0);
    EXPECT_EQ(RegistrySettings::IsFolderMissing(gone), 1);
    EXPECT_EQ(RegistrySettings::IsFolderMissing(iniPath()), 1); // a file, not a folder
    EXPECT_EQ(RegistrySettings::IsFolderMissing(""), 1);
}

TEST_F(RegistrySettingsTest, UsbKeyResetDropsEveryMarkAndDeleteReportsItself)
{
    RegistrySettings s = make();
    s.EnsureUsbKey();
    store().writeString("USB", "dev-a", "0");
    store().writeString("USB", "dev-b", "0");
    // A second call on an existing key must leave its marks alone; only the reset below drops
    // them.
    s.EnsureUsbKey();
    EXPECT_EQ(store().valueNames("USB").size(), 2u);
    s.ResetUsbKey();
    EXPECT_TRUE(store().keyExists("USB"));
    EXPECT_TRUE(store().valueNames("USB").empty());
    // Returns 1 when there was a key to delete and 0 when there was none, as the repeated call
    // shows.
    EXPECT_EQ(s.DeleteUsbKey(), 1);
    EXPECT_FALSE(store().keyExists("USB"));
    EXPECT_EQ(s.DeleteUsbKey(), 0);
}

TEST_F(RegistrySettingsTest, WriteFailuresAreTracedAndToldOnce)
{
    std::mutex m;
    std::vector<plat::NoticeRequest> notices;
    // The sink appends under the mutex and the checks below take the same mutex, so the vector is
    // guarded whichever thread delivers the notice.
    plat::setNoticeSink([&](const plat::NoticeRequest& r) {
        std::lock_guard lock(m);
        notices.push_back(r);
    });
    // A settings file whose folder is a plain file cannot be written.
    const auto blocker = fs::path(m_dir.path().toStdString()) / "blocker";
    std::ofstream(blocker) << "x";
    RegistrySettings s(plat::Settings((blocker / "settings.ini").string()), m_docs);
    s.SetFolder(1, folder("elsewhere"));
    s.SaveFolderSetting(1);
    s.LoadFirmwareSettings();
    s.LoadLineSetting();
    EXPECT_GT(s.WriteFailures(), 1);
    // The folder set above exists but is not kept: after the failed save the getter gives the
    // documents folder again.
    EXPECT_EQ(s.Folder(1), m_docs);
    std::lock_guard lock(m);
    // Several writes failed, yet the user gets one notice; the count goes on rising without
    // further notices.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, plat::kCodePromptTimed);
    EXPECT_FALSE(notices[0].text.empty());
}
