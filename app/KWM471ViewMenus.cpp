// The view's two menus and what their items open, the PC file commands with their
// file dialogs and remembered folders, the live preset's name, and the equaliser
// resets the pages ask for.

#include "app/KWM471View.h"

#include "controls/CBitButton.h"
#include "controls/CFileDialogST.h"
#include "controls/CXPButton.h"
#include "grid/CDataViewDlg.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "platform/Trace.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <mutex>

namespace {

// Stored as UTF-8 bytes, so it goes through QString::fromUtf8 wherever it is shown. It is display
// text only: stored names are compared with g_textCustom, not with this.
const char* kCustomCn = "自定义";

// The kinds' remembered folders.
int folderKind(PresetFileKind kind)
{
    // A kind not listed here falls to kKindNone rather than sharing another kind's folder.
    switch (kind) {
    case PresetFileKind::Preset:
        return RegistrySettings::kKindPreset;
    case PresetFileKind::AllPresets:
        return RegistrySettings::kKindAllPresets;
    case PresetFileKind::OutputMap:
        return RegistrySettings::kKindMap;
    default:
        return RegistrySettings::kKindNone;
    }
}

// Copies the name out of the first kPresetNameSize bytes of the device image. ReadAllPresetsFile
// gets here through ShowPresetNameAfterLoad with g_sendLock already held on the same thread, so
// that lock has to be recursive.
std::string liveName()
{
    std::lock_guard lock(g_sendLock);
    return FixedBufferToString(g_deviceImage.data(), kPresetNameSize);
}

// The file dialogs' title of a chosen file: its name without the last extension.
std::string fileTitle(const QString& path) { return QFileInfo(path).completeBaseName().toStdString(); }

} // namespace

// ---- menus -------------------------------------------------------------------------------

void CKWM471View::OnPresetMenuButton() { m_menus->OnPresetMenuButton(m_presetMenuButton, IsConnected()); }

void CKWM471View::OnSettingsButton() { m_menus->OnSettingsButton(m_settingsButton); }

// The dialog lives on the stack for the length of the modal run. Its data, view and start folder
// must be set before runModal.
void CKWM471View::ShowParameterList()
{
    CDataViewDlg dialog(this);
    dialog.m_data = m_data;
    dialog.m_view = this;
    dialog.m_startDir = QString::fromStdString(m_startDir);
    runModal(dialog);
}

void CKWM471View::ResetCurrentOutputEq()
{
    m_eqReset.ResetCurrentOutputEq([this] { pageRefreshEqBands(); });
}

void CKWM471View::ResetInputEq(int input) { m_eqReset.ResetInputEq(input); }

// ---- file dialogs ------------------------------------------------------------------------

QString CKWM471View::chooseFile(bool save, PresetFileKind kind)
{
    // The remembered folder is loaded first, because Folder(folder) is read below to work out the
    // start path.
    const int folder = folderKind(kind);
    m_settings.LoadFolderSetting(folder);
    const QString ext = QString::fromLatin1(PresetFileExtension(kind));
    // Both places take the same extension: "abc" would give ".abc (*.abc)".
    const QString filter = QStringLiteral(".%1 (*.%1)").arg(ext);
    // A remembered or default folder that is gone would reach the dialog as a file
    // name typed into the folder above it.
    const QString start = CFileDialogST::StartPath(QString::fromStdString(m_settings.Folder(folder)), {},
        { QString::fromStdString(m_settings.DocumentsFolder()) });
    QString path;
    // When m_chooseFile is set it stands in for both dialogs. Its answer still goes through the
    // same empty check, folder memory and extension step.
    if (m_chooseFile) {
        path = m_chooseFile(save, ext, filter, start);
    } else if (save) {
        // The dialog asks before it overwrites and only offers existing folders.
        path = CFileDialogST::SaveFileName(this, QString(), start, filter);
    } else {
        path = CFileDialogST::OpenFileName(this, QString(), start, filter, QFileDialog::ReadOnly);
    }
    // An empty path means nothing was chosen. Returning here keeps a cancelled dialog from
    // changing the remembered folder.
    if (path.isEmpty())
        return {};
    // Remembers the folder that holds the file, not the file itself, under this kind's own slot.
    m_settings.SetFolder(folder, QFileInfo(path).absolutePath().toStdString());
    m_settings.SaveFolderSetting(folder);
    // Only a save may complete a typed name; a file being opened keeps exactly the path that was
    // picked.
    if (save)
        path = QString::fromStdString(WithDefaultExtension(path.toStdString(), PresetFileExtension(kind)));
    return path;
}

// ---- the commands --------------------------------------------------------------------------

int CKWM471View::SavePresetFile()
{
    // Returns 1 only after a successful write. A cancelled dialog gives 0 silently, a failed save
    // gives 0 after an error report.
    const QString path = chooseFile(true, PresetFileKind::Preset);
    if (path.isEmpty())
        return 0;
    const PresetFileOutcome outcome = m_files.Save(PresetFileKind::Preset, path.toStdString());
    if (!outcome) {
        ReportPresetFileError(PresetFileKind::Preset, true, outcome, path.toStdString());
        return 0;
    }
    // Reached only once the file is written, so a failed save changes neither the name nor the
    // modified flag. A file "Rock.v2.abc" gives the title "Rock.v2", as only the last extension is
    // dropped.
    SetPresetNameFromTitle(fileTitle(path));
    g_dataModified = 0;
    return 1;
}

int CKWM471View::ReadPresetFile()
{
    const QString path = chooseFile(false, PresetFileKind::Preset);
    if (path.isEmpty())
        return 0;
    {
        // Held until the live preset is queued, so no bulk push of ours interleaves.
        std::lock_guard lock(g_sendLock);
        const PresetFileOutcome outcome = m_files.Load(PresetFileKind::Preset, path.toStdString());
        // A failed load leaves before anything is refreshed or queued, and the guard releases the
        // lock on the way out.
        if (!outcome) {
            ReportPresetFileError(PresetFileKind::Preset, false, outcome, path.toStdString());
            return 0;
        }
        // The order matters: the panels follow the loaded data and the name is applied before
        // SendPreset queues the preset.
        RefreshPanels();
        SetPresetNameFromTitle(fileTitle(path));
        SendPreset(0, 0);
        pageCheckMapLockAfterLoad();
    }
    // Posted after the lock's scope has ended. OnMessage later hands it to m_lock.ApplyLockState.
    post(PresetLock::kMsgApplyLockState);
    return 1;
}

int CKWM471View::SaveOutputMapFile()
{
    const QString path = chooseFile(true, PresetFileKind::OutputMap);
    if (path.isEmpty())
        return 0;
    const PresetFileOutcome outcome = m_files.Save(PresetFileKind::OutputMap, path.toStdString());
    if (!outcome) {
        ReportPresetFileError(PresetFileKind::OutputMap, true, outcome, path.toStdString());
        return 0;
    }
    return 1;
}

int CKWM471View::ReadOutputMapFile()
{
    const QString path = chooseFile(false, PresetFileKind::OutputMap);
    if (path.isEmpty())
        return 0;
    const PresetFileOutcome outcome = m_files.Load(PresetFileKind::OutputMap, path.toStdString());
    if (!outcome) {
        ReportPresetFileError(PresetFileKind::OutputMap, false, outcome, path.toStdString());
        return 0;
    }
    return 1;
}

// Only picks and stores the path; SaveAllPresetsFile does the writing later. Cancelling leaves an
// earlier path in place.
int CKWM471View::ChooseAllPresetsFilePath()
{
    const QString path = chooseFile(true, PresetFileKind::AllPresets);
    if (path.isEmpty())
        return 0;
    g_allPresetsFilePath = path.toStdString();
    return 1;
}

int CKWM471View::SaveAllPresetsFile()
{
    // An empty path means none has been chosen yet, and nothing is written. The global is not
    // cleared afterwards, so another call writes to the same file again.
    const std::string path = g_allPresetsFilePath;
    if (path.empty())
        return 0;
    const PresetFileOutcome outcome = m_files.Save(PresetFileKind::AllPresets, path);
    if (!outcome) {
        ReportPresetFileError(PresetFileKind::AllPresets, true, outcome, path);
        return 0;
    }
    return 1;
}

int CKWM471View::ReadAllPresetsFile()
{
    const QString path = chooseFile(false, PresetFileKind::AllPresets);
    if (path.isEmpty())
        return 0;
    {
        // Held across the load and the queueing of all presets. Calls inside that take g_sendLock
        // again, such as liveName, rely on it being recursive.
        std::lock_guard lock(g_sendLock);
        const PresetFileOutcome outcome = m_files.Load(PresetFileKind::AllPresets, path.toStdString());
        if (!outcome) {
            ReportPresetFileError(PresetFileKind::AllPresets, false, outcome, path.toStdString());
            return 0;
        }
        // Status replies must not put back the device's master volume and source.
        StartVolumeGuardTimer();
        // Both source values come from the loaded settings. SetInputSource gets 0 for sendIt, so
        // it only brings the two lists in line and sends no command of its own.
        g_curInputSource = g_pcSourceSet[0];
        SetInputSource(g_pcSourceSet[0], 0);
        RefreshPanels();
        ApplySystemData(0);
        m_bulk.SendAllPresets();
        RefreshAllPanels();
        pageCheckMapLockAfterLoad();
        ShowPresetNameAfterLoad();
    }
    post(PresetLock::kMsgApplyLockState);
    return 1;
}

// ---- the live preset's name ------------------------------------------------------------------

void CKWM471View::SetPresetNameFromTitle(const std::string& title)
{
    // Both name displays show the display form returned by ApplyPresetNameFromTitle, and the
    // button counts as checked only when that form is not empty.
    const PresetNamesFromTitle names = ApplyPresetNameFromTitle(title);
    const QString shown = QString::fromStdString(names.displayName);
    m_nameField->setText(shown);
    m_presetName->setText(shown);
    m_presetName->SetCheck(shown.isEmpty() ? 0 : 1);
}

// Shows the stored name untranslated in both places. The caller decides through changed what
// g_presetNameChanged becomes; the other display methods here either set it to 1 or leave it
// alone.
void CKWM471View::ShowPresetName(int changed)
{
    const QString name = QString::fromStdString(liveName());
    m_presetName->SetCheck(name.isEmpty() ? 0 : 1);
    m_nameField->setText(name);
    m_presetName->setText(name);
    g_presetNameChanged = changed;
}

void CKWM471View::ShowCurrentPresetName()
{
    // An empty name blanks the button and unchecks it. The name field and g_presetNameChanged are
    // not touched on either path.
    const std::string name = liveName();
    if (name.empty()) {
        m_presetName->SetCheck(0);
        m_presetName->setText(QString());
        return;
    }
    m_presetName->SetCheck(1);
    // The Chinese word replaces the name only when all three hold: preset 0 is current, its name
    // equals g_textCustom and the interface is Chinese. A preset 3 with the same name shows the
    // stored text.
    if (g_currentPreset == 0 && name == g_textCustom && g_chineseUi != 0)
        m_presetName->setText(QString::fromUtf8(kCustomCn));
    else
        m_presetName->setText(QString::fromStdString(name));
}

// Runs on kMsgPresetNameReset. It changes the button's text and the changed flag; the name in the
// device image is not written here.
void CKWM471View::OnPresetNameReset()
{
    m_presetName->SetCheck(1);
    m_presetName->setText(g_chineseUi != 0 ? QString::fromUtf8(kCustomCn) : QString::fromStdString(g_textCustom));
    g_presetNameChanged = 1;
}

void CKWM471View::ShowPresetNameAfterLoad()
{
    // Unlike ShowCurrentPresetName, this translates the default name whichever preset is current,
    // and it marks the name as changed.
    const std::string name = liveName();
    m_presetName->SetCheck(name.empty() ? 0 : 1);
    if (name == g_textCustom)
        m_presetName->setText(
            g_chineseUi != 0 ? QString::fromUtf8(kCustomCn) : QString::fromStdString(g_textCustom));
    else
        m_presetName->setText(QString::fromStdString(name));
    g_presetNameChanged = 1;
}
