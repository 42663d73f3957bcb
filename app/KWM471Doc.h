#pragma once
// The document: owns the one data set for the life of the program and is the one
// place where the PC files are written and read. Each serializer takes an archive:
// a writer stores, a reader loads.
//
// Loads read the whole file into temporaries first and change the shared state only
// when every field has been read and checked: a short file throws
// plat::ArchiveError and a file of another kind returns 0, and neither changes
// anything. Codes that later index a table (speaker positions, filter families and
// slopes, input sources) are limited to their tables on the way in, and every
// preset image a file brings (the live one and, in an all-presets file, the six
// stored ones) is held to the model's limits and the high-unit crossover rule
// before it is kept; so is the master volume.

#include "model/KTV_Data.h"
#include "model/ParamImage.h"

#include <cstddef>
#include <string>

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

// Magic strings, the first field of each file (a counted string).
constexpr const char* kPresetFileMagic = "KWM4710_File_2.0";
constexpr const char* kAllPresetsFileMagic = "KWM4710_ALLFile_2.0";
constexpr const char* kOutputMapFileMagic = "KWM4710_Map";
constexpr const char* kModeFileMagic = "Mode_File";

// File sizes the formats fix.
constexpr std::size_t kPresetFileSize = 5017;
constexpr std::size_t kAllPresetsFileSize = 35056;
constexpr std::size_t kOutputMapFileSize = 120;
constexpr std::size_t kModeFileSize = 35;

// The 36 system bytes at the end of the all-presets file.
constexpr int kAllPresetsSystemBytes = 36;
constexpr int kFileSpeakerTypes = 12; // g_systemSpkType bytes 0..11
constexpr int kModeRowBytes = kModeTableColumns * 2;
constexpr int kMapEntrySize = 8;

// Frequency range of the crossover filters.
constexpr int kCrossoverMinHz = 20;
constexpr int kCrossoverMaxHz = 20000;

// The password buffer of the lock record: six characters and a 0 byte.
constexpr int kLockPasswordBufferSize = 7;

class CKWM471Doc {
public:
    // Created after InitAllData, like the data set it owns.
    CKWM471Doc();
    CKWM471Doc(const CKWM471Doc&) = delete;
    CKWM471Doc& operator=(const CKWM471Doc&) = delete;

    CKTV_Data& GetData() { return m_data; }
    const std::string& GetTitle() const { return m_title; }
    // A new document gets an empty title.
    bool OnNewDocument();

    // 1 on success; a load returns 0 for a file of another kind (wrong magic) or,
    // for the mode file, a row index outside the table. A short file throws
    // plat::ArchiveError; nothing has changed then.
    int SerializePreset(plat::ArchiveWriter& ar);
    int SerializePreset(plat::ArchiveReader& ar);
    int SerializeAllPresets(plat::ArchiveWriter& ar);
    int SerializeAllPresets(plat::ArchiveReader& ar);
    int SerializeOutputMap(plat::ArchiveWriter& ar);
    int SerializeOutputMap(plat::ArchiveReader& ar);
    // Storing returns 0 and writes nothing while g_modeIndex lies outside the table.
    int SerializeModeTable(plat::ArchiveWriter& ar);
    int SerializeModeTable(plat::ArchiveReader& ar);

private:
    // FillImage and the lock record of g_presetLocked / g_presetPassword.
    void fillLiveImageForSave();

    CKTV_Data m_data;
    std::string m_title;
};

// The lock record as a save writes it: locked, marker 0x21 and the password's six
// bytes at 1738..1743; unlocked, marker 0x20 and the password bytes left alone.
// Byte 1737 is never touched.
void ApplyLockRecordForSave(ParamImage& image, bool locked, const std::string& password);

// Limits of values that arrive from a file.
int CheckedSpeakerCode(int code);
// Family and slope limited like the model's own records; a high-pass below 20 Hz
// becomes 20 Hz, a low-pass below 20 Hz opens to 20000 Hz (the reading the
// high-unit fix-up gives such values), anything above 20000 Hz becomes 20000 Hz.
CrossoverRecord CheckedFileCrossover(const CrossoverRecord& r);
// g_pcSourceSet as it arrives: a source code above 5 becomes 6 (none), a source
// type above 5 becomes 255 (none); the other bytes stay.
void CheckPcSourceSet(std::uint8_t* set);
