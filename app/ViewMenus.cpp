/*
 * Builds the two popup menus from constant item tables and turns each pick into a WM_COMMAND for
 * the target. The constructor creates the actions without text and records them by command id;
 * ApplyLanguage then fills in the texts, and can do so again at any time without rebuilding the
 * menus. Enabling items and changing texts both go through that one map, so a command id may stand
 * in the tables only once.
 */
#include "app/ViewMenus.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QWidget>

namespace {

// Texts are UTF-8, and an ampersand marks the letter that picks the item from the keyboard. Each
// English id is its Chinese one plus 20, except the factory reset pair, which is adjacent.
struct StringEntry {
    int id;
    const char* text;
};

// The string table entries of the two menus.
constexpr StringEntry kStrings[] = {
    { 6100, "加载 机器预置场景(&E)" },
    { 6101, "另存为 机器预置场景(&I)" },
    { 6102, "删除 机器预置场景(&D)" },
    { 6103, "加载 电脑上场景文件(&O)" },
    { 6104, "加载 整机场景" },
    { 6105, "另存为 电脑上场景文件(&S)" },
    { 6106, "保存 整机场景" },
    { 6110, "固件更新" },
    { 6111, "高级" },
    { 6112, "English" },
    { 6113, "帮助(&F)" },
    { 6114, "关于(&A)..." },
    { 6120, "Load Machine Preset(&E)" },
    { 6121, "Save As Machine Preset(&I)" },
    { 6122, "Delete Machine Preset(&D)" },
    { 6123, "Load PC Presets File(&O)" },
    { 6124, "Load All Presets" },
    { 6125, "Save As PC Presets File(&S)" },
    { 6126, "Save All Presets" },
    { 6130, "Firmware Update" },
    { 6131, "Advanced" },
    { 6132, "Chinese" },
    { 6133, "Help(&F)" },
    { 6134, "About(&A)" },
    { 61446, "恢复出厂设置" },
    { 61447, "Restore factory settings" },
};

constexpr const char* kLanguageItemLocaleChinese = "中文";

// Derives both string ids from the command's distance to the first preset command: 724 gives 6104
// and 6124. The string ids must therefore keep the order of the command ids, whatever the
// positions in the popup.
constexpr ViewMenuItem presetItem(int position, int command, bool connected)
{
    return { position, command, ViewMenus::kStrPresetCn + (command - ViewMenus::kCmdLoadMachinePreset),
        ViewMenus::kStrPresetEn + (command - ViewMenus::kCmdLoadMachinePreset), connected };
}

// Same scheme counted from the firmware command: 729 gives 6112 and 6132. Factory reset, at 32775,
// lies far outside this run, so its table entry names its strings directly.
constexpr ViewMenuItem settingsItem(int position, int command)
{
    return { position, command, ViewMenus::kStrSettingsCn + (command - ViewMenus::kCmdFirmwareUpdate),
        ViewMenus::kStrSettingsEn + (command - ViewMenus::kCmdFirmwareUpdate), false };
}

} // namespace

const std::array<ViewMenuItem, 7> ViewMenus::kPresetItems = {
    presetItem(0, kCmdLoadMachinePreset, true),
    presetItem(1, kCmdSaveMachinePreset, true),
    presetItem(2, kCmdDeleteMachinePreset, true),
    presetItem(4, kCmdReadPresetFile, false),
    presetItem(5, kCmdSavePresetFile, false),
    presetItem(7, kCmdReadAllPresetsFile, true),
    presetItem(8, kCmdSaveAllPresetsFile, true),
};

const std::array<ViewMenuItem, 6> ViewMenus::kSettingsItems = {
    settingsItem(0, kCmdLanguage),
    settingsItem(1, kCmdAdvanced),
    settingsItem(2, kCmdFirmwareUpdate),
    settingsItem(3, kCmdHelp),
    settingsItem(4, kCmdAbout),
    ViewMenuItem { 5, kCmdFactoryReset, kStrFactoryResetCn, kStrFactoryResetEn, false },
};

ViewMenus::ViewMenus(plat::MessageTarget* target, QWidget* owner)
    : QObject(owner)
    , m_target(target)
    , m_preset(new QMenu(owner))
    , m_settings(new QMenu(owner))
{
    // Next free position in the popup. After the item at 2 it is 3, so the item at 4 first gets
    // one separator; the same happens at 6 before the item at 7. This needs the table sorted by
    // position.
    int next = 0;
    for (const auto& item : kPresetItems) {
        // The positions skipped are the separators.
        for (; next < item.position; ++next)
            m_preset->addSeparator();
        addItem(m_preset, item.command);
        next = item.position + 1;
    }
    for (const auto& item : kSettingsItems)
        addItem(m_settings, item.command);
    // The machine items are disabled while unconnected but keep their normal look.
    m_preset->setStyleSheet(QStringLiteral("QMenu::item:disabled { color: palette(text); }"));
    // The actions have empty texts until this call; the menus start in Chinese.
    ApplyLanguage(true, SystemLocaleIsChinese());
}

ViewMenus::~ViewMenus()
{
    // Without an owner the menus are ours to delete.
    if (m_preset->parent() == nullptr)
        delete m_preset;
    if (m_settings->parent() == nullptr)
        delete m_settings;
}

QAction* ViewMenus::addItem(QMenu* menu, int command)
{
    QAction* action = menu->addAction(QString());
    // The menu owns the action; the map only points to it.
    m_actions[command] = action;
    // Each item runs its command once per pick, through the view's message handler.
    connect(action, &QAction::triggered, this, [this, command] {
        // Without a target a pick does nothing.
        if (m_target != nullptr)
            m_target->post(plat::WM_COMMAND, static_cast<plat::WParam>(command), 0);
    });
    return action;
}

// Null for a command that is in neither menu.
QAction* ViewMenus::Action(int command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

QString ViewMenus::StringText(int stringId)
{
    for (const auto& entry : kStrings)
        if (entry.id == stringId)
            return QString::fromUtf8(entry.text);
    return {};
}

QString ViewMenus::ItemText(int command, bool chinese, bool systemLocaleChinese)
{
    // Only this case leaves the string table: English texts on a Chinese system show the language
    // item in Chinese characters. English texts on another system give "Chinese" (6132), and
    // Chinese texts give "English" (6112).
    if (command == kCmdLanguage && !chinese && systemLocaleChinese)
        return QString::fromUtf8(kLanguageItemLocaleChinese);
    const auto textOf
        = [chinese](const ViewMenuItem& item) { return StringText(chinese ? item.stringCn : item.stringEn); };
    for (const auto& item : kPresetItems)
        if (item.command == command)
            return textOf(item);
    for (const auto& item : kSettingsItems)
        if (item.command == command)
            return textOf(item);
    return {};
}

bool ViewMenus::SystemLocaleIsChinese()
{
    // Locale 2052 is Chinese as written in mainland China.
    const QLocale locale = QLocale::system();
    // Both parts must match: a Chinese locale of another territory, such as Taiwan, gives false.
    return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China;
}

void ViewMenus::ApplyLanguage(bool chinese, bool systemLocaleChinese)
{
    for (const auto& [command, action] : m_actions)
        action->setText(ItemText(command, chinese, systemLocaleChinese));
}

void ViewMenus::UpdatePresetMenuState(bool connected)
{
    // The lookup needs no null test, as the constructor made an action for every entry of this
    // table.
    for (const auto& item : kPresetItems)
        if (item.needsConnection)
            Action(item.command)->setEnabled(connected);
}

// Adds the height to the top because QRect::bottom() is one less: top 10 and height 30 give a
// bottom() of 39, but the popup opens at 40 + 2 = 42.
QPoint ViewMenus::PopupPosition(const QRect& buttonRect)
{
    // A window rectangle's bottom is the first row below the window.
    return { buttonRect.left(), buttonRect.top() + buttonRect.height() + kPopupGapPx };
}

QRect ViewMenus::WindowRect(const QWidget* button)
{
    // The empty rectangle makes the popup open at (0, 2) of the screen instead of failing.
    if (button == nullptr)
        return {};
    return { button->mapToGlobal(QPoint(0, 0)), button->size() };
}

void ViewMenus::OnPresetMenuButton(const QWidget* button, bool connected)
{
    // Set before the popup opens, so that the machine items match the connection at the moment of
    // the click.
    UpdatePresetMenuState(connected);
    m_preset->popup(PopupPosition(WindowRect(button)));
}

void ViewMenus::OnSettingsButton(const QWidget* button)
{
    m_settings->popup(PopupPosition(WindowRect(button)));
}
