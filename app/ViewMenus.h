#pragma once
// The main view's two popup menus: the preset menu (menu 112, opened by button
// 8801) and the settings menu (menu 113, button 8802). Each item carries its
// command id; picking it posts WM_COMMAND (command, 0) to the view's message
// target, where the view's handler for that command runs. The texts are the
// string-table pairs of the language and are set again at every language switch.

#include "platform/Messages.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <map>

class QAction;
class QMenu;
class QWidget;

struct ViewMenuItem {
    int position; // in the popup; separators occupy the positions between
    int command;
    int stringCn;
    int stringEn;
    bool needsConnection; // only the preset menu's machine items
};

class ViewMenus : public QObject {
    Q_OBJECT
public:
    static constexpr int kPresetMenuId = 112;
    static constexpr int kSettingsMenuId = 113;
    static constexpr int kPresetMenuButton = 8801;
    static constexpr int kSettingsMenuButton = 8802;
    static constexpr int kPopupGapPx = 2;
    static constexpr int kChineseLocaleId = 2052;

    static constexpr int kCmdLoadMachinePreset = 720;
    static constexpr int kCmdSaveMachinePreset = 721;
    static constexpr int kCmdDeleteMachinePreset = 722;
    static constexpr int kCmdReadPresetFile = 723;
    static constexpr int kCmdReadAllPresetsFile = 724;
    static constexpr int kCmdSavePresetFile = 725;
    static constexpr int kCmdSaveAllPresetsFile = 726;
    static constexpr int kCmdFirmwareUpdate = 727;
    static constexpr int kCmdAdvanced = 728;
    static constexpr int kCmdLanguage = 729;
    static constexpr int kCmdHelp = 730;
    static constexpr int kCmdAbout = 731;
    static constexpr int kCmdFactoryReset = 32775;

    static constexpr int kStrPresetCn = 6100; // + (command - 720)
    static constexpr int kStrSettingsCn = 6110; // + (command - 727)
    static constexpr int kStrPresetEn = 6120;
    static constexpr int kStrSettingsEn = 6130;
    static constexpr int kStrFactoryResetCn = 61446;
    static constexpr int kStrFactoryResetEn = 61447;

    // Positions 0..8 of menu 112, 3 and 6 being separators.
    static const std::array<ViewMenuItem, 7> kPresetItems;
    // Menu 113 from the top.
    static const std::array<ViewMenuItem, 6> kSettingsItems;

    // The commands go to `target` (the view); `owner` parents the menus.
    explicit ViewMenus(plat::MessageTarget* target, QWidget* owner = nullptr);
    ~ViewMenus() override;

    QMenu* PresetMenu() const { return m_preset; }
    QMenu* SettingsMenu() const { return m_settings; }
    QAction* Action(int command) const;

    // Texts of both menus in the language; the language item names the other
    // language ("中文" for English texts when the system locale is Chinese).
    void ApplyLanguage(bool chinese, bool systemLocaleChinese);
    // Positions 0, 1, 2, 7 and 8 of menu 112 are live only while connected; while
    // not, they cannot be picked but are drawn as the others (not greyed).
    void UpdatePresetMenuState(bool connected);

    // Where a popup of `button` opens: its left edge, 2 pixels below its bottom
    // (global coordinates of the button's window rectangle).
    static QPoint PopupPosition(const QRect& buttonRect);
    static QRect WindowRect(const QWidget* button);
    // Opens the menus under their buttons (non-blocking).
    void OnPresetMenuButton(const QWidget* button, bool connected);
    void OnSettingsButton(const QWidget* button);

    // The string table of the menus.
    static QString StringText(int stringId);
    static QString ItemText(int command, bool chinese, bool systemLocaleChinese);
    static bool SystemLocaleIsChinese();

private:
    QAction* addItem(QMenu* menu, int command);

    plat::MessageTarget* m_target;
    QMenu* m_preset = nullptr;
    QMenu* m_settings = nullptr;
    std::map<int, QAction*> m_actions;
};
