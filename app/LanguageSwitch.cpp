/*
 * Switches the user interface between Chinese and English and holds the texts and picture numbers
 * for both. g_chineseUi is the shared state: ToggleLanguage flips it, ChooseStoredLanguage sets it
 * from the saved name, and ApplyLanguage carries it through the hooks and menus. The hooks get no
 * language argument, so the flag has to be right before ApplyLanguage runs. The static lookups
 * take the language as a parameter and touch no shared state.
 */
#include "app/LanguageSwitch.h"

#include "app/RegistrySettings.h"
#include "app/ViewMenus.h"
#include "model/Globals.h"

#include <utility>

namespace {

// The pressed picture also serves as all three checked ones: 4310, 4311, 4312 becomes 4310, 4311,
// 4312, 4312, 4312, 4312.
constexpr ButtonBitmaps sameChecked(int normal, int hover, int pressed)
{
    return { normal, hover, pressed, pressed, pressed, pressed };
}

constexpr ButtonBitmaps firstThenRest(int first, int rest)
{
    return { first, rest, rest, rest, rest, rest };
}

const std::array<LanguageBitmapRow, 8> kRows = { {
    { LanguageSwitch::kPage1Button, sameChecked(4310, 4311, 4312), sameChecked(4300, 4301, 4302) },
    { LanguageSwitch::kPage0Button, sameChecked(4313, 4314, 4315), sameChecked(4303, 4304, 4305) },
    { LanguageSwitch::kPage2Button, sameChecked(4316, 4317, 4318), sameChecked(4306, 4307, 4308) },
    { LanguageSwitch::kMixerPageButton, { 1011, 1010, 1012, 1012, 1016, 1011 },
        { 1013, 1014, 1015, 1015, 1017, 1013 } },
    { LanguageSwitch::kLockButton, { 1125, 1126, 1126, 1127, 1128, 1128 }, { 1129, 1130, 1130, 1131, 1210, 1210 } },
    { LanguageSwitch::kLeftRightLinkButton, { 1138, 1139, 1140, 1140, 1141, 1138 },
        { 1142, 1143, 1144, 1144, 1145, 1142 } },
    { LanguageSwitch::kPresetMenuButton, firstThenRest(8701, 8710), firstThenRest(8720, 8730) },
    { LanguageSwitch::kSettingsMenuButton, firstThenRest(8702, 8711), firstThenRest(8721, 8731) },
} };

const std::array<const char*, LanguageSwitch::kSourceListItems> kSourceItemsCn
    = { "高电平", "低电平", "光纤", "蓝牙", "播放器", "关闭" };
const std::array<const char*, LanguageSwitch::kSourceListItems> kSourceItemsEn
    = { "Hi.Level", "AUX", "Optical", "Phone", "Player", "OFF" };

constexpr const char* kCustomCn = "自定义";
constexpr const char* kCustomEn = "Custom";

} // namespace

// The system locale is kept apart from the interface language; ApplyLanguage hands both to the
// menus.
LanguageSwitch::LanguageSwitch(RegistrySettings* settings, ViewMenus* menus, Hooks hooks)
    : m_settings(settings)
    , m_menus(menus)
    , m_hooks(std::move(hooks))
    , m_localeChinese(ViewMenus::SystemLocaleIsChinese())
{
}

void LanguageSwitch::ToggleLanguage(int toggle)
{
    // Any nonzero flag counts as Chinese, so it is reduced to 1 before the subtraction: 5 gives 0,
    // where a plain 1 - 5 would stay nonzero. Another toggle value leaves the language alone and
    // just applies it again.
    if (toggle == 1)
        g_chineseUi = 1 - (g_chineseUi != 0 ? 1 : 0);
    ApplyLanguage();
    if (m_hooks.repaint)
        m_hooks.repaint();
}

void LanguageSwitch::ApplyLanguage()
{
    const bool chinese = g_chineseUi != 0;
    // Set ahead of SaveFirmwareSettings below, so the name in memory already matches the flag when
    // the settings are stored.
    g_languageName = LanguageName(chinese);
    if (m_hooks.applyViewControls)
        m_hooks.applyViewControls();
    // Both menus, the factory-reset item and the language item with them.
    if (m_menus != nullptr)
        m_menus->ApplyLanguage(chinese, m_localeChinese);
    if (m_hooks.applyStrips)
        m_hooks.applyStrips();
    // Stored at once, so the next start comes up in this language.
    if (m_settings != nullptr)
        m_settings->SaveFirmwareSettings();
    if (m_hooks.applyPages)
        m_hooks.applyPages();
}

// Settles only the flag and the name; no hook or menu is called, so what is on screen changes only
// once ApplyLanguage runs.
void LanguageSwitch::ChooseStoredLanguage()
{
    if (m_settings != nullptr)
        m_settings->LoadFirmwareSettings();
    if (g_languageName.empty()) {
        g_languageName = LanguageName(g_chineseUi != 0);
        if (m_settings != nullptr)
            m_settings->SaveFirmwareSettings();
        return;
    }
    g_chineseUi = g_languageName == kChinese ? 1 : 0;
}

const std::array<LanguageBitmapRow, 8>& LanguageSwitch::BitmapRows()
{
    return kRows;
}

const LanguageBitmapRow* LanguageSwitch::BitmapRow(int control)
{
    for (const auto& row : kRows)
        if (row.control == control)
            return &row;
    return nullptr;
}

// A control without a row, such as the connect button 1413, gets six zeros.
ButtonBitmaps LanguageSwitch::Bitmaps(int control, bool chinese)
{
    const LanguageBitmapRow* row = BitmapRow(control);
    if (row == nullptr)
        return {};
    return chinese ? row->cn : row->en;
}

std::array<int, 3> LanguageSwitch::ConnectBitmaps(bool synced, bool chinese)
{
    if (synced)
        return chinese ? std::array<int, 3> { 8741, 8750, 8750 } : std::array<int, 3> { 8743, 8752, 8752 };
    return chinese ? std::array<int, 3> { 8751, 8740, 8740 } : std::array<int, 3> { 8753, 8742, 8742 };
}

const char* LanguageSwitch::ConnectionLabelText(bool synced, bool chinese)
{
    if (synced)
        return chinese ? "已连接设备" : "Connected device";
    return chinese ? "未连接设备" : "Not connected devices";
}

const std::array<const char*, LanguageSwitch::kSourceListItems>& LanguageSwitch::SourceListItems(bool chinese)
{
    return chinese ? kSourceItemsCn : kSourceItemsEn;
}

// `chinese` is the language after the switch. With a synchronised device and preset 0, "Custom"
// turns into the Chinese word when it is true; with preset 3 the label comes back unchanged, as
// does one already in the new language.
std::string LanguageSwitch::PresetNameAfterSwitch(
    const std::string& label, bool synced, int currentPreset, bool chinese)
{
    if (!synced || currentPreset != 0)
        return label;
    if (chinese && label == kCustomEn)
        return kCustomCn;
    if (!chinese && label == kCustomCn)
        return kCustomEn;
    return label;
}
