#pragma once
// The main view's settings: the last folder of each kind of PC file, the firmware
// file with its folder, the language, the auxiliary curve switch and the USB key
// whose values mark the devices a running copy holds open. The settings file
// stands for the program's own registry key; keys and values keep their names:
//   PC_File   File_Path, AllFile_Path, Map_Path, Hex   folders (kinds 1..4)
//   DspMcu    Name, Path, Language                     firmware file, its folder, language
//   Line_Set  Line_Set                                 g_lineSetting as decimal text
//   USB       one value per device path                in-use marks (link/UsbInUseMarks)
// Every value is text. A key that is missing is created, a value that cannot be
// read gives its default and a folder that is gone falls back to the documents
// folder. A value that cannot be written is traced, and the user is told once
// (a box that closes by itself) so that settings that never stick do not go unseen.

#include "platform/Settings.h"

#include <array>
#include <functional>
#include <string>

class RegistrySettings {
public:
    static constexpr const char* kKeyPcFile = "PC_File";
    static constexpr const char* kKeyDspMcu = "DspMcu";
    static constexpr const char* kKeyLineSet = "Line_Set";
    static constexpr const char* kKeyUsb = "USB";
    static constexpr const char* kValueFilePath = "File_Path";
    static constexpr const char* kValueAllFilePath = "AllFile_Path";
    static constexpr const char* kValueMapPath = "Map_Path";
    static constexpr const char* kValueHex = "Hex";
    static constexpr const char* kValueName = "Name";
    static constexpr const char* kValuePath = "Path";
    static constexpr const char* kValueLanguage = "Language";
    static constexpr const char* kValueLineSet = "Line_Set";
    static constexpr int kMaxPath = 260;
    static constexpr int kDefaultLineSetting = 1;

    enum FolderKind { kKindNone = 0, kKindPreset = 1, kKindAllPresets = 2, kKindMap = 3, kKindFirmware = 4 };

    // On the program's settings file, with the user's documents folder as fallback.
    RegistrySettings();
    // On another store and documents folder (tests).
    RegistrySettings(plat::Settings settings, std::string documentsFolder);

    // Kinds 1..4; other kinds do nothing.
    void LoadFolderSetting(int kind);
    // Kinds 0..4; kind 0 only makes sure the key exists.
    void SaveFolderSetting(int kind);
    void LoadFirmwareSettings();
    void SaveFirmwareSettings();
    void LoadLineSetting();
    // Writes g_lineSetting when the key exists and redraws the curve display.
    void SaveLineSetting();
    void EnsureUsbKey();
    // Drops every in-use mark.
    void ResetUsbKey();
    // 1 when the key was deleted, else 0.
    int DeleteUsbKey();
    // 1 unless the path exists and is a folder.
    static int IsFolderMissing(const std::string& path);

    // The remembered folder of a kind (1..4); the firmware folder is kind 4.
    const std::string& Folder(int kind) const;
    void SetFolder(int kind, const std::string& path);
    const std::string& FirmwareFolder() const { return m_folders[kKindFirmware]; }
    void SetFirmwareFolder(const std::string& path) { m_folders[kKindFirmware] = path; }
    const std::string& DocumentsFolder() const { return m_documents; }

    // What SaveLineSetting redraws (the output page's curve display).
    void SetCurveRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }
    int WriteFailures() const { return m_writeFailures; }
    plat::Settings& Store() { return m_settings; }

    static const char* FolderValueName(int kind);

private:
    bool write(const char* key, const char* name, const std::string& value);
    // A text value of at most kMaxPath characters; anything else is unreadable.
    bool readPath(const char* key, const char* name, std::string& out) const;
    void writeAllFolders();

    plat::Settings m_settings;
    std::string m_documents;
    std::array<std::string, 5> m_folders;
    std::function<void()> m_redraw;
    int m_writeFailures = 0;
};
