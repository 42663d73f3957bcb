#pragma once
// The main view: the program's one working window. It owns every page and strip,
// the device link (command queue and parser, worker, USB, TCP, arrival watch,
// connection management) and the view-side state, and it is the one mediator:
// pages and strips report to it with messages, it changes the model and tells the
// link, and every lower layer that needs a window reaches it through one of the
// interfaces it implements.
//
// The view is split by topic:
//   KWM471View.cpp          construction, first showing, layout, paint, keys, dispatch
//   KWM471ViewLink.cpp      the link stack and the interfaces the link layer calls
//   KWM471ViewReplies.cpp   device replies and the version check
//   KWM471ViewPanels.cpp    strip, master strip, mixer and source list messages
//   KWM471ViewLanguage.cpp  the view's side of a language switch
//   KWM471ViewMenus.cpp     the two menus, their dialogs and the PC file commands
//
// Threads: the view lives on the user-interface thread. The worker, the network
// watch and the arrival watch reach it only through its message target, whose
// posts are queued to that thread.

#include "app/EqReset.h"
#include "app/LanguageSwitch.h"
#include "app/ModeTable.h"
#include "app/PresetFiles.h"
#include "app/PresetLock.h"
#include "app/PresetOps.h"
#include "app/RegistrySettings.h"
#include "app/ViewMenuCommands.h"
#include "app/ViewMenus.h"
#include "app/CChildFrame.h"
#include "link/BulkTransfer.h"
#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/CClientSocket.h"
#include "link/CSerialPort.h"
#include "link/ChannelResend.h"
#include "link/ConnectionManager.h"
#include "link/ConnectionUi.h"
#include "link/ConnectionUpgradeHost.h"
#include "link/FirmwareFileChoice.h"
#include "link/DeviceLink.h"
#include "link/HidArrivalWatch.h"
#include "link/HidBackend.h"
#include "link/HidDiscovery.h"
#include "link/NetProbe.h"
#include "link/TrafficMonitor.h"
#include "link/UsbInUseMarks.h"
#include "pages/input/InputPageHost.h"
#include "pages/input/MasterVolumeGuard.h"
#include "pages/output/OutputPageHost.h"
#include "platform/QtMessageTarget.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CBitButton;
class CComBoxBtn;
class CDisplayDlg;
class CEnTabCtrl;
class CEncryption;
class CGainDlg;
class CGradientProgressCtrl;
class CInPutDlg;
class CKTV_Data;
class CKWM471Doc;
class CMixInPutCom;
class CMsgBox;
class COutRoute_Dlg;
class COutputDlg;
class CShow_Link;
class CUpgradeDlg;
class CXPButton;
class QLineEdit;
class QMenu;
class QScreen;

// What the view is given from outside: the machine's HID devices and network, and
// the settings store. Tests hand in the fake device and a scripted network.
struct ViewEnvironment {
    dsplink::HidBackend* hid = nullptr; // null: hidapi
    dsplink::NetProbe* probe = nullptr; // null: the machine's adapters and ping
    std::chrono::milliseconds hidWatchPeriod = dsplink::kHidWatchPeriod;
};

class CKWM471View : public QWidget,
                    public plat::MessageTarget,
                    public IFrameView,
                    public dsplink::ConnectionUi,
                    public dsplink::TransferUi,
                    public dsplink::FirmwareUpgradeHooks,
                    public PresetOps,
                    public LockView,
                    public InputPageHost,
                    public OutputPageHost {
    Q_OBJECT
public:
    // ---- form 101 ----
    static constexpr int kTemplateId = 101;
    static constexpr int kIdSourceTypeList = 2821;
    static constexpr int kSourceTypeNotifyId = 1310;
    static constexpr int kIdInputSourceList = 2820;
    static constexpr int kIdMixerButton = 2855;
    static constexpr int kIdLinkLRButton = 1417;
    static constexpr int kIdLockButton = 1415;
    static constexpr int kIdMixerButton2 = 2819;
    static constexpr int kIdConnectionLabel = 2776;
    static constexpr int kIdMinimise = 2772;
    static constexpr int kIdClose = 2773;
    static constexpr int kIdPresetName = 2770;
    static constexpr int kIdPage1 = 2561;
    static constexpr int kIdPage0 = 2562;
    static constexpr int kIdPage2 = 2563;
    static constexpr int kIdModeSlot1 = 2066;
    static constexpr int kIdNameField = 1002;
    static constexpr int kIdPresetMenu = 8801;
    static constexpr int kIdLimiterButton = 8803;
    static constexpr int kIdReportButton = 8804;
    static constexpr int kIdSettingsMenu = 8802;
    static constexpr int kIdConnect = 1413;
    static constexpr int kIdProgress = 1414;
    static constexpr int kIdPageFrame = 1368;
    static constexpr int kStrips = 12;
    // The page frame's client area (the lock and page pictures are this size).
    static constexpr int kPageWidth = 1280;
    static constexpr int kPageHeight = 466;
    static constexpr int kPageTop = 50;
    static constexpr int kMasterX = 6;
    static constexpr int kMasterY = 516;
    // Backgrounds.
    static constexpr int kBackgroundCn = 285;
    static constexpr int kBackgroundEn = 284;
    static constexpr int kBackgroundLockedCn = 1208;
    static constexpr int kBackgroundLockedEn = 1209;
    // The background OnPaint shows: by language and lock.
    static int backgroundId();

    // ---- messages ----
    static constexpr unsigned kMsgEffectDataReceived = plat::WM_USER + 119;
    static constexpr unsigned kMsgReadStarted = plat::WM_USER + 120;
    static constexpr unsigned kMsgPresetNameReset = plat::WM_USER + 162;
    static constexpr unsigned kMsgShowPage2 = plat::WM_USER + 301;
    static constexpr unsigned kMsgNoEffect303 = plat::WM_USER + 303;
    static constexpr unsigned kMsgMixerColumnType = plat::WM_USER + 226;
    static constexpr unsigned kMsgPolarity = plat::WM_USER + 207;
    static constexpr unsigned kMsgBytesReceived = plat::WM_USER + 600;
    static constexpr unsigned kMsgMasterVolume = plat::WM_USER + 8024;
    static constexpr unsigned kMsgMixerPage = plat::WM_USER + 8026;
    static constexpr unsigned kMsgRouteLamps = plat::WM_USER + 8031;
    static constexpr unsigned kMsgSelectOutput = plat::WM_USER + 8032;
    static constexpr int kTimerVolumeGuard = 9999;
    static constexpr int kVolumeGuardMs = 1500;
    static constexpr int kTimerMeters = 1;
    static constexpr int kMeterPeriodMs = 200;

    // The version this program talks to: the first seven characters name the
    // device family, the eighth is the major version.
    static constexpr const char* kVersionReference = "MQDX-FV1.00";
    static constexpr int kVersionFamilyLength = 7;
    static constexpr int kVersionMajorIndex = 7;
    static constexpr int kPcMajorVersion = 1;
    // The Wi-Fi module's own access point, which a factory reset of the module restores.
    static constexpr const char* kWifiDefaultIp = "10.10.100.254";
    static constexpr int kWifiDefaultPort = 8899;

    CKWM471View(CKWM471Doc& doc, ViewEnvironment env = {}, QWidget* parent = nullptr);
    ~CKWM471View() override;

    // ---- plat::MessageTarget ----
    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    void cancelSends() override;

    // ---- first showing and layout ----
    void OnInitialUpdate() override;
    bool IsInitialised() const { return m_initialised; }
    void CreatePanels();
    void ShowPage(int page, int switchPage);
    void RefreshAllPanels() override;
    void RefreshPanels() override;
    void AttachModel();
    void OnFirstConnect();
    // Reconnects by the remembered connection kind (the main frame's work-mode
    // commands, when the link's pending-reconnect flag is set).
    int ReconnectByState();
    void UpdateWindowTitle();
    // A system setting changed (0: not named): the work area (the screen's available
    // geometry) retitles and repaints the main window.
    static constexpr int kSettingWorkArea = 47;
    void OnSettingChange(int setting);
    void RegisterHidNotification();
    void PrepareInitialUpdate() { }
    void BuildMode2FilePaths() { }
    void EmptySystemHook() { }
    // Every message the view handles (also the posted ones, when they arrive).
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam);

    // ---- device replies ----
    void OnVersionReceived();
    void ShowVersionMismatch();
    static QString VersionMismatchText(int deviceMajor, bool chinese);
    void OnPresetReceived(int preset);
    void OnAllPresetsReceived();
    void OnSystemDataReceived(int half);
    void ApplySystemData(int flag);
    void ApplySpeakerTypesToOutputs();
    void OnDeviceStatus();
    void OnEffectDataReceived();
    void OnBytesReceived(plat::LParam count);
    void StartVolumeGuardTimer();
    bool VolumeGuardOn() const { return m_masterGuard.IsRunning(); }
    void EnableMeterDemoTimer(bool on);

    // ---- panel and strip messages ----
    void SelectChannel(int channel) override;
    void OnStripGainChanged(int channel, int gain);
    void OnMixInputToggled(int input, int channel, int on);
    void OnSpeakerTypeChanged(int channel, int type);
    void OnMixerColumnType(int channel, int type);
    void OnRouteLampsChanged(plat::LParam pair, int level);
    void OnMasterVolumeChanged();
    void ShowMixerPage(int show);
    void OnMixerButton();
    void OnMixerButton2();
    void OnLinkLRButton();
    void OnComboSelected(int control, int position);
    void SetInputSource(int source, int sendIt);
    void SyncSourceTypeCombo();
    void CopyChannel(int from, int to) override;
    void CopyChannelChecked(int from, int to) override;
    bool ApplyLRLinkPairs(int direction) override;
    void SyncLinkedStripGains(int channel, int group);
    void SetStripsDelayUnit(int unit) override;
    void ApplyDefaultMix(int channel, int type) override;
    void OnLongCommandDone(int ok);
    void OnLimiterButton();
    void OnPageButton(int page);
    void OnMinimise();
    void OnCloseButton();
    // ConnectionManager::ToggleConnection: the connect button's action; the connected flag.
    int ToggleConnectionFlag();
    // Source codes and list positions of the two source lists.
    static int SourceCodeOfPosition(int position, bool typeList);
    static int PositionOfSourceCode(int code, bool typeList);
    static int SourceHighlight(int source, int type);

    // ---- language ----
    void ToggleLanguage(int toggle);
    void ApplyLanguage() override;
    // The system's locale is Chinese of mainland China: the language item then names
    // Chinese in its own script.
    void SetSystemLocaleChinese(bool chinese) { m_language->SetSystemLocaleChinese(chinese); }

    // ---- menus and files ----
    void OnPresetMenuButton();
    void OnSettingsButton();
    void OnMenuCommand(int command);
    int SavePresetFile();
    int ReadPresetFile();
    int SaveOutputMapFile() override;
    int ReadOutputMapFile() override;
    int ChooseAllPresetsFilePath();
    int SaveAllPresetsFile();
    int ReadAllPresetsFile();
    void SetPresetNameFromTitle(const std::string& title);
    void ShowPresetName(int changed) override;
    void ShowCurrentPresetName();
    void OnPresetNameReset();
    void ShowPresetNameAfterLoad();
    void ResetCurrentOutputEq() override;
    void ResetInputEq(int input) override;
    void ShowParameterList();

    // ---- PresetOps ----
    bool IsConnected() const override;
    void ReadPresetFromDevice(int preset, int machine) override;
    void SendPreset(int preset, int named) override;
    void SendSystemCommand(int item, int preset) override; // also InDialogHost
    void SelectDevicePreset(int preset) override;
    void ShowNotConnected() override;
    void ToggleConnection() override;

    // ---- LockView ----
    void HideLockedPanels() override;
    void ShowPanels() override;
    void SetLockButtonCheck(int check) override;
    void SetLockButtonVisible(bool visible) override;
    void LoadModelFromImage() override;
    void Redraw() override;

    // ---- InDialogHost ----
    void MarkMasterDirty(int on) override;
    void MarkSystemDirty(int on) override;
    void SaveLineSetting() override;
    bool ConfirmYesNo(const std::string& text) override;

    // ---- InputPageHost ----
    void ResendInputChannel(int input) override;
    void DrainViewMessages() override;

    // ---- OutputPageHost ----
    void ResendOutputChannel(int output) override;
    void ResendOutputChannelNoLock(int output) override;
    void SendOutputOff(int output) override;
    void SendSpeakerTypeChange(int output, int all) override;
    void QueueOutputBasicItem(int output) override;
    void MuteAroundBulk(int restore) override;
    void ReloadSpeakerMenu() override;
    void PostToView(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    int RunMessageBox(const std::string& text, unsigned type, int code) override;
    int RunModalDialog(QDialog& dialog) override;

    // ---- dsplink::ConnectionUi ----
    void SetConnectButtonBitmaps(int normal, int hover, int pressed) override;
    void SetConnectionLabel(const std::string& text, bool blinking) override;
    void ResetHiddenControls() override;
    void HideTransferProgress() override;
    void TrackConnectPopup(const std::vector<dsplink::PopupItem>& items) override;

    // ---- dsplink::TransferUi ----
    void ShowTransferProgress(int show) override;
    void SetTransferProgressRange(int upper) override;
    void SetFactoryResetMode() override;
    void ShowMessageBox(const std::string& text, int code) override;
    bool ChooseAllPresetsFile() override;

    // ---- dsplink::FirmwareUpgradeHooks ----
    void RunUpgradeDialog() override;
    void SetUpgradeStatusText(const std::string& text) override;

    // ---- what tests and the application replace ----
    // Runs a dialog modally (default: exec()).
    using ModalRunner = std::function<int(QDialog& dialog)>;
    void SetModalRunner(ModalRunner run) { m_runModal = std::move(run); }
    // A file dialog: (save, default extension, filter, folder) -> the chosen path, empty on Cancel.
    using FileChooser = std::function<QString(bool save, const QString& extension, const QString& filter,
        const QString& folder)>;
    void SetFileChooser(FileChooser choose) { m_chooseFile = std::move(choose); }
    // The connect button's popup (default: a menu at the button, run modally).
    using PopupRunner = std::function<void(QMenu& menu, const QPoint& at)>;
    void SetPopupRunner(PopupRunner run) { m_runPopup = std::move(run); }
    // The waits of connection management (500 ms before a close); tests shorten them.
    void SetLinkPause(std::function<void(std::chrono::milliseconds)> pause);

    // ---- parts, for the application and tests ----
    CKTV_Data& Data() { return *m_data; }
    CKWM471Doc& GetDocument() { return m_doc; }
    dsplink::DeviceLink& Link() { return m_link; }
    CKTVCommand& Command() { return m_command; }
    dsplink::CNet_Socket& Net() { return m_net; }
    dsplink::CClientSocket& ClientSocket() { return m_clientSocket; }
    dsplink::BulkTransfer& Bulk() { return m_bulk; }
    dsplink::ConnectionManager& Connection() { return m_connection; }
    dsplink::TrafficMonitor& Monitor() { return m_monitor; }
    RegistrySettings& Settings() { return m_settings; }
    ViewMenus* Menus() const { return m_menus.get(); }
    COutRoute_Dlg* Strip(int i) const override;
    int MasterStripVolume() const override;
    CGainDlg* MasterStrip() const { return m_master; }
    // The mixer page is hidden at start: it is made on the first turn of the event loop
    // after the first paint, or earlier when something asks for it, so the window shows
    // without waiting for its columns and the first switch to it does not build them.
    CMixInPutCom* MixerPage();
    COutputDlg* OutputPage() const { return m_output; }
    // The input page is the view's too, but no control shows it: it is built the
    // first time it is asked for, so start-up does not pay for its hidden columns.
    CInPutDlg& InputPage();
    CEncryption* LockPage() const { return m_lockPage; }
    CEnTabCtrl* PageFrame() const { return m_frame; }
    CDisplayDlg* TransferWindow() const { return m_transfer; }
    CBitButton* Button(int id) const;
    CXPButton* XPButton(int id) const;
    CComBoxBtn* InputSourceList() const { return m_sourceList; }
    CComBoxBtn* SourceTypeList() const { return m_typeList; }
    CShow_Link* ConnectionLabel() const { return m_connLabel; }
    QLineEdit* NameField() const { return m_nameField; }
    int Connected() const;
    bool Closing() const { return m_closing; }
    int WorkerStops() const { return m_workerStops; }
    // Presets loaded from the device since start-up.
    int PresetsLoaded() const { return m_presetsLoaded; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Construction helpers.
    void wireLink();
    void createFormControls();
    void createStrips();
    void placeForm(QWidget* w, int x, int y, int width, int height);
    void watchWorkArea(QScreen* screen);
    // Stopping the link at the end: worker, in-use mark, network watch.
    void stopLink();
    int runModal(QDialog& dialog);
    QString chooseFile(bool save, PresetFileKind kind);
    void onMeterTimer();
    void applyViewLanguageControls();
    void applyStripLanguage();
    void applyPageLanguage();
    void fillSourceLists();
    void showLockedOrPanels(bool locked);
    void updateStripCaption(int channel);
    void loadStrip(int i);
    // The output page as the view uses it (KWM471ViewOutputPage.cpp).
    void pageCreate();
    void pageShow(bool show);
    void pageRefreshAll();
    void pageRefreshOutputChannel();
    void pageRedrawLinkedCurves();
    void pageRedrawAllCurves();
    void pageClearLinkButtons();
    void pageFocusFirstBandEdit();
    bool ownerMovesOnTab(const QWidget* w) const;
    void pageApplyMapLockAtStart();
    void pageUpdateMapLockState();
    void pageUpdateLanguage();
    void pageRefreshCrossover();
    void pageCheckMapLockAfterLoad();
    void pageRefreshEqBands();
    bool pageToggleLinkLR();
    void pageSetChannelEnable(int channel, int on);
    void pageSetChannelPolarity(int channel, int inverted);
    void pageSetChannelDelay(int channel, int delay);
    void pageSetChannelInputMix(int channel, int input, int level);
    void queueSystemWriteLocked(int item, int preset);
    // The strips' link hooks: this view's whole set; given up only by their owner.
    void installStripLinkHooks();
    void releaseStripLinkHooks();

    CKWM471Doc& m_doc;
    CKTV_Data* m_data = nullptr;
    RegistrySettings m_settings;
    std::unique_ptr<dsplink::HidBackend> m_ownHid;
    std::unique_ptr<dsplink::NetProbe> m_ownProbe;
    dsplink::HidBackend& m_hid;
    dsplink::NetProbe& m_probe;
    std::chrono::milliseconds m_hidWatchPeriod;

    // The message target comes before the link objects: they post to it until they
    // have stopped, so it must be the last of them to go.
    plat::QtMessageTarget m_target;
    dsplink::UsbInUseMarks m_marks;
    dsplink::HidDiscovery m_discovery;
    CKTVCommand m_command;
    std::atomic<int> m_firmwareDone { 0 };
    dsplink::CNet_Socket m_net;
    dsplink::DeviceLink m_link;
    dsplink::BulkTransfer m_bulk;
    dsplink::ChannelResend m_resend;
    dsplink::CSerialPort m_serial;
    dsplink::CClientSocket m_clientSocket { &m_command };
    dsplink::TrafficMonitor m_monitor;
    dsplink::ConnectionManager m_connection;
    std::unique_ptr<dsplink::HidArrivalWatch> m_arrivals;
    dsplink::ConnectionUpgradeHost m_upgradeHost;
    dsplink::FirmwareFileChoice m_firmwareChoice;
    BulkEqResetLink m_eqResetLink;
    EqReset m_eqReset;
    PresetFiles m_files;
    PresetLock m_lock;
    ModeTable m_modeTable;
    MasterVolumeGuard m_masterGuard;
    std::unique_ptr<ViewMenus> m_menus;
    std::unique_ptr<LanguageSwitch> m_language;
    std::unique_ptr<ViewMenuCommands> m_commands;

    // Form controls (children of the view).
    CComBoxBtn* m_typeList = nullptr;
    CComBoxBtn* m_sourceList = nullptr;
    CBitButton* m_mixerButton = nullptr;
    CBitButton* m_linkLRButton = nullptr;
    CBitButton* m_lockButton = nullptr;
    CBitButton* m_mixerButton2 = nullptr;
    CShow_Link* m_connLabel = nullptr;
    CBitButton* m_minimise = nullptr;
    CBitButton* m_close = nullptr;
    CBitButton* m_presetName = nullptr;
    std::array<CBitButton*, 3> m_pageButtons {}; // pages 0, 1, 2
    std::array<CXPButton*, ModeTable::kSlots> m_modeSlots {};
    QLineEdit* m_nameField = nullptr;
    CXPButton* m_presetMenuButton = nullptr;
    CXPButton* m_limiterButton = nullptr;
    CXPButton* m_reportButton = nullptr;
    CXPButton* m_settingsButton = nullptr;
    CXPButton* m_connectButton = nullptr;
    CGradientProgressCtrl* m_progress = nullptr;
    CEnTabCtrl* m_frame = nullptr;
    QMenu* m_connectionMenu = nullptr; // menu 114

    // Pages and strips.
    COutputDlg* m_output = nullptr;
    CEncryption* m_lockPage = nullptr;
    CMixInPutCom* m_mixer = nullptr; // through MixerPage(), which makes it
    bool m_mixerQueued = false;
    CGainDlg* m_master = nullptr;
    std::array<COutRoute_Dlg*, kStrips> m_strips {};
    std::unique_ptr<CInPutDlg> m_inputPage;
    CDisplayDlg* m_transfer = nullptr;
    QPointer<CUpgradeDlg> m_upgradeDlg;
    QWidget* m_commLog = nullptr;
    CMsgBox* m_msgBox = nullptr;
    QFont m_nameFont;
    QFont m_nameFont500;

    // Plain state.
    bool m_initialised = false;
    bool m_closing = false;
    bool m_stopped = false;
    bool m_draining = false;
    int m_workerStops = 0;
    int m_presetsLoaded = 0;
    QTimer m_meterTimer;
    QRect m_dragRect;
    bool m_dragging = false;
    QPoint m_dragStart;
    std::string m_startDir;
    std::string m_workDir;

    ModalRunner m_runModal;
    FileChooser m_chooseFile;
    PopupRunner m_runPopup;
};

// The program's main view, as other windows reach it.
extern CKWM471View* g_mainView;
