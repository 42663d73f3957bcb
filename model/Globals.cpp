/*
 * Defines the program-wide variables and constant texts that the model, the link and the user
 * interface share. Most of it is plain storage with start values; the only function clears the
 * serial transfer flags. Several names are aliases into larger blocks: the g_rx flags into
 * g_transferFlags, the g_image pointers into g_deviceImage, and the mode, advanced-setting and
 * colour references into their arrays. A write through either name is seen through the other, so
 * the lock that guards a block also covers its aliases.
 */
#include "model/Globals.h"

// ---- Language and windows ---------------------------------------------------------
std::atomic<int> g_chineseUi { 0 };
std::string g_languageName;
// Two pointers to the same view: they have to be set and cleared together, or one part of the
// program keeps a stale target.
plat::MessageTarget* g_view = nullptr;
plat::MessageTarget* g_linkView = nullptr;
CKTVCommand* g_commandQueue = nullptr;
void* g_transferDlg = nullptr;
void* g_transferProgress = nullptr;
void* g_advSettingsDlg = nullptr;

// ---- Connection and link ---------------------------------------------------------
std::atomic<int> g_connectionKind { kConnectionNone };
// ChangeMarkValue returns 1 when this or g_keepEdits is set. If both are 0, even for a moment, an
// edit made then gets a mark of 0 and is not recorded as changed.
std::atomic<int> g_deviceSynced { 0 };
std::atomic<int> g_keepEdits { 0 };
std::atomic<int> g_usbOpen { 0 };
std::atomic<int> g_netOpen { 0 };
std::string g_deviceIp = kDefaultDeviceIp;
int g_devicePort = kDefaultDevicePort;
std::string g_currentHidPath;
std::vector<std::string> g_hidDevicePaths;
std::vector<std::string> g_freeHidPaths;
// The text "NULL", not an empty string or a null pointer, stands for no port, so test against
// kNoComPortName.
std::string g_comPortName = kNoComPortName;
std::atomic<int> g_firmwareMode { 0 };
std::atomic<int> g_transferActive { 0 };
// Empty braces set every flag to 0. Atomics cannot be copied, so the array can only be changed
// element by element.
std::array<std::atomic<std::uint8_t>, kTransferFlagsSize> g_transferFlags {};

// References, not copies: ResetTransferFlags clears these three along with the rest of the array.
std::atomic<std::uint8_t>& g_rxSyncSeen = g_transferFlags[kTransferSyncSeen];
std::atomic<std::uint8_t>& g_rxFrameComplete = g_transferFlags[kTransferReplyComplete];
std::atomic<std::uint8_t>& g_rxFrameError = g_transferFlags[kTransferResend];

void ResetTransferFlags()
{
    // Each store is atomic but the loop as a whole is not, so another thread may see some flags
    // cleared and others still set. Relaxed order also means that a cleared flag tells nothing
    // about other data.
    for (auto& f : g_transferFlags)
        f.store(0, std::memory_order_relaxed);
}

// Stays 0 until it is filled in, which must happen before any tick count is divided by it.
std::int64_t g_perfFrequency = 0;
// Recursive, so a function that holds the lock may call another that takes it again; the lock is
// released only after as many unlocks as locks.
std::recursive_mutex g_sendLock;

// ---- Link, serial and firmware state -----------------------------------------------
std::uint8_t g_frameHeader[kFrameHeaderSize] {};
std::uint8_t g_deviceAddress = 1;
std::atomic<int> g_handshakeMode { 0 };
std::atomic<int> g_emptyReplySeen { 0 };
plat::EventSet* g_ioThreadEvents = nullptr;
std::atomic<std::int64_t> g_transactionStart { 0 };
// Both handles stand for one open device, so it must be closed once and both cleared.
void* g_hidWriteHandle = nullptr;
void* g_hidReadHandle = nullptr;
std::uint8_t g_hidOutReport[kHidReportSize] {};
std::uint8_t g_hidInReport[kHidReportSize] {};
std::uint8_t g_netReceiveBuffer[kNetReceiveBufferSize] {};
std::map<std::uintptr_t, void*> g_pingTimerMap;
std::map<std::uintptr_t, void*> g_updateTimerMap;
std::atomic<int> g_firmwareUpdateDone { 0 };
std::atomic<int> g_firmwareAborting { 0 };
std::atomic<int> g_upgradeAwaitingReply { 0 };
std::atomic<int> g_firmwareCommand { 0 };
std::atomic<int> g_firmwarePacketCount { 0 };
void* g_upgradeProgress = nullptr;
void* g_upgradeStatusText = nullptr;
void* g_comCurrentPacket = nullptr;
std::atomic<int> g_comEmptyPolls { 0 };
void* g_replyEvent = nullptr;
void* g_serialEvents = nullptr;
int g_connectionUnchanged = 0;
void* g_commLogDlg = nullptr;
std::string g_regKeyUsb = kRegKeyUsb;
// The array size comes from kFullReadItemCount, so change both together: a missing entry would
// silently become 0, which is itself an item in this list.
std::array<std::uint8_t, kFullReadItemCount> g_fullReadItems = { 0, 52, 2, 5, 6, 7 };
std::uint8_t g_versionItem = kSysItemVersion;
std::atomic<int> g_modeTableChanged { 0 };
int g_sourceHighlight = 0;

// ---- Device and preset state ------------------------------------------------------
ParamImage g_deviceImage;
std::array<ParamImage, kMachinePresets> g_machinePresets;
// The pointers are fixed into the storage of g_deviceImage, so they stay valid when its contents
// are replaced. constinit makes the compiler reject any initialiser that would have to run at
// start-up, so start-up code in other files can already use them.
constinit std::uint8_t* const g_imageEffect = g_deviceImage.effect();
constinit std::uint8_t* const g_imageMic = g_deviceImage.mic();
constinit std::uint8_t* const g_imageMusicInputs[kMusicInputs]
    = { g_deviceImage.music(0), g_deviceImage.music(1), g_deviceImage.music(2), g_deviceImage.music(3) };
// One entry per output, written out by hand: if kOutputs grows, the entries not added here become
// null pointers.
constinit std::uint8_t* const g_imageOutputs[kOutputs]
    = { g_deviceImage.output(0), g_deviceImage.output(1), g_deviceImage.output(2), g_deviceImage.output(3),
          g_deviceImage.output(4), g_deviceImage.output(5), g_deviceImage.output(6), g_deviceImage.output(7),
          g_deviceImage.output(8), g_deviceImage.output(9), g_deviceImage.output(10), g_deviceImage.output(11) };

std::uint8_t g_deviceVersion[kDeviceVersionSize] {};
std::array<std::atomic<int>, kDeviceStatusEntries> g_deviceStatus {};
std::uint8_t g_pcSourceSet[kPcSourceSetSize] {};
std::uint8_t g_systemData[kSystemDataSize] {};
std::uint8_t g_systemSpkType[kSystemSpkTypeSize] {};
std::uint8_t g_soundDelayField[kSoundDelayFieldSize] {};
// An alias for one byte of the block above, so copying a new block over g_soundDelayField also
// changes the mode index.
std::uint8_t& g_modeIndex = g_soundDelayField[kModeIndexByte];
std::uint8_t g_advSettings[kAdvSettingsSize] {};
std::uint8_t& g_advByteB = g_advSettings[kAdvByteBIndex];
std::uint8_t& g_advByteD = g_advSettings[kAdvByteDIndex];
// Presets count from 1, which leaves 0 free to mean that none is current.
std::atomic<std::uint8_t> g_currentPreset { 0 };

std::atomic<int> g_presetLocked { 0 };
std::atomic<int> g_unlockPending { 0 };
std::string g_presetPassword;
// The unlock prompt always replaces this before comparing, so it starts empty:
// an empty text never matches a stored password of six characters.
std::string g_enteredPassword;
std::string g_panelPassword;
std::atomic<int> g_dataModified { 0 };
std::atomic<int> g_presetNameChanged { 0 };
std::atomic<int> g_masterDirty { 0 };
std::atomic<int> g_systemDirty { 0 };
std::string g_textCustom = "Custom";
std::string g_presetTitle;
std::array<CrossoverRecord, kOutputs> g_savedCrossovers {};

// ---- Editing context ------------------------------------------------------------
int g_curPage = 1;
int g_curOutput = 0;
int g_curInputSource = 0;
int g_inputSubMode = 0;
int g_workMode = 1;
// Each output starts with its own index, so no two share a group. An entry left out would become 0
// and match output 0.
std::array<int, kOutputs> g_linkGroup = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
// All entries are null until the output objects are registered, so check before use.
std::array<CKTV_OutData*, kOutputs> g_outputData {};
int g_linkAll = 0;
int g_outputMapLocked = 0;
std::array<int, kOutputs> g_showCurve {};
std::array<int, kOutputs> g_outputEdited {};
int g_lineSetting = 1;
// Output 0 is a real channel, so -1 has to stand for none.
int g_linkSourceChannel = -1;
int g_linkSourcePending = 0;
int g_lastLinkGroup = -1;

// ---- Fonts, brush, menu, colours ---------------------------------------------------
void* g_fontArial12 = nullptr;
void* g_fontArial14 = nullptr;
void* g_fontArial15 = nullptr;
void* g_fontArial16 = nullptr;
void* g_fontArial16Alt = nullptr;
void* g_fontArial16Bold = nullptr;
void* g_fontArial16Heavy = nullptr;
void* g_fontArial24Bold = nullptr;
void* g_fontArial108 = nullptr;
void* g_dialogBrush = nullptr;
void* g_speakerTypeMenu = nullptr;

// Indexed by output from 0, with alpha first. Entries 6 and 8 are the same colour, as are 7 and 9;
// the last two are partly transparent, with alpha 150 and 100. Constants like this are visible to
// other files only because the included header declares them extern.
const std::array<Argb, kOutputs> g_outColours = { {
    { 255, 255, 0, 0 },
    { 255, 0, 192, 0 },
    { 255, 128, 128, 192 },
    { 255, 255, 64, 255 },
    { 255, 0, 192, 192 },
    { 255, 192, 168, 0 },
    { 255, 125, 128, 0 },
    { 255, 0, 0, 255 },
    { 255, 125, 128, 0 },
    { 255, 0, 0, 255 },
    { 150, 50, 0, 255 },
    { 100, 0, 50, 255 },
} };
const Argb g_colourCurrentCurve { 255, 0, 192, 0 };
const Argb g_colourOtherCurves { 255, 100, 100, 100 };
const Argb g_effectCurveColour { 220, 255, 0, 0 };
const Argb g_micCurveColour { 255, 255, 128, 51 };
const std::array<Argb, kMusicInputs> g_musicCurveColours = { {
    { 255, 0, 255, 255 },
    { 255, 223, 18, 123 },
    { 255, 2, 123, 192 },
    { 255, 255, 255, 0 },
} };

// These names count from 1 and the array from 0: g_outColour1 is entry 0 and g_outColour12 is
// entry 11.
const Argb& g_outColour1 = g_outColours[0];
const Argb& g_outColour2 = g_outColours[1];
const Argb& g_outColour3 = g_outColours[2];
const Argb& g_outColour4 = g_outColours[3];
const Argb& g_outColour5 = g_outColours[4];
const Argb& g_outColour6 = g_outColours[5];
const Argb& g_outColour7 = g_outColours[6];
const Argb& g_outColour8 = g_outColours[7];
const Argb& g_outColour9 = g_outColours[8];
const Argb& g_outColour10 = g_outColours[9];
const Argb& g_outColour11 = g_outColours[10];
const Argb& g_outColour12 = g_outColours[11];
const Argb& g_musicCurveColour1 = g_musicCurveColours[0];
const Argb& g_musicCurveColour2 = g_musicCurveColours[1];
const Argb& g_musicCurveColour3 = g_musicCurveColours[2];
const Argb& g_musicCurveColour4 = g_musicCurveColours[3];

// ---- Texts -----------------------------------------------------------------------
const char* const g_textPromptCn = "提示";
const char* const g_textPromptEn = "Prompting";
const char* const g_textWarningCn = "警告";
const char* const g_textWarningEn = "Warning";
const char* const g_textConnectedCn = "已连接设备";
const char* const g_textConnectedEn = "Connected device";
const char* const g_textNotConnectedCn = "未连接设备";
const char* const g_textNotConnectedEn = "Not connected devices";
// The line break is part of the message and splits it over two lines in the box.
const char* const g_usbConnectFailText = "连接失败  请检查USB线缆是否插好或\n该设备已经连接上了另一软件!";
const char* const g_connectFailTextEn = "Connection failure!";
const char* const g_wifiConnectFailText = "连接失败  请检查WIFI是否已连接到设备或\n该设备已经连接上了另一软件!";
const char* const g_wifiConnectFailTextEn = "Connection failure!";
const char* const g_textRestoreAllEqCn = "是否恢复所有均衡?";
const char* const g_textRestoreAllEqEn = "Whether Restore All EQ?";
const char* const g_textBypassAllEqCn = "是否直通所有均衡?";
const char* const g_textBypassAllEqEn = "Whether ByPass All EQ?";
const char* const g_textResetAllEqCn = "是否重置所有均衡?";
const char* const g_textResetAllEqEn = "Whether the reset All EQ?";
const char* const g_textPeqToGeqCn = "是否把参量均衡模式转换为图示均衡模式?";
const char* const g_textPeqToGeqEn = "Whether the PEQ Mode convert to GEQ Mode?";
const char* const g_textGeqToPeqCn = "是否把图示均衡模式转换为参量均衡模式?";
const char* const g_textGeqToPeqEn = "Whether the GEQ Mode convert to PEQ Mode?";
const char* const g_textWifiResetOkCn = "恢复WIFI出厂设置成功";
const char* const g_textWifiResetOkEn = "Load WIFI factory default success";
const char* const g_textWifiResetFailCn = "恢复WIFI出厂设置失败";
const char* const g_textWifiResetFailEn = "Load WIFI factory default failure";
// The version is written out in both languages, so both strings must be changed together.
const char* const g_softwareVersionCn = "软件版本 PQDX-FV1.00";
const char* const g_softwareVersionEn = "Software version PQDX-FV1.00";
const char* const g_textWifi = "WIFI";
const char* const g_appTitle = "RQ-TVN540";
const char* const g_passwordDlgTitle = "RQ-TVN540";
const char* const g_modelCaption = "RQ-TVN540";

// ---- File dialogs ----------------------------------------------------------------
const char* const g_presetFileExt = "dxfs";
// A filter is a label and a pattern separated by a bar, and two bars end the list. The extension
// is repeated in the string above, so the two must agree.
const char* const g_presetFileFilter = ".dxfs|*.dxfs||";
const char* const g_allPresetsFileExt = "dxfa";
const char* const g_allPresetsFileFilter = ".dxfa|*.dxfa||";
const char* const g_mapFileExt = "qvvc";
const char* const g_mapFileFilter = ".qvvc|*.qvvc||";
const char* const g_firmwareFileExt = "bin";
const char* const g_firmwareFileFilter = ".bin|*.bin||";
std::string g_allPresetsFilePath;
std::string g_firmwareName;
