#pragma once
// The firmware file choice of the upgrade dialog's Browse button. The dialog
// itself belongs to the user interface; it is handed in, so this stays free of
// widgets.

#include <functional>
#include <optional>
#include <string>

namespace dsplink {

struct FileOpenRequest {
    std::string defaultExtension; // "bin"
    std::string filter;           // ".bin|*.bin||"
    std::string startFolder;
};

class FirmwareFileChoice {
public:
    // Shows the file-open dialog; the chosen path, or nothing when cancelled.
    using Dialog = std::function<std::optional<std::string>(const FileOpenRequest&)>;
    // Saves the firmware settings (the folder) to the settings store.
    using SaveSettings = std::function<void()>;

    FirmwareFileChoice(Dialog dialog, SaveSettings save);

    // 1 when a ".bin" file was chosen (the extension compared case-sensitively);
    // the chosen name is kept in g_firmwareName even when it is refused.
    int ChooseFirmwareFile();

    // The folder the dialog starts in; the chosen file's folder afterwards.
    std::string m_firmwareFolder;

private:
    Dialog m_dialog;
    SaveSettings m_save;
};

} // namespace dsplink
