#include "app/LanguageSwitch.h"
#include "app/RegistrySettings.h"
#include "app/ViewMenus.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
    const Case cases[] = {
        { nullptr, 1, 1, "Chinese" },
        { nullptr, 0, 0, "English" },
        { "", 1, 1, "Chinese" },
        { "English", 1, 0, "English" },
        { "Chinese", 0, 1, "Chinese" },
    };
    for (const auto& c : cases) {
        fs::remove(iniPath());
        if (c.stored != nullptr) {
            plat::Settings store(iniPath());
            store.createKey(RegistrySettings::kKeyDspMcu);
            store.writeString(RegistrySettings::kKeyDspMcu, RegistrySettings::kValueLanguage, c.stored);
        }
        RegistrySettings settings = make();
        g_languageName.clear();
        g_chineseUi = c.chineseBefore;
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
    EXPECT_STREQ(LanguageSwitch::ConnectionLabelText(true, false), "Connected device");
    EXPECT_STREQ(LanguageSwitch::ConnectionLabelText(false, true), "未连接设备");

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
