#pragma once
// What the items of the view's two menus do. The view hands every WM_COMMAND of a
// menu item to OnCommand; each item's action runs once per pick and nothing else
// runs it. The actions that belong to other windows (files, dialogs, the language)
// are given as handlers, so the table can be run without the view.

#include <functional>
#include <map>

class PresetOps;
class QWidget;

class ViewMenuCommands {
public:
    using Action = std::function<void()>;

    struct Handlers {
        // Machine-preset dialog, modal, mode 0 load, 1 save as, 2 delete.
        std::function<void(int mode)> machinePresetDialog;
        Action readPresetFile; // ReadPresetFile
        Action savePresetFile; // SavePresetFile
        Action readAllPresetsFile; // ReadAllPresetsFile
        Action saveAllPresetsFile; // ReadAllPresetsFromDevice into a chosen file
        Action advanced; // CInputNoise, modal
        Action firmwareUpdate; // firmware upgrade dialog
        Action toggleLanguage; // ToggleLanguage(1)
        Action help; // HelpFile::OnHelpMenu
        Action about; // CVersionDlg, modal
        Action factoryReset; // CINIT::OnFactoryReset
    };

    explicit ViewMenuCommands(Handlers handlers);

    // True when `command` is a menu item's (its action has run, when given).
    bool OnCommand(int command);

    void OnLoadMachinePreset() { OnCommand(720); }
    void OnSaveMachinePreset() { OnCommand(721); }
    void OnDeleteMachinePreset() { OnCommand(722); }
    void OnReadPresetFileMenu() { OnCommand(723); }
    void OnReadAllPresetsFileMenu() { OnCommand(724); }
    void OnSavePresetFileMenu() { OnCommand(725); }
    void OnSaveAllPresetsFileMenu() { OnCommand(726); }
    void OnAdvancedMenu() { OnCommand(728); }
    void OnLanguageMenu() { OnCommand(729); }
    void OnHelpMenu() { OnCommand(730); }
    void OnAboutMenu() { OnCommand(731); }
    void OnFactoryReset() { OnCommand(32775); }

    // The machine-preset dialog of the view: modal in `mode`, with the view's
    // connected flag (through `ops`); g_programDlg is cleared afterwards.
    static void RunMachinePresetDialog(QWidget* parent, PresetOps& ops, int mode);

private:
    std::map<int, Action> m_actions;
};
