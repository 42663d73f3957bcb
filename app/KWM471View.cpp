#include "app/KWM471View.h"

#include "app/CDisplayDlg.h"
#include "app/CEncryption.h"
#include "app/CMsgBox.h"
#include "app/HelpFile.h"
#include "app/KWM471Doc.h"
#include "controls/CBitButton.h"
#include "controls/CComBoxBtn.h"
#include "controls/CEnTabCtrl.h"
#include "controls/CFileDialogST.h"
#include "controls/CGradientProgressCtrl.h"
#include "controls/CShow_Link.h"
#include "controls/CXPButton.h"
#include "controls/ControlMessages.h"
#include "controls/WinStyles.h"
#include "link/HidapiBackend.h"
#include "link/ReplyMessages.h"
#include "linkwin/CLockDataDlg.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "model/ValueLimits.h"
#include "pages/input/CGainDlg.h"
#include "pages/input/CInPutDlg.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/COutputDlg.h"
#include "pages/output/StripLinkGroups.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

CKWM471View* g_mainView = nullptr;

namespace {

// The form's dialog units: its 852-unit width fills the 1280-pixel page frame; the
// height base puts the title rows above the page frame, which ends where the strips
// begin (the template gives no font).
const res::DialogUnits kFormUnits(6, 11);

dsplink::HidBackend& chooseHid(dsplink::HidBackend* given, std::unique_ptr<dsplink::HidBackend>& own)
{
    if (given != nullptr)
        return *given;
    own = std::make_unique<dsplink::HidapiBackend>();
    return *own;
}

dsplink::NetProbe& chooseProbe(dsplink::NetProbe* given, std::unique_ptr<dsplink::NetProbe>& own)
{
    if (given != nullptr)
        return *given;
    own = std::make_unique<dsplink::SystemNetProbe>();
    return *own;
}

// The device endpoint comes from the settings before the socket is made: the socket
// starts on g_deviceIp and g_devicePort.
RegistrySettings& loadEndpoint(RegistrySettings& settings)
{
    dsplink::CNet_Socket::LoadDeviceSettings(settings.Store());
    return settings;
}

} // namespace

CKWM471View::CKWM471View(CKWM471Doc& doc, ViewEnvironment env, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_data(&doc.GetData())
    , m_hid(chooseHid(env.hid, m_ownHid))
    , m_probe(chooseProbe(env.probe, m_ownProbe))
    , m_hidWatchPeriod(env.hidWatchPeriod)
    , m_target([this](const plat::Message& m) { return OnMessage(m.msg, m.wParam, m.lParam); })
    , m_marks(loadEndpoint(m_settings).Store())
    , m_discovery(m_hid, m_marks)
    , m_net(m_probe, this, &m_firmwareDone)
    , m_link(m_command, this)
    , m_bulk(m_link, *this)
    , m_resend(m_bulk, doc.GetData())
    , m_connection(m_link, m_bulk, m_discovery, m_net, *this, this)
    , m_upgradeHost(m_connection)
    , m_firmwareChoice(
          [this](const dsplink::FileOpenRequest& r) -> std::optional<std::string> {
              const QString filter = QStringLiteral(".%1 (*.%1)").arg(QString::fromStdString(r.defaultExtension));
              const QString start = CFileDialogST::StartPath(
                  QString::fromStdString(r.startFolder), {}, { QString::fromStdString(m_settings.DocumentsFolder()) });
              const QString path = m_chooseFile
                  ? m_chooseFile(false, QString::fromStdString(r.defaultExtension), filter, start)
                  : CFileDialogST::OpenFileName(this, QString(), start, filter);
              if (path.isEmpty())
                  return std::nullopt;
              return path.toStdString();
          },
          [this] {
              m_settings.SetFirmwareFolder(m_firmwareChoice.m_firmwareFolder);
              m_settings.SaveFirmwareSettings();
          })
    , m_eqResetLink(m_bulk)
    , m_eqReset(doc.GetData(), m_eqResetLink)
    , m_files(doc)
    , m_lock(*this, *this)
    , m_modeTable([this](int item, int preset) { SendSystemCommand(item, preset); })
{
    // No border, no sizing frame: the view draws its own title area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    resize(1282, 732);
    wireLink();
    createFormControls();
    m_meterTimer.setInterval(kMeterPeriodMs);
    connect(&m_meterTimer, &QTimer::timeout, this, [this] { onMeterTimer(); });
    // The work area of any screen (the desktop's panels) changing is a setting change.
    for (QScreen* screen : QGuiApplication::screens())
        watchWorkArea(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) { watchWorkArea(screen); });
}

CKWM471View::~CKWM471View()
{
    qApp->removeEventFilter(this);
    stopLink();
    // A view that replaced this one was made (and may have shown itself) before this
    // one goes: only what is still this view's own is taken back.
    releaseStripLinkHooks();
    if (g_mainView == this)
        g_mainView = nullptr;
    if (g_view == this)
        g_view = nullptr;
    if (g_linkView == this)
        g_linkView = nullptr;
    if (g_commandQueue == &m_command)
        g_commandQueue = nullptr;
    if (m_master != nullptr && g_masterVolumeField == &m_master->Field())
        g_masterVolumeField = nullptr;
    m_link.SetChangeSource({});
    m_inputPage.reset();
    // The windows that point at the view go first; the transfer window is a window
    // of its own (it gives up the shared pointers to itself as it goes).
    delete m_transfer;
    if (g_commLogDlg == m_commLog)
        g_commLogDlg = nullptr;
    delete m_commLog;
}

// ---- message target --------------------------------------------------------------

void CKWM471View::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    m_target.post(msg, wParam, lParam);
}

plat::LParam CKWM471View::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    return m_target.send(msg, wParam, lParam);
}

void CKWM471View::cancelSends()
{
    m_target.cancelSends();
}

// ---- construction ------------------------------------------------------------------

void CKWM471View::placeForm(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(kFormUnits.rect(x, y, width, height));
}

void CKWM471View::createFormControls()
{
    auto bit = [this](int id, int x, int y, int w, int h) {
        auto* b = new CBitButton(this, id);
        placeForm(b, x, y, w, h);
        return b;
    };
    auto xp = [this](int id, int x, int y, int w, int h, const char* text) {
        auto* b = new CXPButton(this);
        ctl::setControlId(b, id);
        b->setText(QString::fromUtf8(text));
        placeForm(b, x, y, w, h);
        return b;
    };
    m_frame = new CEnTabCtrl(this);
    ctl::setControlId(m_frame, kIdPageFrame);
    m_frame->setGeometry(0, kPageTop, kPageWidth, kPageHeight);

    m_typeList = new CComBoxBtn(this);
    ctl::setControlId(m_typeList, kIdSourceTypeList);
    placeForm(m_typeList, 395, 21, 50, 14);
    m_mixerButton = bit(kIdMixerButton, 9, 20, 38, 12);
    m_linkLRButton = bit(kIdLinkLRButton, 64, 20, 38, 12);
    m_lockButton = bit(kIdLockButton, 344, 0, 38, 12);
    m_lockButton->hide();
    m_mixerButton2 = bit(kIdMixerButton2, 226, 1, 51, 13);
    m_mixerButton2->hide();
    m_mixerButton2->setEnabled(false);
    m_connLabel = new CShow_Link(this);
    ctl::setControlId(m_connLabel, kIdConnectionLabel);
    placeForm(m_connLabel, 526, 7, 130, 14);
    m_connLabel->setEnabled(false);
    m_connLabel->SetText(QString::fromUtf8(g_textNotConnectedCn));
    m_minimise = bit(kIdMinimise, 810, 3, 13, 10);
    m_close = bit(kIdClose, 830, 3, 13, 10);
    m_presetName = bit(kIdPresetName, 46, 2, 50, 11);
    m_presetName->setText(QStringLiteral("AAAAAA"));
    m_presetName->hide();
    m_presetName->setEnabled(false);
    m_pageButtons[1] = bit(kIdPage1, 402, 1, 80, 14);
    m_pageButtons[0] = bit(kIdPage0, 277, 1, 80, 14);
    m_pageButtons[2] = bit(kIdPage2, 490, 1, 80, 14);
    const int slotX[ModeTable::kSlots] = { 753, 763, 748, 760 };
    const int slotY[ModeTable::kSlots] = { 56, 56, 58, 57 };
    const char* slotText[ModeTable::kSlots] = { "1", "2", "3", "4" };
    for (int m = 0; m < ModeTable::kSlots; ++m) {
        m_modeSlots[m] = xp(kIdModeSlot1 + m, slotX[m], slotY[m], 8, 8, slotText[m]);
        m_modeSlots[m]->hide();
    }
    m_modeTable.SetButtons(m_modeSlots);
    m_nameField = new QLineEdit(this);
    ctl::setControlId(m_nameField, kIdNameField);
    placeForm(m_nameField, 765, 19, 6, 12);
    m_nameField->hide();
    m_presetMenuButton = xp(kIdPresetMenu, 75, 3, 38, 12, "]");
    m_limiterButton = xp(kIdLimiterButton, 663, 71, 38, 12, "System");
    m_limiterButton->hide();
    m_reportButton = xp(kIdReportButton, 590, 72, 48, 17, "Report");
    m_reportButton->hide();
    m_settingsButton = xp(kIdSettingsMenu, 119, 3, 38, 12, "]");
    m_connectButton = xp(kIdConnect, 796, 20, 38, 12, "]");
    m_progress = new CGradientProgressCtrl(this);
    ctl::setControlId(m_progress, kIdProgress);
    placeForm(m_progress, 761, 20, 9, 13);
    m_progress->hide();
    m_sourceList = new CComBoxBtn(this);
    ctl::setControlId(m_sourceList, kIdInputSourceList);
    placeForm(m_sourceList, 233, 21, 53, 12);
}

// ---- first showing -----------------------------------------------------------------

void CKWM471View::AttachModel()
{
    m_data = &m_doc.GetData();
}

void CKWM471View::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // 1-2: the frame fits the form; the view is the command queue's owner.
    g_view = this;
    g_mainView = this;
    m_command.SetOwner(this);
    // 3-4.
    AttachModel();
    m_startDir = QDir::currentPath().toStdString();
    m_workDir = m_startDir;
    for (int i = 0; i < kOutputs; ++i)
        g_linkGroup[static_cast<std::size_t>(i)] = i;
    // 5: Help looks for its guide when it is asked (next to the program or in its
    // installed data folder, never in the current folder).
    // 7: the stored language overrides the locale's.
    m_language->ChooseStoredLanguage();
    // The two window-wide pictures of the first paint, which nothing asks for
    // before it: drawn on another thread while the panels are made (a plain panel
    // only as its narrow copy, at once).
    res::Skin::instance().prebuild(
        { backgroundId(), g_chineseUi != 0 ? COutputDlg::kBackgroundCn : COutputDlg::kBackgroundEn },
        res::ResKind::Bitmap, devicePixelRatio());
    // 8-12.
    CreatePanels();
    ToggleLanguage(0);
    m_modeTable.UpdateModeSlot(0, false);
    ShowPage(g_curPage, 0);
    SetInputSource(g_pcSourceSet[0], 0);
    RegisterHidNotification();
    UpdateWindowTitle();
    // 15-17.
    g_commandQueue = &m_command;
    g_linkView = this;
    m_commLog = new CLockDataDlg(this, m_monitor);
    m_commLog->hide();
    g_commLogDlg = m_commLog;
    m_msgBox = new CMsgBox(this);
    m_settings.LoadFirmwareSettings();
    m_firmwareChoice.m_firmwareFolder = m_settings.FirmwareFolder();
    m_settings.EnsureUsbKey();
    m_settings.SaveFolderSetting(0);
    m_settings.LoadLineSetting();
    // 18-19.
    m_dragRect = rect();
    m_dragging = false;
    // Keys of the form's controls pass the view first (Enter, Esc, Tab).
    qApp->installEventFilter(this);
    post(dsplink::WM_FIRST_CONNECT);
}

void CKWM471View::OnFirstConnect()
{
    m_connection.OnFirstConnect();
}

void CKWM471View::RegisterHidNotification()
{
    if (!m_arrivals) {
        m_arrivals = std::make_unique<dsplink::HidArrivalWatch>(m_hid, this, m_hidWatchPeriod);
        m_connection.SetArrivalWatch(m_arrivals.get());
    }
}

void CKWM471View::UpdateWindowTitle()
{
    if (g_workMode == 1 || g_workMode == 2)
        window()->setWindowTitle(QString::fromUtf8(g_appTitle));
}

void CKWM471View::OnSettingChange(int setting)
{
    if (setting != kSettingWorkArea && setting != 0)
        return;
    UpdateWindowTitle();
    // The whole window as it shows: an update of the main window alone paints only
    // what no opaque child covers (here nothing), and the view's opaque pages and
    // strips would keep their old pictures in turn.
    QWidget* main = window();
    main->update();
    for (QWidget* w : main->findChildren<QWidget*>())
        if (w->isVisible())
            w->update();
}

void CKWM471View::watchWorkArea(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { OnSettingChange(kSettingWorkArea); });
}

void CKWM471View::CreatePanels()
{
    // 1.
    m_progress->SetTextColor(QColor(128, 128, 128));
    m_presetName->SetDisabledBitmaps(718, 716);
    m_presetName->SetDisabledTextColor(QColor(14, 14, 139));
    m_presetName->SetDisabledTextFormat(winstyle::DT_LEFT);
    m_presetName->SetDisabledTextIndent(50);
    m_presetName->setText(QString());
    // 2.
    for (CComBoxBtn* list : { m_sourceList, m_typeList }) {
        list->SetBitmaps(763, 764);
        list->SetHoverNotify(true);
    }
    m_sourceList->Create(this, kIdInputSourceList);
    m_typeList->Create(this, kSourceTypeNotifyId);
    // 3.
    m_mixerButton->SetBitmaps(1011, 1010, 1012, 1012, 1016, 1011);
    m_linkLRButton->SetBitmaps(1138, 1139, 1140, 1140, 1141, 1138);
    m_lockButton->SetBitmaps(1125, 1126, 1126, 1127, 1128, 1128);
    m_minimise->SetBitmaps(4946, 4947, 4947);
    m_close->SetBitmaps(4948, 4949, 4949);
    m_connLabel->StartBlink();
    // 4.
    m_frame->SetBkgndColor(QColor(227, 228, 238));
    m_frame->EnableDraw(2);
    CEnTabCtrl::EnableCustomLook(true, 0x1F);
    m_frame->update();
    // 5, 7: the pages fill the frame and start hidden.
    m_lockPage = new CEncryption(m_frame);
    pageCreate();
    m_lockPage->hide();
    m_lockPage->setGeometry(m_frame->rect());
    // 6.
    m_nameFont = QFont(QStringLiteral("Arial"));
    m_nameFont.setPixelSize(20);
    m_nameFont500 = m_nameFont;
    m_nameFont500.setWeight(QFont::Medium);
    m_nameField->setFont(m_nameFont);
    m_presetName->SetDisabledFont(&m_nameFont);
    // 8: the master strip.
    m_master = new CGainDlg(this, this);
    m_master->Create();
    m_master->SetOwnerView(this);
    m_master->SetData(m_data);
    m_master->SetBackground(CGainDlg::kBackgroundCn);
    m_master->SetListButtonBitmap(1148, 1147);
    for (const char* unit : { "毫秒", "厘米", "英寸" })
        m_master->AddListItem(QString::fromUtf8(unit));
    m_master->SetListSel(0);
    m_master->SetSliderChannelBitmap(357, 357, false, CBitmapSlider::kColourFromPixel, 0, 0);
    m_master->SetSliderThumbBitmap(358, 282, false, CBitmapSlider::kColourFromPixel, 0, 0);
    m_master->SetSliderRange(CGainDlg::kVolumeMin, CGainDlg::kVolumeMax, true);
    m_master->setGeometry(kMasterX, kMasterY, CGainDlg::kWidth, CGainDlg::kHeight);
    m_master->show();
    g_masterVolumeField = &m_master->Field();
    // 9-11: the strips.
    createStrips();
    if (COutRoute_Dlg* s = Strip(g_curOutput))
        s->SetSelected(true);
    m_master->SetVolume(MasterVolumeGuard::StoredVolume());
    for (int i = 0; i < kStrips; ++i)
        loadStrip(i);
    // 12: the transfer window, a window of its own.
    m_transfer = new CDisplayDlg(this);
    m_transfer->OnInitDialog();
    m_transfer->HideTransferProgress();
    g_transferDlg = m_transfer;
    g_transferProgress = m_transfer->Progress();
    // 13: the menus.
    m_connectionMenu = new QMenu(this);
    // 14.
    if (g_outputMapLocked != 0)
        pageApplyMapLockAtStart();
}

void CKWM471View::createStrips()
{
    for (int i = 0; i < kStrips; ++i) {
        auto* s = new COutRoute_Dlg(this, this);
        s->SetBackgroundBitmap(LanguageSwitch::kOutputStripBgCn);
        s->SetChannelButtonBitmaps(818 + 3 * i, 817 + 3 * i, 819 + 3 * i);
        s->SetSliderChannelBitmap(281, 281, false, CBitmapSlider::kColourFromPixel, 0, 0);
        s->SetSliderThumbBitmap(358, 280, false, CBitmapSlider::kColourFromPixel, 0, 0);
        s->setGeometry(COutRoute_Dlg::kStripX0 + COutRoute_Dlg::kStripStepX * i, COutRoute_Dlg::kStripY,
            COutRoute_Dlg::kStripWidth, COutRoute_Dlg::kStripHeight);
        s->show();
        s->SetChannelIndex(i);
        s->SetChannel(m_data->GetOutData(i));
        s->SetOwner(this);
        s->SetSelected(false);
        s->UpdateCaption();
        s->SetLinkMask(1 << i);
        m_strips[static_cast<std::size_t>(i)] = s;
    }
}

void CKWM471View::loadStrip(int i)
{
    COutRoute_Dlg* s = Strip(i);
    CKTV_OutData* out = m_data->GetOutData(i);
    if (s == nullptr || out == nullptr)
        return;
    s->SetLevel(out->GetGain());
    s->SetDelay(out->GetDelay());
    s->SetMute(out->GetEnable());
    s->SetPhase(out->GetPolarity());
    for (int k = 1; k <= COutRoute_Dlg::kInputs; ++k)
        s->SetInputState(k, out->GetMixLevel(k));
}

CMixInPutCom* CKWM471View::MixerPage()
{
    if (m_mixer != nullptr || m_frame == nullptr)
        return m_mixer;
    m_mixer = new CMixInPutCom(m_frame);
    // In the frame's stack the page lies between the lock page and the output page,
    // where it was when it was made with them.
    if (m_output != nullptr)
        m_mixer->stackUnder(m_output);
    m_mixer->hide();
    m_mixer->setGeometry(m_frame->rect());
    m_mixer->SetOwner(this);
    m_mixer->SetData(m_data);
    m_mixer->InitColumns();
    m_mixer->UpdateLanguage();
    // Styled and coloured now, on the turn after the first paint, not on the first
    // switch to it.
    m_mixer->ensurePolished();
    return m_mixer;
}

CInPutDlg& CKWM471View::InputPage()
{
    if (!m_inputPage)
        m_inputPage = std::make_unique<CInPutDlg>(this);
    return *m_inputPage;
}

COutRoute_Dlg* CKWM471View::Strip(int i) const
{
    return i >= 0 && i < kStrips ? m_strips[static_cast<std::size_t>(i)] : nullptr;
}

int CKWM471View::MasterStripVolume() const
{
    return m_master != nullptr ? m_master->GetVolume() : -1;
}

CBitButton* CKWM471View::Button(int id) const
{
    for (CBitButton* b : { m_mixerButton, m_linkLRButton, m_lockButton, m_mixerButton2, m_minimise, m_close,
             m_presetName, m_pageButtons[0], m_pageButtons[1], m_pageButtons[2] })
        if (b != nullptr && ctl::controlId(b) == id)
            return b;
    return nullptr;
}

CXPButton* CKWM471View::XPButton(int id) const
{
    for (CXPButton* b : { m_presetMenuButton, m_limiterButton, m_reportButton, m_settingsButton, m_connectButton,
             m_modeSlots[0], m_modeSlots[1], m_modeSlots[2], m_modeSlots[3] })
        if (b != nullptr && ctl::controlId(b) == id)
            return b;
    return nullptr;
}

int CKWM471View::Connected() const
{
    return m_connection.IsConnected();
}

// ---- pages ---------------------------------------------------------------------------

void CKWM471View::ShowPage(int page, int switchPage)
{
    if (switchPage != 0) {
        if (g_curPage >= 0 && g_curPage <= 2) {
            m_pageButtons[static_cast<std::size_t>(g_curPage)]->SetCheck(0);
            if (g_curPage == 1)
                pageShow(false);
        }
        g_curPage = page;
    }
    if (g_curPage < 0 || g_curPage > 2)
        return;
    m_pageButtons[static_cast<std::size_t>(g_curPage)]->SetCheck(1);
    if (g_curPage == 1 && m_mixerButton->GetCheck() == 0 && g_presetLocked == 0) {
        pageShow(true);
        pageRefreshOutputChannel();
    }
}

void CKWM471View::RefreshAllPanels()
{
    // A preset or a file has just set what the device status is compared with.
    m_command.RetellStatus();
    g_speakerFamilyGroups.Rebuild();
    pageRefreshAll();
    if (m_mixer != nullptr)
        m_mixer->RefreshColumns();
    if (m_master != nullptr) {
        {
            // Kept as the strip shows it, so no later write of the system block
            // sends a volume the strip cannot show.
            std::lock_guard lock(g_sendLock);
            MasterVolumeGuard::StoreVolume(limits::MasterVolume(MasterVolumeGuard::StoredVolume()));
        }
        MasterVolumeGuard::Refresh(*m_master);
    }
    for (int i = 0; i < kStrips; ++i) {
        if (COutRoute_Dlg* s = Strip(i))
            s->UpdateCaption();
        loadStrip(i);
    }
}

void CKWM471View::RefreshPanels()
{
    pageRedrawLinkedCurves();
    m_data->ResetLinkGroups();
    g_linkAll = 0;
    m_linkLRButton->SetCheck(0);
    pageClearLinkButtons();
    pageRedrawAllCurves();
    for (int i = 0; i < kStrips; ++i)
        if (COutRoute_Dlg* s = Strip(i))
            s->SetSelected(i == g_curOutput);
}

// ---- paint, mouse, keys ----------------------------------------------------------------

int CKWM471View::backgroundId()
{
    const bool chinese = g_chineseUi != 0;
    const bool locked = g_presetLocked != 0;
    return chinese ? (locked ? kBackgroundLockedCn : kBackgroundCn) : (locked ? kBackgroundLockedEn : kBackgroundEn);
}

void CKWM471View::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    res::Skin::instance().draw(p, QPoint(0, 0), backgroundId());
    if (!m_mixerQueued && m_mixer == nullptr) {
        m_mixerQueued = true;
        QTimer::singleShot(0, this, [this] { MixerPage(); });
    }
}

void CKWM471View::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_dragRect.contains(e->position().toPoint())) {
        m_dragging = true;
        m_dragStart = e->position().toPoint();
        grabMouse();
    }
    QWidget::mousePressEvent(e);
}

void CKWM471View::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging) {
        // The window's position follows the cursor; its size and place in the stack stay.
        window()->move(e->globalPosition().toPoint() - m_dragStart - mapTo(window(), QPoint(0, 0)));
    }
    QWidget::mouseMoveEvent(e);
}

void CKWM471View::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    QWidget::mouseReleaseEvent(e);
}

void CKWM471View::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc never close or press anything on the form.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool CKWM471View::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr || (w != this && !isAncestorOf(w)) || w->window() != window())
        return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The field being edited gives up the focus (and commits); the key goes on.
        if (w != this)
            setFocus(Qt::OtherFocusReason);
        return false;
    case Qt::Key_Tab:
        // No dialog navigation: on the output page Tab goes to its first band field.
        // A field of the page or of a strip still gets the key after that: their own
        // handling moves on to the next field later (and swallows the key itself).
        if (g_curPage == 1)
            pageFocusFirstBandEdit();
        return !ownerMovesOnTab(w);
    default:
        return QWidget::eventFilter(watched, e);
    }
}

bool CKWM471View::ownerMovesOnTab(const QWidget* w) const
{
    if (qobject_cast<const QLineEdit*>(w) == nullptr)
        return false;
    const QWidget* owner = w->parentWidget();
    if (owner != nullptr && owner == m_output)
        return true;
    return std::find(m_strips.begin(), m_strips.end(), owner) != m_strips.end();
}

void CKWM471View::closeEvent(QCloseEvent* e)
{
    // The system closed the window (not the close button): stop the link here.
    if (!m_closing)
        stopLink();
    QWidget::closeEvent(e);
}

void CKWM471View::stopLink()
{
    if (m_stopped)
        return;
    m_stopped = true;
    ++m_workerStops;
    m_connection.OnCloseButton();
    m_arrivals.reset();
    m_connection.SetArrivalWatch(nullptr);
}

int CKWM471View::runModal(QDialog& dialog)
{
    if (m_runModal)
        return m_runModal(dialog);
    return dialog.exec();
}
