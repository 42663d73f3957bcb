/*
 * Lays out the about box in the constructor and puts its texts in place when it is first shown.
 * showEvent calls OnInitDialog once, with m_initialised as the guard, so the version lines show
 * what the globals held at that moment. The device's version is shared with the I/O worker and is
 * therefore copied under g_sendLock, while the program's own version is read without it.
 */
#include "app/CVersionDlg.h"

#include "controls/CHyLink.h"
#include "controls/CTransparentStatic.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"
#include "res/SkinFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <mutex>

namespace {

const char* const kFontFace = "Arial";
constexpr int kFontPoints = 9;
const char* const kFixedText = "Digital signal processor tuning";
// Hidden; it points nowhere outside this machine.
const char* const kLinkText = "http://localhost/";

// UiText hands back UTF-8 bytes, so the Chinese texts need fromUtf8; a Latin-1 conversion would
// garble them.
QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

CVersionDlg::CVersionDlg(QWidget* parent)
    : QDialog(parent)
{
    // The unit converter gets the same face and size as the dialog font set next. Changing one
    // without the other would make the control rectangles no longer fit their text.
    const res::DialogUnits du(QString::fromLatin1(kFontFace), kFontPoints);
    setFont(res::templateFont(QString::fromLatin1(kFontFace), kFontPoints));
    setFixedSize(du.size(kWidthDlu, kHeightDlu));
    setModal(true);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QString::number(kIdPicture));
    m_picture->setGeometry(du.rect(1, 12, 73, 61));
    m_picture->setPixmap(res::skinPixmap(kPictureBitmap, devicePixelRatio()));
    // Static controls are painted on the dialog brush.
    QPalette pal = m_picture->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kDialogBrushRgb));
    m_picture->setPalette(pal);
    // A QLabel does not paint its own background by default, so without this the brush colour set
    // in the palette would not show.
    m_picture->setAutoFillBackground(true);

    // The dialog is the Qt parent and deletes these controls. The object name is the id in
    // decimal, such as "1877" for the device line, which lets findChild reach a control by its id.
    auto makeStatic = [&](int id, QRect r) {
        auto* s = new CTransparentStatic(this);
        s->setObjectName(QString::number(id));
        s->setGeometry(r);
        return s;
    };
    m_deviceVersion = makeStatic(kIdDeviceVersion, du.rect(84, 19, 112, 8));
    m_softwareVersion = makeStatic(kIdSoftwareVersion, du.rect(84, 29, 112, 8));
    m_unused = makeStatic(kIdUnused, du.rect(83, 5, 63, 8));
    m_fixedText = makeStatic(kIdFixedText, du.rect(84, 39, 108, 8));
    m_fixedText->SetWindowText(QString::fromUtf8(kFixedText));

    m_link = new CHyLink(this);
    m_link->setObjectName(QString::number(kIdHyperlink));
    m_link->setGeometry(du.rect(84, 50, 119, 8));
    m_link->SetWindowText(QString::fromUtf8(kLinkText));
    m_link->hide();

    m_quit = new QPushButton(QStringLiteral("Quit"), this);
    m_quit->setObjectName(QString::number(kIdQuit));
    m_quit->setGeometry(du.rect(146, 65, 50, 14));
    m_quit->setDefault(true);
    m_help = new QPushButton(QStringLiteral("Help"), this);
    m_help->setObjectName(QString::number(kIdHelp));
    m_help->setGeometry(du.rect(147, 65, 50, 14));
    // Help spans 147 to 197 units and Quit 146 to 196 on the same row, so a visible Help would
    // cover Quit.
    m_help->hide();
    connect(m_quit, &QPushButton::clicked, this, [this] { OnQuit(); });
    connect(m_help, &QPushButton::clicked, this, [this] { OnHelp(); });
}

void CVersionDlg::showEvent(QShowEvent* event)
{
    // Qt sends a show event at each show, so a dialog object shown a second time keeps its first
    // texts.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

QString CVersionDlg::DeviceVersionLine()
{
    // Declared outside the block so the copy outlives the lock; the text is then put together
    // without holding up the worker.
    std::string version;
    {
        // The I/O worker writes the version under the send lock.
        std::lock_guard lock(g_sendLock);
        version = FixedBufferToString(g_deviceVersion, kDeviceVersionSize);
    }
    return ui("设备版本 ", "Device version ") + QString::fromStdString(version);
}

bool CVersionDlg::OnInitDialog()
{
    m_initialised = true;
    g_firmwareMode = 0;
    setWindowTitle(ui("关于", "About"));
    m_help->setText(ui("帮助", "Help"));
    m_quit->setText(ui("退出", "Quit"));
    m_deviceVersion->SetWindowText(DeviceVersionLine());
    m_softwareVersion->SetWindowText(ui(g_softwareVersionCn, g_softwareVersionEn));
    return true;
}

void CVersionDlg::OnQuit()
{
    accept();
}

void CVersionDlg::OnHelp()
{
}
