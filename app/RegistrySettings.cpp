/*
 * Keeps the working folders, firmware name, language and line setting in step with the stored
 * settings. The load methods create a missing key and fill it, and otherwise read it, replacing
 * unusable folders with the documents folder. Values are written through one helper that counts
 * and traces failures, so a failed write does not stop the program. The values themselves live
 * partly in m_folders and partly in globals.
 */
#include "app/RegistrySettings.h"

#include "link/UsbInUseMarks.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <filesystem>

namespace {

const char* const kTextSettingsWriteErrorCn = "设置保存失败!";
const char* const kTextSettingsWriteErrorEn = "Settings save error!";

std::string documentsLocation()
{
    // The documents folder is named even where it was never made; a folder that
    // does not exist is no default, so the home folder stands in for it.
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QFileInfo(docs).isDir())
        docs = QDir::homePath();
    return QDir::toNativeSeparators(docs).toStdString();
}

// Accepts a whole decimal number with blanks around it: " 12 " gives 12, while "12x", "+5", an
// empty text or a number too large for int fail. out is written only on success.
bool parseDecimal(const std::string& text, int& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && *first == ' ')
        ++first;
    while (last != first && last[-1] == ' ')
        --last;
    int v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, 10);
    if (ec != std::errc() || end != last || first == last)
        return false;
    out = v;
    return true;
}

} // namespace

RegistrySettings::RegistrySettings()
    : RegistrySettings(plat::Settings(), documentsLocation())
{
}

RegistrySettings::RegistrySettings(plat::Settings settings, std::string documentsFolder)
    : m_settings(std::move(settings))
    , m_documents(std::move(documentsFolder))
{
    // The first showing fills the firmware folder before any setting is read.
    m_folders[kKindFirmware] = m_documents;
}

const char* RegistrySettings::FolderValueName(int kind)
{
    switch (kind) {
    case kKindPreset:
        return kValueFilePath;
    case kKindAllPresets:
        return kValueAllFilePath;
    case kKindMap:
        return kValueMapPath;
    case kKindFirmware:
        return kValueHex;
    default:
        return nullptr;
    }
}

const std::string& RegistrySettings::Folder(int kind) const
{
    // Static, so the reference returned for an unknown kind stays valid after the call.
    static const std::string none;
    return kind >= kKindPreset && kind <= kKindFirmware ? m_folders[kind] : none;
}

void RegistrySettings::SetFolder(int kind, const std::string& path)
{
    if (kind >= kKindPreset && kind <= kKindFirmware)
        m_folders[kind] = path;
}

int RegistrySettings::IsFolderMissing(const std::string& path)
{
    // Returns 1 for missing. The error_code form does not throw, so a path that cannot be examined
    // counts as missing, as does an empty one.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec) ? 0 : 1;
}

bool RegistrySettings::write(const char* key, const char* name, const std::string& value)
{
    if (m_settings.writeString(key, name, value))
        return true;
    // Counts over the life of this object and never goes back to 0, even after a later write
    // succeeds.
    ++m_writeFailures;
    plat::trace("settings: cannot write %s/%s to %s", key, name, m_settings.path().c_str());
    // Told once: every later failure of the same file would only repeat it.
    if (m_writeFailures == 1)
        plat::requestNotice(
            UiText(kTextSettingsWriteErrorCn, kTextSettingsWriteErrorEn), plat::MB_OK, plat::kCodePromptTimed);
    return false;
}

bool RegistrySettings::readPath(const char* key, const char* name, std::string& out) const
{
    const auto v = m_settings.readString(key, name);
    // An overlong value is refused like an absent one, and out keeps its old content.
    if (!v || static_cast<int>(v->size()) > kMaxPath)
        return false;
    out = *v;
    return true;
}

void RegistrySettings::writeAllFolders()
{
    // Relies on the kind constants being consecutive and each having a value name; a kind added
    // outside this range would be skipped.
    for (int kind = kKindPreset; kind <= kKindFirmware; ++kind) {
        m_folders[kind] = m_documents;
        write(kKeyPcFile, FolderValueName(kind), m_documents);
    }
}

void RegistrySettings::LoadFolderSetting(int kind)
{
    const char* name = FolderValueName(kind);
    if (name == nullptr)
        return;
    // A missing key is filled for every kind at once, not only the one asked for.
    if (!m_settings.keyExists(kKeyPcFile)) {
        m_settings.createKey(kKeyPcFile);
        writeAllFolders();
        return;
    }
    std::string path;
    if (readPath(kKeyPcFile, name, path) && !IsFolderMissing(path)) {
        m_folders[kind] = path;
        return;
    }
    // The stored value is overwritten as well, so a folder that was only absent for a while is not
    // picked up again when it returns.
    m_folders[kind] = m_documents;
    write(kKeyPcFile, name, m_documents);
}

void RegistrySettings::SaveFolderSetting(int kind)
{
    if (!m_settings.keyExists(kKeyPcFile)) {
        m_settings.createKey(kKeyPcFile);
        writeAllFolders();
        return;
    }
    const char* name = FolderValueName(kind);
    if (name == nullptr)
        return;
    // If the chosen folder cannot be stored, memory falls back to the documents folder and that is
    // tried instead. Both failures are counted, but the notice appears at most once.
    if (!write(kKeyPcFile, name, m_folders[kind])) {
        m_folders[kind] = m_documents;
        write(kKeyPcFile, name, m_folders[kind]);
    }
}

void RegistrySettings::LoadFirmwareSettings()
{
    if (!m_settings.keyExists(kKeyDspMcu)) {
        m_settings.createKey(kKeyDspMcu);
        write(kKeyDspMcu, kValueName, g_firmwareName);
        write(kKeyDspMcu, kValuePath, FirmwareFolder());
        write(kKeyDspMcu, kValueLanguage, g_languageName);
        return;
    }
    std::string text;
    // A name that is absent or too long becomes empty instead of keeping the previous one.
    g_firmwareName = readPath(kKeyDspMcu, kValueName, text) ? text : std::string();
    // This slot is also filled by LoadFolderSetting for the firmware kind, from another key, so
    // the later call decides. The fallback here is not written back to the settings.
    if (readPath(kKeyDspMcu, kValuePath, text) && !IsFolderMissing(text))
        m_folders[kKindFirmware] = text;
    else
        m_folders[kKindFirmware] = m_documents;
    // A language that cannot be read leaves the one chosen at start-up.
    if (const auto language = m_settings.readString(kKeyDspMcu, kValueLanguage))
        g_languageName = *language;
}

void RegistrySettings::SaveFirmwareSettings()
{
    // Does not create the key; LoadFirmwareSettings does that, so it has to run first for anything
    // to be saved.
    if (!m_settings.keyExists(kKeyDspMcu))
        return;
    write(kKeyDspMcu, kValueName, g_firmwareName);
    write(kKeyDspMcu, kValuePath, FirmwareFolder());
    write(kKeyDspMcu, kValueLanguage, g_languageName);
}

void RegistrySettings::LoadLineSetting()
{
    // With no key yet, the current g_lineSetting is kept and becomes the stored value.
    if (!m_settings.keyExists(kKeyLineSet)) {
        m_settings.createKey(kKeyLineSet);
        write(kKeyLineSet, kValueLineSet, std::to_string(g_lineSetting));
        return;
    }
    int value = kDefaultLineSetting;
    const auto text = m_settings.readString(kKeyLineSet, kValueLineSet);
    // Absent or malformed text selects the default in memory only; the stored text stays until the
    // next save.
    if (!text || !parseDecimal(*text, value)) {
        plat::trace("settings: %s/%s unreadable, using %d", kKeyLineSet, kValueLineSet, kDefaultLineSetting);
        value = kDefaultLineSetting;
    }
    g_lineSetting = value;
}

void RegistrySettings::SaveLineSetting()
{
    if (m_settings.keyExists(kKeyLineSet))
        write(kKeyLineSet, kValueLineSet, std::to_string(g_lineSetting));
    // Runs even when the key is missing or the write failed, because g_lineSetting applies either
    // way.
    if (m_redraw)
        m_redraw();
}

void RegistrySettings::EnsureUsbKey()
{
    if (!m_settings.keyExists(kKeyUsb))
        m_settings.createKey(kKeyUsb);
}

void RegistrySettings::ResetUsbKey()
{
    dsplink::UsbInUseMarks(m_settings).ResetUsbKey();
}

// Returns 1 only when the key existed and is gone afterwards. A 0 means either that there was
// nothing to delete or that the removal did not work.
int RegistrySettings::DeleteUsbKey()
{
    if (!m_settings.keyExists(kKeyUsb))
        return 0;
    m_settings.removeKey(kKeyUsb);
    return m_settings.keyExists(kKeyUsb) ? 0 : 1;
}
