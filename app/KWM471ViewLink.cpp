// The view's link stack and the interfaces the link layer and the dialogs call:
// connection display, transfer window, firmware dialog, preset operations, the
// lock's windows and the input dialogs' host.

#include "app/KWM471View.h"

#include "app/CDisplayDlg.h"
#include "app/CEncryption.h"
#include "app/CINIT.h"
#include "app/CProgramDlg.h"
#include "app/CVersionDlg.h"
#include "app/HelpFile.h"
#include "app/KWM471Doc.h"
#include "app/MessageBoxes.h"
#include "controls/CBitButton.h"
#include "controls/CEnTabCtrl.h"
#include "controls/CGradientProgressCtrl.h"
#include "controls/CShow_Link.h"
#include "controls/CXPButton.h"
#include "link/FrameBuilders.h"
#include "linkwin/CUpgradeDlg.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "pages/input/CGainDlg.h"
#include "pages/input/CInputNoise.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/output/COutRoute_Dlg.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <mutex>

// Every call goes through OnInitialUpdate before the connection object is asked, and the caller
// gets that object's result unchanged.
int CKWM471View::ReconnectByState()
{
    // The replies go to the view that its first showing made the parser's owner, and
    // into the panels it made: a view that takes the link up shows itself first.
    OnInitialUpdate();
    return m_connection.ReconnectByState();
}

// Joins the link, bulk transfer, connection, settings, menus and language switch to this view.
// Most of the callbacks capture the view by raw pointer, so the view must outlive every object
// that may still call them. The model must already be in m_data when this runs.
void CKWM471View::wireLink()
{
    // The two callbacks that capture this local keep the pointer as it is now; assigning m_data
    // later would not reach them. The handler for the advanced dialog reads m_data afresh each
    // time it opens.
    CKTV_Data* data = m_data;
    m_link.SetNetSocket(&m_net);
    // The worker asks the model for the next change whenever the queue runs dry.
    m_link.SetChangeSource([this, data](PendingWrite& next) {
        // Nothing is written to a device before its version has been accepted and its
        // preset loaded: until then the worker only asks for the status (edits made
        // meanwhile are put back over the device's values by the load and sent then).
        if (g_deviceSynced == 0 || m_connection.DeviceReadPending()) {
            // Either condition alone is enough to hold edits back: with g_deviceSynced at 1 and a
            // device read still pending, the worker gets a status request and GetNextCommand is
            // not called, so the edit stays with the model.
            next = PendingWrite::status();
            return;
        }
        data->GetNextCommand(next);
    });
    m_bulk.SetFillImage([data] { data->FillImage(); });
    m_connection.SetDataSet(data);
    m_connection.SetSerialPort(&m_serial);
    m_connection.SetClientSocket(&m_clientSocket);
    m_connection.SetFirmwareHooks(this);
    m_settings.SetCurveRedraw([this] { pageRedrawAllCurves(); });

    // Must come before the language switch is built, which receives the raw pointer from
    // m_menus.get() and does not own it. m_menus has to stay alive as long as m_language may use
    // it.
    m_menus = std::make_unique<ViewMenus>(this, this);
    LanguageSwitch::Hooks languageHooks;
    // The hooks split the work of a switch into controls, strips, pages and a repaint;
    // LanguageSwitch decides when each one runs.
    languageHooks.applyViewControls = [this] { applyViewLanguageControls(); };
    languageHooks.applyStrips = [this] { applyStripLanguage(); };
    languageHooks.applyPages = [this] { applyPageLanguage(); };
    languageHooks.repaint = [this] { update(); };
    m_language = std::make_unique<LanguageSwitch>(&m_settings, m_menus.get(), std::move(languageHooks));

    ViewMenuCommands::Handlers h;
    h.machinePresetDialog = [this](int mode) {
        {
            // The inner block destroys the dialog before g_programDlg is cleared, so the global is
            // still untouched while the dialog's destructor runs.
            CProgramDlg dialog(this, *this);
            dialog.SetMode(mode);
            runModal(dialog);
        }
        g_programDlg = nullptr;
    };
    h.readPresetFile = [this] { ReadPresetFile(); };
    h.savePresetFile = [this] { SavePresetFile(); };
    h.readAllPresetsFile = [this] { ReadAllPresetsFile(); };
    // Saving all presets begins with a read from the device, unlike the single-preset handler,
    // which goes straight to the view's own file method.
    h.saveAllPresetsFile = [this] { m_bulk.ReadAllPresetsFromDevice(); };
    h.advanced = [this] {
        CInputNoise dialog(this);
        dialog.SetOwnerView(this);
        dialog.SetData(m_data);
        runModal(dialog);
    };
    h.firmwareUpdate = [this] { m_connection.OnFirmwareUpgradeMenu(); };
    h.toggleLanguage = [this] { ToggleLanguage(1); };
    h.help = [this] {
        HelpFile help;
        help.OnHelpMenu();
    };
    h.about = [this] {
        CVersionDlg dlg(this);
        runModal(dlg);
    };
    h.factoryReset = [this] {
        CINIT dlg(this);
        // The answer is passed on either way: Accepted becomes IDOK, and every other result, such
        // as closing the dialog, becomes IDCANCEL.
        CINIT::FactoryResetAnswered(runModal(dlg) == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL, *this);
    };
    // Moves the handlers out of h, so each one has to be assigned above this line; h must not be
    // relied on afterwards.
    m_commands = std::make_unique<ViewMenuCommands>(std::move(h));

    // The strips' link button asks the view (and, once it exists, the output page).
    installStripLinkHooks();
}

void CKWM471View::SetLinkPause(std::function<void(std::chrono::milliseconds)> pause)
{
    m_connection.SetPause(std::move(pause));
}

// ---- ConnectionUi -----------------------------------------------------------------------

void CKWM471View::SetConnectButtonBitmaps(int normal, int hover, int pressed)
{
    // The connect button keeps one picture set; its checked set stays empty.
    m_connectButton->SetBitmaps(normal, hover, pressed, normal, hover, pressed);
}

// Each call settles the blinking as well as the text: passing false stops a blink that an earlier
// call started.
void CKWM471View::SetConnectionLabel(const std::string& text, bool blinking)
{
    m_connLabel->SetText(QString::fromStdString(text));
    if (blinking)
        m_connLabel->StartBlink();
    else
        m_connLabel->StopBlink();
}

// Empties the preset name as well as its check, so a language switch that follows starts from an
// empty label until something fills it again.
void CKWM471View::ResetHiddenControls()
{
    m_progress->SetPos(0);
    m_nameField->clear();
    m_presetName->setText(QString());
    m_presetName->SetCheck(0);
}

// The transfer window may not exist; the call then does nothing, as do the other transfer methods
// here.
void CKWM471View::HideTransferProgress()
{
    if (m_transfer != nullptr)
        m_transfer->HideTransferProgress();
}

// Builds the menu on the stack and shows it beside the connect button. A chosen item is not
// carried out here: its command number goes through post as a WM_COMMAND, the same form a menu
// command takes.
void CKWM471View::TrackConnectPopup(const std::vector<dsplink::PopupItem>& items)
{
    QMenu menu(this);
    for (const dsplink::PopupItem& item : items) {
        QAction* a = menu.addAction(QString::fromStdString(item.text));
        // Copied so that the callback holds the plain number and no reference into the caller's
        // items.
        const int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] { post(plat::WM_COMMAND, command); });
    }
    const QRect r = ViewMenus::WindowRect(m_connectButton);
    const QPoint at = ViewMenus::PopupPosition(r);
    // A runner set in m_runPopup replaces exec. It must be finished with the menu when it returns,
    // because the menu and its actions are destroyed at the end of this method.
    if (m_runPopup)
        m_runPopup(menu, at);
    else
        menu.exec(at);
}

// ---- TransferUi ------------------------------------------------------------------------------

void CKWM471View::ShowTransferProgress(int show)
{
    if (m_transfer != nullptr)
        m_transfer->ShowTransferProgress(show);
}

void CKWM471View::SetTransferProgressRange(int upper)
{
    // Both the window and its bar are tested, since Progress() can also give null. The range
    // starts at 0, so upper is the position of a full bar.
    if (m_transfer != nullptr && m_transfer->Progress() != nullptr)
        m_transfer->Progress()->SetRange(0, upper);
}

void CKWM471View::SetFactoryResetMode()
{
    if (m_transfer != nullptr)
        m_transfer->SetFactoryResetMode();
}

void CKWM471View::ShowMessageBox(const std::string& text, int code) { plat::requestNotice(text, plat::MB_OK, code); }

bool CKWM471View::ChooseAllPresetsFile() { return ChooseAllPresetsFilePath() == 1; }

// ---- FirmwareUpgradeHooks ------------------------------------------------------------------

void CKWM471View::RunUpgradeDialog()
{
    CUpgradeDlg dialog(this, { m_command, m_link, &m_net, m_upgradeHost, this, &m_firmwareChoice });
    // The dialog's questions go through the application's own message box. The second argument is
    // ignored, and the caption comes from PromptCaptionCode().
    dialog.SetAsk([](const QString& text, const QString&, unsigned type) {
        return RunDialogBox(text, type, PromptCaptionCode());
    });
    // Lets SetUpgradeStatusText reach the dialog while it runs. The dialog is a local, so the
    // pointer is cleared right after runModal, before the object goes away.
    m_upgradeDlg = &dialog;
    runModal(dialog);
    m_upgradeDlg = nullptr;
}

void CKWM471View::SetUpgradeStatusText(const std::string& text)
{
    // Status text that arrives while no upgrade dialog is open is dropped, not kept for the next
    // one.
    if (m_upgradeDlg)
        m_upgradeDlg->SetStatusText(QString::fromStdString(text));
}

// ---- PresetOps -------------------------------------------------------------------------------

bool CKWM471View::IsConnected() const { return Connected() != 0; }

void CKWM471View::ReadPresetFromDevice(int preset, int machine) { m_bulk.ReadPresetFromDevice(preset, machine); }

void CKWM471View::SendPreset(int preset, int named) { m_bulk.SendPreset(preset, named); }

void CKWM471View::SendSystemCommand(int item, int preset) { m_bulk.SendSystemCommand(item, preset); }

void CKWM471View::SelectDevicePreset(int preset) { m_bulk.SelectDevicePreset(preset); }

void CKWM471View::ShowNotConnected() { m_bulk.ShowNotConnected(); }

// Takes the same path as a press of the connect button. ToggleConnectionFlag below calls the
// connection's ToggleConnection directly and returns its result, so the two are not
// interchangeable.
void CKWM471View::ToggleConnection() { m_connection.OnConnectButton(); }

int CKWM471View::ToggleConnectionFlag() { return m_connection.ToggleConnection(); }

// ---- InDialogHost ----------------------------------------------------------------------------

void CKWM471View::MarkMasterDirty(int on) { m_bulk.MarkMasterDirty(on); }

void CKWM471View::MarkSystemDirty(int on) { m_bulk.MarkSystemDirty(on); }

void CKWM471View::SaveLineSetting() { m_settings.SaveLineSetting(); }

bool CKWM471View::ConfirmYesNo(const std::string& text)
{
    // Only an explicit Yes gives true; every other result counts as a refusal.
    return RunDialogBox(QString::fromStdString(text), plat::MB_YESNO, PromptCaptionCode()) == plat::IDYES;
}

// ---- LockView --------------------------------------------------------------------------------

void CKWM471View::showLockedOrPanels(bool locked)
{
    // Locking hides the page, mixer, frame, strips and master, then returns before the code that
    // shows them. The lock page is hidden here too, so neither branch leaves it visible.
    if (locked) {
        pageShow(false);
        MixerPage()->hide();
        m_lockPage->hide();
        m_frame->hide();
        for (COutRoute_Dlg* s : m_strips)
            s->hide();
        m_master->hide();
        return;
    }
    m_frame->show();
    // The mixer button's check says which of the two pages comes back, since locking hid both and
    // recorded nothing. With a check of 1 the mixer is shown and the page hidden; with 0 it is the
    // reverse.
    if (m_mixerButton->GetCheck() != 0) {
        MixerPage()->show();
        pageShow(false);
    } else {
        pageShow(true);
        MixerPage()->hide();
    }
    m_lockPage->hide();
    for (COutRoute_Dlg* s : m_strips)
        s->show();
    m_master->show();
}

void CKWM471View::HideLockedPanels() { showLockedOrPanels(true); }

void CKWM471View::ShowPanels() { showLockedOrPanels(false); }

// Sets only the button's check; the panels change through HideLockedPanels and ShowPanels, so a
// caller has to keep the two in step.
void CKWM471View::SetLockButtonCheck(int check) { m_lockButton->SetCheck(check); }

void CKWM471View::SetLockButtonVisible(bool visible) { m_lockButton->setVisible(visible); }

void CKWM471View::LoadModelFromImage()
{
    // Held until the method returns, so code that takes the same lock cannot run in the middle of
    // the load and meet a half-filled model.
    std::lock_guard lock(g_sendLock);
    m_data->LoadFromImage(g_deviceImage, -1);
}

void CKWM471View::Redraw() { update(); }
