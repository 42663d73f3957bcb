#pragma once
// Reading and writing the PC preset files: the file side of the view's preset
// commands, without their dialogs.
//
// A save builds the whole file in memory, writes it to a temporary file in the
// target's folder, flushes it to disk and renames it over the target only when
// all of that succeeded, so a failed save leaves the old file as it was. A load
// reads the file into memory and hands it to the document's serializer under
// g_sendLock; the lock is released on every path, a short file included.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CKWM471Doc;

enum class PresetFileKind { Preset, AllPresets, OutputMap, ModeTable };

enum class PresetFileStatus {
    Ok,
    CannotOpen, // the file could not be opened or read
    WrongFormat, // another kind of file (magic), or a value the format cannot hold
    Truncated, // the file ends before its last field
    CannotWrite, // the file could not be created, written or moved into place
};

struct PresetFileOutcome {
    PresetFileStatus status = PresetFileStatus::Ok;
    std::string detail; // system error text, for the trace
    explicit operator bool() const { return status == PresetFileStatus::Ok; }
};

// Default extensions ("dxfs", "dxfa", "qvvc"; the mode file has none).
const char* PresetFileExtension(PresetFileKind kind);
// The save dialogs' rule: when the chosen path's extension differs from the
// default one (exact, case-sensitive), "." and the default are appended.
std::string WithDefaultExtension(const std::string& path, const char* extension);

// The message the user is shown for a failed command of that kind, in the
// language of g_chineseUi. A short file gets the framework's end-of-file text with
// the path.
std::string PresetFileErrorText(
    PresetFileKind kind, bool saving, const PresetFileOutcome& outcome, const std::string& path);
// Shows that message (OK button, prompt caption of the language) without waiting.
void ReportPresetFileError(PresetFileKind kind, bool saving, const PresetFileOutcome& outcome, const std::string& path);

// Writes bytes to path through a temporary file in the same folder.
PresetFileOutcome WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);
// Reads at most maxBytes of the file (the formats ignore what follows their last
// field, so a longer file is read as far as any format reaches).
PresetFileOutcome ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);

class PresetFiles {
public:
    explicit PresetFiles(CKWM471Doc& doc)
        : m_doc(doc)
    {
    }

    // Storing: the document's serializer, then the replacing write. The side effects
    // of storing on memory (live image refreshed, lock record, saved crossovers)
    // happen even when the write fails.
    PresetFileOutcome Save(PresetFileKind kind, const std::string& path);
    // Loading under g_sendLock; a loaded preset or all-presets file clears
    // g_dataModified, a refused one leaves it as it was.
    PresetFileOutcome Load(PresetFileKind kind, const std::string& path);

private:
    CKWM471Doc& m_doc;
};

// Largest file any format reads.
constexpr std::size_t kPresetFileReadLimit = 64 * 1024;

// ---- Naming the live preset after a file --------------------------------------------------
struct PresetNamesFromTitle {
    std::string deviceName; // single-byte characters of the first 13 bytes, or "Custom"
    std::string displayName; // what the name controls show (UTF-8)
};
// The first 13 GBK bytes of the title: the device name keeps the single-byte
// characters only; the display name keeps every byte, except that a 13-byte cut
// whose twelfth byte is single-byte shows 12. A double-byte character cut in half
// at the end is left out of the display name.
PresetNamesFromTitle MakePresetNamesFromTitle(const std::string& titleUtf8);
// Writes the device name into bytes 0..15 of the live image, keeps the display
// name in g_presetTitle and sets g_presetNameChanged; returns the names for the
// view's controls.
PresetNamesFromTitle ApplyPresetNameFromTitle(const std::string& titleUtf8);
