#include "link/FirmwareFileChoice.h"

#include "model/Globals.h"

#include <filesystem>

namespace dsplink {
namespace {

const char* const kFirmwareExt = "bin";
const char* const kFirmwareFilter = ".bin|*.bin||";

} // namespace

FirmwareFileChoice::FirmwareFileChoice(Dialog dialog, SaveSettings save)
    : m_dialog(std::move(dialog)), m_save(std::move(save))
{
}

int FirmwareFileChoice::ChooseFirmwareFile()
{
    if (!m_dialog)
        return 0;
    const std::optional<std::string> chosen = m_dialog({kFirmwareExt, kFirmwareFilter, m_firmwareFolder});
    if (!chosen)
        return 0;
    g_firmwareName = *chosen;
    const std::filesystem::path path(*chosen);
    if (path.extension().string() != std::string(".") + kFirmwareExt)
        return 0;
    // The dialog of the old program moved the process's folder to the file's; the
    // folder is remembered without touching the process's current folder.
    m_firmwareFolder = path.parent_path().string();
    if (m_save)
        m_save();
    return 1;
}

} // namespace dsplink
