/*
 * Runs the firmware update window: it takes a file name, checks the file and hands it to an
 * UpgradeSequence, which does the update. OnUpdate() starts the sequence and, when there is a
 * choice of transports, shows a popup whose answer goes to OnMenuPick(). The sequence reports back
 * through m_target, whose messages arrive in OnMessage() and drive the status line and the
 * progress bar. The Quit button, Escape and the close box meet in OnQuit(), which asks first when
 * the sequence says an update would be cut short.
 */
#include "linkwin/CUpgradeDlg.h"

#include "controls/CButtonRadio.h"
#include "controls/CFileDialogST.h"
#include "controls/CGradientProgressCtrl.h"
#include "controls/CSxGroupBox.h"
#include "controls/CTransparentStatic.h"
#include "link/ComPortList.h"
#include "link/FirmwareFileChoice.h"
#include "link/FirmwareImage.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"
#include "res/SkinFonts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kFontPoints = 9;
// Box codes of the framework's box without a time-out (Chinese, English caption).
constexpr int kCodePromptCn = -2;
constexpr int kCodePromptEn = -3;
const QColor kStatusColour(255, 0, 0);
const QColor kSuccessColour(0, 128, 0);

QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

// The program's question box stands in until the view hands its own in.
int defaultAsk(QWidget* parent, const QString& text, const QString& caption, unsigned type)
{
    // The low four bits of a message box type select its buttons and the higher ones the icon and
    // other options, so a type that adds an icon to MB_YESNO is still recognised.
    if ((type & 0xF) == plat::MB_YESNO) {
        const auto answer = QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No);
        // Closing the box without an answer is not Yes and so counts as No.
        return answer == QMessageBox::Yes ? plat::IDYES : plat::IDNO;
    }
    QMessageBox::information(parent, caption, text);
    return plat::IDOK;
}

unsigned defaultPopup(QWidget* parent, const std::vector<dsplink::PopupItem>& items, QPoint at)
{
    QMenu menu(parent);
    for (const dsplink::PopupItem& item : items)
        menu.addAction(QString::fromStdString(item.text))->setData(item.command);
    // exec() waits for the pick and returns null when the menu is dismissed. That becomes 0, so 0
    // cannot serve as the command of an item.
    const QAction* chosen = menu.exec(at);
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

} // namespace

CUpgradeDlg::CUpgradeDlg(QWidget* parent, const UpgradeDlgLinks& links)
    : SkinnedDialog(parent, QStringLiteral("Arial"), kFontPoints, SetUp::OncePerObject)
    , m_links(links)
    , m_target([this](const plat::Message& m) { return OnMessage(m.msg, m.wParam, m.lParam); })
{
    setObjectName(QString::number(kTemplateId));
    setFont(res::templateFont(QStringLiteral("Arial"), kFontPoints));
    // The window is 397 x 160 with its frame; the client area is what is laid out.
    setFixedSize(kWidth - 6, kHeight - 31);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kDialogBrushRgb));
    setPalette(pal);
    setAutoFillBackground(true);

    // The client area is 397 - 6 = 391 wide and 160 - 31 = 129 high. The wide controls run from 8
    // to 8 + 375 = 383, which leaves 8 on either side, and the button row ends at 99 + 24 = 123.
    m_fileGroup = new CSxGroupBox(this);
    m_fileGroup->setObjectName(QString::number(kIdFileGroup));
    m_fileGroup->setGeometry(8, 2, 375, 48);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QString::number(kIdFile));
    m_file->setGeometry(16, 20, 266, 22);
    m_browse = new QPushButton(this);
    m_browse->setObjectName(QString::number(kIdBrowse));
    m_browse->setGeometry(288, 19, 88, 24);

    m_progress = new CGradientProgressCtrl(this);
    m_progress->setObjectName(QString::number(kIdProgress));
    m_progress->setGeometry(8, 56, 375, 18);
    m_progress->SetShowPercent(true);
    // A percent scale to begin with; WM_UPGRADE_PROGRESS_RANGE replaces the upper end once the
    // sequence knows it.
    m_progress->SetRange(0, 100);

    m_status = new CTransparentStatic(this);
    m_status->setObjectName(QString::number(kIdStatus));
    m_status->setGeometry(8, 78, 375, 16);
    m_status->SetTextColor(kStatusColour);

    m_update = new QPushButton(this);
    m_update->setObjectName(QString::number(kIdUpdate));
    m_update->setGeometry(94, 99, 92, 24);
    m_quit = new QPushButton(this);
    m_quit->setObjectName(QString::number(kIdQuit));
    m_quit->setGeometry(206, 99, 92, 24);
    // Qt makes push buttons in a dialog auto-default, and Enter in the file field would then click
    // one of them. Starting an update or quitting must take a click of its own.
    for (QPushButton* b : { m_browse, m_update, m_quit }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The transport choice of the template stays hidden: the Update button offers
    // the transports it finds.
    m_comboGroup = new CSxGroupBox(this);
    m_comboGroup->setObjectName(QString::number(kIdComboGroup));
    m_comboGroup->hide();
    m_radioUsb = new CButtonRadio(this);
    m_radioUsb->setObjectName(QString::number(kIdRadioUsb));
    m_radioUsb->setText(QStringLiteral("USB"));
    m_radioWifi = new CButtonRadio(this);
    m_radioWifi->setObjectName(QString::number(kIdRadioWifi));
    m_radioWifi->setText(QStringLiteral("WIFI"));
    m_radioCom = new CButtonRadio(this);
    m_radioCom->setObjectName(QString::number(kIdRadioCom));
    m_radioCom->setText(QStringLiteral("COM"));
    for (CButtonRadio* r : { m_radioUsb, m_radioWifi, m_radioCom })
        r->hide();
    m_ports = new QComboBox(this);
    m_ports->setObjectName(QString::number(kIdPortCombo));
    m_ports->hide();

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_update, &QPushButton::clicked, this, [this] { OnUpdate(); });
    connect(m_quit, &QPushButton::clicked, this, [this] { OnQuit(); });

    // Both boxes are held as function objects so they can be replaced; OnQuit() and OnUpdate()
    // also cope with an empty one.
    m_ask = [this](const QString& text, const QString& caption, unsigned type) {
        return defaultAsk(this, text, caption, type);
    };
    m_popup = [this](const std::vector<dsplink::PopupItem>& items, QPoint at) { return defaultPopup(this, items, at); };

    // The caller may supply the file choice; otherwise the window makes one and owns it. Either
    // way m_links.fileChoice is set from here on, which OnBrowse() relies on when it uses the
    // pointer untested.
    if (m_links.fileChoice == nullptr) {
        m_ownChoice = std::make_unique<dsplink::FirmwareFileChoice>(
            [this](const dsplink::FileOpenRequest& request) -> std::optional<std::string> {
                const QString chosen
                    = CFileDialogST::OpenFileName(this, QString(), QString::fromStdString(request.startFolder),
                        QStringLiteral("*.%1").arg(QString::fromStdString(request.defaultExtension)));
                // An empty name means the file box was cancelled, which is reported as no choice
                // rather than as an empty path.
                if (chosen.isEmpty())
                    return std::nullopt;
                return chosen.toStdString();
            },
            nullptr);
        m_links.fileChoice = m_ownChoice.get();
    }

    // Created after the widgets, because the messages it sends to m_target end in OnMessage(),
    // which writes to the status line and the progress bar. It gets the address of m_target, so
    // that member must outlive it; the destructor sees to this by resetting the sequence first.
    m_sequence = std::make_unique<dsplink::UpgradeSequence>(
        m_links.command, m_links.link, m_links.net, m_links.host, &m_target, m_links.view, m_links.timings);
}

CUpgradeDlg::~CUpgradeDlg()
{
    // The sequence first: it aborts an update that still runs and ends the poll
    // thread, so nothing posts to this window any more.
    m_sequence.reset();
    // Cleared only while they still point at this window's controls: another window may have put
    // its own there since.
    if (g_upgradeProgress == m_progress)
        g_upgradeProgress = nullptr;
    if (g_upgradeStatusText == m_status)
        g_upgradeStatusText = nullptr;
}

void CUpgradeDlg::OnInitDialog()
{
    SetTexts();
    // Clears a wait that an earlier update may have left set.
    g_upgradeAwaitingReply = 0;
    m_file->setText(QString::fromStdString(g_firmwareName));
    // Publishes the two controls to code outside the window; the destructor takes the pointers
    // back, so they do not dangle.
    g_upgradeProgress = m_progress;
    g_upgradeStatusText = m_status;
    m_status->SetWindowText(QString());
    FillPortCombo();
}

void CUpgradeDlg::SetTexts()
{
    setWindowTitle(ui("设备固件更新", "Device Firmware Update"));
    m_quit->setText(ui("退出", "Quit"));
    m_browse->setText(ui("浏览文件", "Browse file"));
    m_update->setText(ui("更新", "Update"));
    m_fileGroup->SetText(ui("Hex文件", "Update File"));
    m_comboGroup->SetText(ui("通信接口", "Communication interface"));
}

void CUpgradeDlg::FillPortCombo()
{
    // The combo is hidden but still filled, with the same selection rules as the connection
    // dialog. The name chosen is kept for the next fill.
    std::vector<dsplink::ComPortInfo> ports;
    dsplink::ListComPorts(ports, false);
    const dsplink::PortChoice choice = dsplink::ChoosePortEntries(ports, m_rememberedPort);
    m_ports->clear();
    for (const std::string& entry : choice.entries)
        m_ports->addItem(QString::fromStdString(entry));
    m_ports->setCurrentIndex(choice.selected);
    m_rememberedPort = choice.rememberedName;
}

QString CUpgradeDlg::StatusText() const
{
    return m_status->GetWindowText();
}

QColor CUpgradeDlg::StatusColour() const
{
    return m_status->TextColour();
}

QString CUpgradeDlg::FileField() const
{
    return m_file->text();
}

void CUpgradeDlg::SetFileField(const QString& path)
{
    m_file->setText(path);
}

void CUpgradeDlg::SetStatusText(const QString& text)
{
    // Resets the colour with each new text, so the green of a finished update does not carry over
    // to a later message. A caller that wants another colour must set it after this call, as
    // OnMessage() does.
    m_status->SetTextColor(kStatusColour);
    m_status->SetWindowText(text);
}

bool CUpgradeDlg::CheckFile(const std::string& path)
{
    // Read just to learn whether the file is acceptable; the image is dropped on return, and the
    // sequence is given the path, not the data.
    dsplink::FirmwareImage image;
    const dsplink::FirmwareFileError error = dsplink::ReadFirmwareFile(path, image);
    if (error == dsplink::FirmwareFileError::None)
        return true;
    plat::trace("firmware file \"%s\" refused: %s", path.c_str(), dsplink::FirmwareFileErrorText(error));
    // A file that cannot be opened is forgotten, while one that opens but is refused stays as the
    // current name, so the window offers it again when it is next set up. The text in the file
    // field is not touched here.
    g_firmwareName = error == dsplink::FirmwareFileError::CannotOpen ? std::string() : path;
    const bool cn = g_chineseUi.load() != 0;
    plat::requestNotice(UiText("更新文件错误!", "Update file error!"), plat::MB_OK, cn ? kCodePromptCn : kCodePromptEn);
    return false;
}

std::vector<dsplink::PopupItem> CUpgradeDlg::PopupItems(dsplink::UpgradeChoice choice) const
{
    std::vector<dsplink::PopupItem> items;
    if (choice == dsplink::UpgradeChoice::PopupUsbAndNetwork) {
        // With this choice the USB side is a single entry, so no device number is needed.
        items.push_back({ static_cast<int>(dsplink::kCmdUpgradeUsb), "USB" });
    } else {
        // The command carries the index into g_freeHidPaths, while the label counts from 1. Two
        // free devices give "USB1" with kCmdUpgradeDeviceFirst and "USB2" with the value after it.
        // The list must therefore not change between building the menu and handling the pick.
        for (std::size_t i = 0; i < g_freeHidPaths.size(); ++i)
            items.push_back({ static_cast<int>(dsplink::kCmdUpgradeDeviceFirst + i), "USB" + std::to_string(i + 1) });
    }
    // The network entry comes last and is labelled with the device's address; it is left out when
    // the choice is between USB devices alone.
    if (choice != dsplink::UpgradeChoice::PopupDevices)
        items.push_back({ static_cast<int>(dsplink::kCmdUpgradeNetwork), g_deviceIp });
    return items;
}

void CUpgradeDlg::OnUpdate()
{
    // Cleared before the early returns, so an attempt that shows no menu does not leave the items
    // of the one before.
    m_lastPopup.clear();
    // Tested before the file, so a click that cannot start anything brings up no file error
    // either.
    if (!m_sequence->CanStartUpdate())
        return;
    // The file is checked before anything happens to the link: a refused file must
    // not cost the user the normal connection.
    const std::string path = FileField().toStdString();
    if (!CheckFile(path))
        return;
    const dsplink::UpgradeChoice choice = m_sequence->OnUpdate(path);
    switch (choice) {
    case dsplink::UpgradeChoice::PopupUsbAndNetwork:
    case dsplink::UpgradeChoice::PopupDevicesAndNetwork:
    case dsplink::UpgradeChoice::PopupDevices: {
        m_lastPopup = PopupItems(choice);
        // Just below the button's left edge, two pixels clear of it, in the screen coordinates a
        // popup needs.
        const QPoint at = m_update->mapToGlobal(QPoint(0, m_update->height() + 2));
        // A missing popup function counts like a dismissed menu: the command is 0 and no transport
        // is picked.
        const unsigned command = m_popup ? m_popup(m_lastPopup, at) : 0;
        if (command != 0)
            OnMenuPick(command);
        break;
    }
    // The remaining choices need no answer from the user; whatever the sequence has to report
    // arrives through OnMessage().
    default:
        break;
    }
}

void CUpgradeDlg::OnMenuPick(unsigned command)
{
    // The path is read from the field again, not kept from OnUpdate(), so both calls must find the
    // same text there. A refused file is just traced here.
    const dsplink::StartResult result = m_sequence->OnMenuPick(command, FileField().toStdString());
    if (result == dsplink::StartResult::FileError)
        plat::trace("firmware update not started: the file was refused");
}

void CUpgradeDlg::OnBrowse()
{
    m_links.fileChoice->ChooseFirmwareFile();
    // The field is refilled from g_firmwareName whatever came of the choice, so a path typed by
    // hand but not stored there is replaced.
    m_file->setText(QString::fromStdString(g_firmwareName));
}

void CUpgradeDlg::OnQuit()
{
    // Once closing has begun, a further click or a queued close request must not ask again or end
    // the dialog twice.
    if (m_closing)
        return;
    if (m_sequence->NeedsQuitConfirmation()) {
        const QString text = ui("更新未完成，强行退出会损坏设备，是否退出?",
            "Update is not completed, will be forced to exit the damaged equipment, whether to exit?");
        // Without a question box the answer counts as No: a running update is not cut short unless
        // the user has agreed.
        if (!m_ask || m_ask(text, ui("警告", "Warning"), plat::MB_YESNO) != plat::IDYES)
            return;
        // The sequence is stopped before the failure text is set, so the text describes a state
        // already reached.
        m_sequence->Quit();
        SetStatusText(
            QString::fromUtf8(dsplink::UpgradeStatusText(dsplink::UpgradeStatus::Failed, g_chineseUi.load() != 0)));
    } else {
        m_sequence->Quit();
    }
    // Set before done(), so that a close event caused by ending the dialog is accepted in
    // closeEvent() and not turned into another quit request.
    m_closing = true;
    done(plat::IDCANCEL);
}

// QDialog calls this for Escape; without the override, Escape would close the window past the
// question in OnQuit().
void CUpgradeDlg::reject()
{
    OnQuit();
}

void CUpgradeDlg::closeEvent(QCloseEvent* event)
{
    // OnQuit() has already settled the matter, so the window may close now.
    if (m_closing) {
        event->accept();
        return;
    }
    // The close box is the Quit button: it asks while an update runs.
    event->ignore();
    // The quit request is queued so that the question box does not run inside the close event. The
    // window may be destroyed before the call is delivered; the QPointer is null then and nothing
    // happens.
    QPointer<CUpgradeDlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->OnQuit();
        },
        Qt::QueuedConnection);
}

// Receives what the sequence sends to m_target. The meaning of wParam depends on the message: a
// status code, the upper end of the progress range or a position in it. Unknown messages are
// ignored and also answered with 0.
plat::LParam CUpgradeDlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    switch (msg) {
    case dsplink::WM_UPGRADE_STATUS: {
        const auto status = static_cast<dsplink::UpgradeStatus>(wParam);
        SetStatusText(QString::fromUtf8(dsplink::UpgradeStatusText(status, g_chineseUi.load() != 0)));
        // The end of a good update must not read like a failure.
        if (status == dsplink::UpgradeStatus::Done)
            m_status->SetTextColor(kSuccessColour);
        return 0;
    }
    case dsplink::WM_UPGRADE_PROGRESS_RANGE:
        m_progress->SetRange(0, static_cast<int>(wParam));
        return 0;
    case dsplink::WM_UPGRADE_PROGRESS_POS:
        m_progress->SetPos(static_cast<int>(wParam));
        return 0;
    case dsplink::WM_UPGRADE_REOPEN_RESULT:
        // The result of the reopening travels in lParam, unlike the values above, and goes back to
        // the sequence, which decides how the update continues.
        m_sequence->OnUpdateResult(static_cast<int>(lParam));
        return 0;
    default:
        return 0;
    }
}
