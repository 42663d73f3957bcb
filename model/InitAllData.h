#pragma once
// Start-up defaults of the live image, the system values and the shared tables, the
// speaker-family groups built from the outputs' positions, and the small fix-ups
// that run when presets are loaded or links close.

#include "model/ParamImage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// Called once at start-up, before the document exists. Every byte it does not name
// is 0 (it starts from zeroed image and system arrays, so a second call gives the
// same state as the first).
void InitAllData();

// limits::HighUnitCrossovers on the live image for the outputs' current positions
// (g_outputSpeakerType): outputs whose position is a high-frequency unit (1, 7, 13,
// 16, 19) keep a high-pass of 20 Hz or more that is switched on. Runs after a
// preset has been copied into the live image and limited (limits::Image), and
// before the data set loads it.
void FixHighUnitFilters();
bool IsHighUnitSpeakerType(int type);

// ---- Speaker-family groups ----------------------------------------------------------
// Something the rebuild may hide when it is done (the application passes a window).
class HideTarget {
public:
    virtual ~HideTarget() = default;
    virtual void Hide() = 0;
};

struct SpeakerFamilyGroup {
    int state = -1; // -1 inactive, 0 active (1 delays linked, set by the pages)
    std::array<int, kOutputs> members {}; // k when output k belongs to the group, else -1
};
struct FrontFamilyGroup {
    int state = -1;
    int frontMode = -1; // 1..4
    std::array<int, 3> memberTypes {};
    std::array<int, kOutputs> members {};
};

class SpeakerFamilyGroups {
public:
    SpeakerFamilyGroups() { Clear(); }
    void Clear();
    // Rebuilds the six groups from g_outputSpeakerType; hides `window` when given.
    void Rebuild(HideTarget* window = nullptr);

    SpeakerFamilyGroup centre;
    FrontFamilyGroup frontLeft;
    FrontFamilyGroup frontRight;
    SpeakerFamilyGroup rearLeft;
    SpeakerFamilyGroup rearRight;
    SpeakerFamilyGroup subwoofers;
};
extern SpeakerFamilyGroups g_speakerFamilyGroups;

// ---- Spare group record ------------------------------------------------------------
struct GroupRecord {
    int state = -1;
    std::array<int, kOutputs> members {};
    void Reset();
};
extern GroupRecord g_spareGroupRecord;

// ---- Input-source selection ----------------------------------------------------------
constexpr int kInputSources = 7; // 0..5 a source, 6 none
constexpr int kInputSourceNone = 6;
constexpr int kSourceTableARows = 6;
constexpr int kSourceTableBRows = 5;
constexpr int kSourceTableCRows = 4;
using SourceRow = std::array<int, kInputSources>;

struct InputSourceState {
    int current = kInputSourceNone;
    SourceRow flags {};
    std::array<SourceRow, kSourceTableARows> tableA {};
    std::array<SourceRow, kSourceTableBRows> tableB {};
    std::array<SourceRow, kSourceTableCRows> tableC {};

    // Current source 6, the three tables, flags := row 0 of table A.
    void Reset();
    // Copies row `row` of table A, B or C (sub-mode 0, 1, 2) into the flags and makes
    // the current source 6 when its flag is then clear. A sub-mode or row outside
    // its table changes nothing and gives false.
    bool ApplyRow(int subMode, int row);
    // Makes source n (0..5, 6 none) current; byte 1 of g_pcSourceSet (the source
    // type the device is sent) follows, 255 for none. False when n lies outside the
    // sources or is current already (nothing changes then).
    bool SelectSource(int n);
};
extern InputSourceState g_inputSourceState;

// ---- Default output records -----------------------------------------------------------
using OutputRecord = std::array<std::uint8_t, kOutputBlockSize>;
// What the preset-lock code copies into the twelve output blocks of the live image.
extern const std::array<OutputRecord, kOutputs> g_defaultOutputRecords;
constexpr std::array<int, kOutputs> kDefaultRecordSpeakerTypes = { 1, 5, 7, 11, 15, 18, 21, 24, 1, 5, 7, 11 };
constexpr std::array<int, kOutputs> kDefaultOutputSpeakerTypes = { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 };

// Mix level of input n (1..16) into an output of the given position by default.
int DefaultMixLevel(int speakerType, int input);
constexpr int kMixInputs = 16;
constexpr int kMixLevelFull = 100;

// ---- Link state fix-ups ---------------------------------------------------------------
constexpr int kLinkStatusWords = 4;
// Status words of the USB and network links; nothing reads them besides their own
// link code, which clears them when the link closes.
extern std::array<std::atomic<int>, kLinkStatusWords> g_usbLinkStatus;
extern std::array<std::atomic<int>, kLinkStatusWords> g_netLinkStatus;
extern std::atomic<int> g_updateEndReported;
void ClearUsbLinkState();
// Also g_netOpen := 0.
void ClearNetLinkState();
// Clears the firmware-file parse state before a firmware file is loaded. The state
// lives with the firmware code, which installs its reset here.
void SetFirmwareParseStateReset(std::function<void()> reset);
void ResetFirmwareParseState();
