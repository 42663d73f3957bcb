#pragma once
// Program-wide state shared by the model, the link and the user interface.
//
// Lock rule (docs/decisions/0220-shared-state-locking.md): the image, the system
// arrays and the frame header are plain bytes guarded by g_sendLock; every write
// to them that the I/O worker may read at the same time is made under that lock.
// Flags that one thread sets without the lock and the other reads or clears are
// std::atomic. Everything else belongs to the user-interface thread.
//
// Windows, fonts, brushes and menus are opaque pointers here: the application
// fills them, the model never looks inside.

#include "model/ParamImage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
class MessageTarget;
class EventSet;
} // namespace plat
class CKTV_OutData;
class CKTVCommand;

// ---- Language and windows ---------------------------------------------------------
extern std::atomic<int> g_chineseUi; // 1 Chinese texts and bitmaps, 0 English
extern std::string g_languageName; // "Chinese" or "English" (setting "Language")
extern plat::MessageTarget* g_view; // the main view (main frame, pages, upgrade)
extern plat::MessageTarget* g_linkView; // the same view, as the model and link reach it
extern CKTVCommand* g_commandQueue; // the view's command queue and reply parser
extern void* g_transferDlg; // hidden data-transmission window
extern void* g_transferProgress; // its progress bar
extern void* g_advSettingsDlg; // advanced settings window while it exists

// ---- Connection and link ---------------------------------------------------------
constexpr int kConnectionNone = 0;
constexpr int kConnectionUsb = 1;
constexpr int kConnectionTcp = 2;
constexpr int kConnectionCom = 3;
constexpr const char* kDefaultDeviceIp = "10.10.100.254"; // the Wi-Fi module as access point
constexpr int kDefaultDevicePort = 8899;
constexpr const char* kNoComPortName = "NULL";

extern std::atomic<int> g_connectionKind;
extern std::atomic<int> g_deviceSynced;
// Set while the user's edits are kept for a device that is being read (again): from
// a lost link, and from a connect, until the device's preset has been loaded. The
// load puts the marked items back over the device's values, so they are sent.
extern std::atomic<int> g_keepEdits;
// What every setter stores into its change mark: 1 while synchronised or keeping edits.
inline int ChangeMarkValue()
{
    return (g_deviceSynced.load() != 0 || g_keepEdits.load() != 0) ? 1 : 0;
}
extern std::atomic<int> g_usbOpen;
extern std::atomic<int> g_netOpen;
extern std::string g_deviceIp; // a setting
extern int g_devicePort;
extern std::string g_currentHidPath;
extern std::vector<std::string> g_hidDevicePaths;
extern std::vector<std::string> g_freeHidPaths;
extern std::string g_comPortName;
extern std::atomic<int> g_firmwareMode;
extern std::atomic<int> g_transferActive;

// Transfer state of the serial path, one byte each.
constexpr int kTransferFlagsSize = 14;
constexpr int kTransferSent = 0;
constexpr int kTransferReplyComplete = 1; // g_rxFrameComplete
constexpr int kTransferResend = 5; // g_rxFrameError: resend request
constexpr int kTransferSyncSeen = 10; // g_rxSyncSeen, bytes 10..11
constexpr int kTransferEmptyPolls = 12; // bytes 12..13
extern std::array<std::atomic<std::uint8_t>, kTransferFlagsSize> g_transferFlags;
void ResetTransferFlags();
extern std::atomic<std::uint8_t>& g_rxSyncSeen; // g_transferFlags[10]
extern std::atomic<std::uint8_t>& g_rxFrameComplete; // g_transferFlags[1]
extern std::atomic<std::uint8_t>& g_rxFrameError; // g_transferFlags[5]

extern std::int64_t g_perfFrequency; // counter ticks per second
extern std::recursive_mutex g_sendLock;

// ---- Link, serial and firmware state -----------------------------------------------
constexpr int kFrameHeaderSize = 14;
extern std::uint8_t g_frameHeader[kFrameHeaderSize]; // under g_sendLock
extern std::uint8_t g_deviceAddress; // start 1
extern std::atomic<int> g_handshakeMode;
extern std::atomic<int> g_emptyReplySeen;
extern plat::EventSet* g_ioThreadEvents; // the worker's four events, installed by it
extern std::atomic<std::int64_t> g_transactionStart;
extern void* g_hidWriteHandle; // one open HID device in both
extern void* g_hidReadHandle;
constexpr int kHidReportSize = 65;
extern std::uint8_t g_hidOutReport[kHidReportSize];
extern std::uint8_t g_hidInReport[kHidReportSize];
constexpr int kNetReceiveBufferSize = 400;
extern std::uint8_t g_netReceiveBuffer[kNetReceiveBufferSize];
// Timer id -> owning thread (opaque), for the network watch and the firmware poll.
extern std::map<std::uintptr_t, void*> g_pingTimerMap;
extern std::map<std::uintptr_t, void*> g_updateTimerMap;
extern std::atomic<int> g_firmwareUpdateDone;
extern std::atomic<int> g_firmwareAborting;
extern std::atomic<int> g_upgradeAwaitingReply;
extern std::atomic<int> g_firmwareCommand;
extern std::atomic<int> g_firmwarePacketCount;
extern void* g_upgradeProgress;
extern void* g_upgradeStatusText;
extern void* g_comCurrentPacket;
extern std::atomic<int> g_comEmptyPolls;
extern void* g_replyEvent;
extern void* g_serialEvents;
extern int g_connectionUnchanged;
extern void* g_commLogDlg;
constexpr const char* kRegKeyUsb = "USB";
extern std::string g_regKeyUsb;
constexpr int kFullReadItemCount = 6;
extern std::array<std::uint8_t, kFullReadItemCount> g_fullReadItems; // 0, 52, 2, 5, 6, 7
extern std::uint8_t g_versionItem; // 4
extern std::atomic<int> g_modeTableChanged;
extern int g_sourceHighlight;

// ---- Device and preset state ------------------------------------------------------
extern ParamImage g_deviceImage; // live image, under g_sendLock
extern std::array<ParamImage, kMachinePresets> g_machinePresets;
// Blocks of the live image under their own names.
extern std::uint8_t* const g_imageEffect;
extern std::uint8_t* const g_imageMic;
extern std::uint8_t* const g_imageMusicInputs[kMusicInputs];
extern std::uint8_t* const g_imageOutputs[kOutputs];

extern std::uint8_t g_deviceVersion[kDeviceVersionSize];
extern std::array<std::atomic<int>, kDeviceStatusEntries> g_deviceStatus;
extern std::uint8_t g_pcSourceSet[kPcSourceSetSize];
extern std::uint8_t g_systemData[kSystemDataSize];
extern std::uint8_t g_systemSpkType[kSystemSpkTypeSize];
extern std::uint8_t g_soundDelayField[kSoundDelayFieldSize];
extern std::uint8_t& g_modeIndex; // byte 96 of g_soundDelayField
extern std::uint8_t g_advSettings[kAdvSettingsSize];
extern std::uint8_t& g_advByteB; // g_advSettings[5]
extern std::uint8_t& g_advByteD; // g_advSettings[7]
extern std::atomic<std::uint8_t> g_currentPreset; // 1..6, 0 when none

extern std::atomic<int> g_presetLocked;
extern std::atomic<int> g_unlockPending;
constexpr int kPresetPasswordMax = 7;
extern std::string g_presetPassword;
extern std::string g_enteredPassword; // what the unlock prompt was given; starts empty
extern std::string g_panelPassword; // from the settings (app fills it), empty otherwise
extern std::atomic<int> g_dataModified;
extern std::atomic<int> g_presetNameChanged;
extern std::atomic<int> g_masterDirty;
extern std::atomic<int> g_systemDirty;
// The change polling reads both on the I/O worker and sets g_presetTitle, all under
// g_sendLock; a write from the user-interface thread takes the lock too.
extern std::string g_textCustom; // "Custom", never rewritten
extern std::string g_presetTitle;
extern std::array<CrossoverRecord, kOutputs> g_savedCrossovers;

// ---- Editing context ------------------------------------------------------------
extern int g_curPage;
extern int g_curOutput; // 0..11
extern int g_curInputSource;
extern int g_inputSubMode;
extern int g_workMode;
extern std::array<int, kOutputs> g_linkGroup; // start i
extern std::array<CKTV_OutData*, kOutputs> g_outputData;
extern int g_linkAll;
extern int g_outputMapLocked;
extern std::array<int, kOutputs> g_showCurve;
extern std::array<int, kOutputs> g_outputEdited;
extern int g_lineSetting; // auxiliary curve switch of the output page (setting "Line_Set"), 1
extern int g_linkSourceChannel; // link-source state of the strips' link button, -1
extern int g_linkSourcePending; // 0
extern int g_lastLinkGroup; // -1
// g_outputSpeakerType, g_speakerMenuState, g_defaultSpeakerTypes, g_linkPairs,
// g_mirrorPairs: SpeakerRules.h. g_speakerFamilyGroups, g_inputSourceState,
// g_spareGroupRecord, g_defaultOutputRecords: InitAllData.h.

// ---- Fonts, brush, menu, colours (filled by the application) ---------------------
extern void* g_fontArial12;
extern void* g_fontArial14;
extern void* g_fontArial15;
extern void* g_fontArial16;
extern void* g_fontArial16Alt;
extern void* g_fontArial16Bold;
extern void* g_fontArial16Heavy;
extern void* g_fontArial24Bold;
extern void* g_fontArial108;
extern void* g_dialogBrush;
extern void* g_speakerTypeMenu;

struct FontSpec {
    int height;
    int weight;
};
constexpr FontSpec kFontArial12 { 12, 400 };
constexpr FontSpec kFontArial14 { 14, 400 };
constexpr FontSpec kFontArial15 { 15, 400 };
constexpr FontSpec kFontArial16 { 16, 400 };
constexpr FontSpec kFontArial16Alt { 16, 400 };
constexpr FontSpec kFontArial16Bold { 16, 700 };
constexpr FontSpec kFontArial16Heavy { 16, 1200 };
constexpr FontSpec kFontArial24Bold { 24, 700 };
constexpr FontSpec kFontArial108 { 108, 400 };
constexpr std::uint32_t kDialogBrushRgb = 0xE3E4EE; // RGB(227,228,238)
constexpr int kSpeakerMenuResource = 106;
constexpr int kSpeakerMenuCommandBase = 4100;

struct Argb {
    std::uint8_t a, r, g, b;
    bool operator==(const Argb&) const = default;
};
extern const std::array<Argb, kOutputs> g_outColours; // g_outColour1..12
extern const Argb g_colourCurrentCurve;
extern const Argb g_colourOtherCurves;
extern const Argb g_effectCurveColour;
extern const Argb g_micCurveColour;
extern const std::array<Argb, kMusicInputs> g_musicCurveColours; // g_musicCurveColour1..4
extern const Argb& g_outColour1;
extern const Argb& g_outColour2;
extern const Argb& g_outColour3;
extern const Argb& g_outColour4;
extern const Argb& g_outColour5;
extern const Argb& g_outColour6;
extern const Argb& g_outColour7;
extern const Argb& g_outColour8;
extern const Argb& g_outColour9;
extern const Argb& g_outColour10;
extern const Argb& g_outColour11;
extern const Argb& g_outColour12;
extern const Argb& g_musicCurveColour1;
extern const Argb& g_musicCurveColour2;
extern const Argb& g_musicCurveColour3;
extern const Argb& g_musicCurveColour4;

// ---- Texts (Chinese and English twins) --------------------------------------------
extern const char* const g_textPromptCn;
extern const char* const g_textPromptEn;
extern const char* const g_textWarningCn;
extern const char* const g_textWarningEn;
extern const char* const g_textConnectedCn;
extern const char* const g_textConnectedEn;
extern const char* const g_textNotConnectedCn;
extern const char* const g_textNotConnectedEn;
extern const char* const g_usbConnectFailText;
extern const char* const g_connectFailTextEn;
extern const char* const g_wifiConnectFailText;
extern const char* const g_wifiConnectFailTextEn;
extern const char* const g_textRestoreAllEqCn;
extern const char* const g_textRestoreAllEqEn;
extern const char* const g_textBypassAllEqCn;
extern const char* const g_textBypassAllEqEn;
extern const char* const g_textResetAllEqCn;
extern const char* const g_textResetAllEqEn;
extern const char* const g_textPeqToGeqCn;
extern const char* const g_textPeqToGeqEn;
extern const char* const g_textGeqToPeqCn;
extern const char* const g_textGeqToPeqEn;
extern const char* const g_textWifiResetOkCn;
extern const char* const g_textWifiResetOkEn;
extern const char* const g_textWifiResetFailCn;
extern const char* const g_textWifiResetFailEn;
extern const char* const g_softwareVersionCn;
extern const char* const g_softwareVersionEn;
extern const char* const g_textWifi;
extern const char* const g_appTitle;
extern const char* const g_passwordDlgTitle;
extern const char* const g_modelCaption;
// The twin that g_chineseUi chooses.
inline const char* UiText(const char* cn, const char* en)
{
    return g_chineseUi != 0 ? cn : en;
}

// ---- File dialogs ----------------------------------------------------------------
extern const char* const g_presetFileExt;
extern const char* const g_presetFileFilter;
extern const char* const g_allPresetsFileExt;
extern const char* const g_allPresetsFileFilter;
extern const char* const g_mapFileExt;
extern const char* const g_mapFileFilter;
extern const char* const g_firmwareFileExt;
extern const char* const g_firmwareFileFilter;
extern std::string g_allPresetsFilePath;
extern std::string g_firmwareName;
