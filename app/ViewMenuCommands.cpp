/*
 * Keeps a table from the menus' command ids to the handlers given at construction, and OnCommand
 * looks a command up there and runs its handler.
 */
#include "app/ViewMenuCommands.h"

#include "app/CProgramDlg.h"
#include "app/ViewMenus.h"

#include <utility>

ViewMenuCommands::ViewMenuCommands(Handlers h)
{
    // Binds one mode to the shared dialog handler, copied because three entries use it. The
    // resulting action is never empty itself, so an absent handler has to be tested inside it.
    auto machine = [run = h.machinePresetDialog](int mode) -> Action {
        return [run, mode] {
            if (run)
                run(mode);
        };
    };
    m_actions = {
        { ViewMenus::kCmdLoadMachinePreset, machine(CProgramDlg::ModeLoad) },
        { ViewMenus::kCmdSaveMachinePreset, machine(CProgramDlg::ModeSave) },
        { ViewMenus::kCmdDeleteMachinePreset, machine(CProgramDlg::ModeDelete) },
        { ViewMenus::kCmdReadPresetFile, std::move(h.readPresetFile) },
        { ViewMenus::kCmdReadAllPresetsFile, std::move(h.readAllPresetsFile) },
        { ViewMenus::kCmdSavePresetFile, std::move(h.savePresetFile) },
        { ViewMenus::kCmdSaveAllPresetsFile, std::move(h.saveAllPresetsFile) },
        { ViewMenus::kCmdFirmwareUpdate, std::move(h.firmwareUpdate) },
        { ViewMenus::kCmdAdvanced, std::move(h.advanced) },
        { ViewMenus::kCmdLanguage, std::move(h.toggleLanguage) },
        { ViewMenus::kCmdHelp, std::move(h.help) },
        { ViewMenus::kCmdAbout, std::move(h.about) },
        { ViewMenus::kCmdFactoryReset, std::move(h.factoryReset) },
    };
}

bool ViewMenuCommands::OnCommand(int command)
{
    const auto it = m_actions.find(command);
    if (it == m_actions.end())
        return false;
    // A menu item without a handler still counts as handled; only an id outside the table gives
    // false.
    if (it->second)
        it->second();
    return true;
}

void ViewMenuCommands::RunMachinePresetDialog(QWidget* parent, PresetOps& ops, int mode)
{
    {
        // The inner block ends the dialog's life before g_programDlg is cleared, so the pointer is
        // not reset while the dialog still exists.
        CProgramDlg dialog(parent, ops);
        dialog.SetMode(mode);
        dialog.DoModal();
    }
    g_programDlg = nullptr;
}
