/*
 * Lets the user choose a transport and, for COM, a serial port. OnInitDialog() loads the radios
 * and the port from the globals, the handlers then work on the widgets and m_rememberedPort, and
 * OnOK() writes the result back to the globals. Ports go by two names here: the combo and
 * m_rememberedPort use the friendly name, while g_comPortName holds the device path, so
 * FillPortList() translates one way and DevicePathOf() the other, both through m_listed.
 */
#include "linkwin/CConnectDlg.h"

#include "controls/CButtonRadio.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/SkinFonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPalette>
#include <QPushButton>

#include <utility>

namespace {

constexpr int kFontPoints = 9;
// What the combo shows on a machine without serial ports.
const char* const kNoPort = "NULL";

QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

CConnectDlg::CConnectDlg(QWidget* parent, std::string devDir)
    : SkinnedDialog(parent, QStringLiteral("Arial"), kFontPoints, SetUp::EveryRun)
    , m_devDir(std::move(devDir))
{
    setObjectName(QString::number(kTemplateId));
    setFont(res::templateFont(QStringLiteral("Arial"), kFontPoints));
    setFixedSize(300, 172);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kDialogBrushRgb));
    setPalette(pal);
    setAutoFillBackground(true);

    // The three radios share one shape and differ in id, row and later text; the rows are 26
    // pixels apart (12, 38, 64).
    auto radio = [this](int id, int y) {
        auto* r = new CButtonRadio(this);
        r->setObjectName(QString::number(id));
        r->setGeometry(20, y, 264, 22);
        r->setCheckable(true);
        r->SetTextColor(Qt::black);
        return r;
    };
    m_usb = radio(kIdRadioUsb, 12);
    m_wifi = radio(kIdRadioWifi, 38);
    m_com = radio(kIdRadioCom, 64);
    auto* group = new QButtonGroup(this);
    // Checking one radio clears the others, which ChosenKind() relies on when it takes the first
    // checked one.
    group->setExclusive(true);
    for (CButtonRadio* r : { m_usb, m_wifi, m_com })
        group->addButton(r);

    m_ports = new QComboBox(this);
    m_ports->setObjectName(QString::number(kIdPortCombo));
    m_ports->setGeometry(40, 92, 160, 24);

    m_link = new QPushButton(this);
    m_link->setObjectName(QString::number(kIdLink));
    m_link->setGeometry(104, 132, 92, 26);
    m_link->setAutoDefault(false);

    connect(m_usb, &QAbstractButton::clicked, this, [this] { OnUsbRadio(); });
    connect(m_wifi, &QAbstractButton::clicked, this, [this] { OnWifiRadio(); });
    connect(m_com, &QAbstractButton::clicked, this, [this] { OnComRadio(); });
    // activated is emitted for a choice made by the user, not for setCurrentIndex(), so refilling
    // the list does not overwrite m_rememberedPort through this handler.
    connect(m_ports, &QComboBox::activated, this, [this](int index) { OnPortSelChange(index); });
    connect(m_link, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CConnectDlg::OnInitDialog()
{
    SetTexts();
    const int kind = g_connectionKind.load();
    m_usb->setChecked(kind == kConnectionUsb);
    m_wifi->setChecked(kind == kConnectionTcp);
    m_com->setChecked(kind == kConnectionCom);
    // The combo matters for COM alone; the radio handlers keep this rule when the choice changes.
    m_ports->setEnabled(kind == kConnectionCom);
    // The port opened last is the one to offer again.
    m_rememberedPort = g_comPortName;
    FillPortList();
}

void CConnectDlg::SetTexts()
{
    setWindowTitle(ui("联机", "Link"));
    m_usb->setText(ui("使用USB连接到设备", "Use the USB connect to the device"));
    m_wifi->setText(ui("使用WIFI无线连接到设备", "Use the WIFI connect to the device"));
    m_com->setText(ui("使用COM连接到设备", "Use the COM connect to the device"));
    m_link->setText(ui("联机", "Link"));
}

void CConnectDlg::FillPortList()
{
    dsplink::ListComPorts(m_listed, false, m_devDir);
    // g_comPortName holds the device path; the combo shows and remembers names.
    std::string remembered = m_rememberedPort;
    // A path or port name that matches a listed port is turned into the friendly name the combo
    // uses. With no match, for instance when the port is unplugged, the text is passed on as it
    // is.
    for (const dsplink::ComPortInfo& p : m_listed)
        if (p.devicePath == remembered || p.portName == remembered)
            remembered = p.friendlyName;
    const dsplink::PortChoice choice = dsplink::ChoosePortEntries(m_listed, remembered);
    m_ports->clear();
    for (const std::string& entry : choice.entries)
        m_ports->addItem(QString::fromStdString(entry));
    m_ports->setCurrentIndex(choice.selected);
    // Taken from the choice, not from the text passed in, so that the remembered name agrees with
    // what ChoosePortEntries() settled on.
    m_rememberedPort = choice.rememberedName;
}

void CConnectDlg::OnUsbRadio()
{
    m_ports->setEnabled(false);
}

void CConnectDlg::OnWifiRadio()
{
    m_ports->setEnabled(false);
}

void CConnectDlg::OnComRadio()
{
    m_ports->setEnabled(true);
}

void CConnectDlg::OnPortSelChange(int index)
{
    // A combo without a selection has index -1, which must not replace the remembered name with an
    // empty text.
    if (index >= 0)
        m_rememberedPort = m_ports->itemText(index).toStdString();
}

int CConnectDlg::ChosenKind() const
{
    if (m_com->isChecked())
        return kConnectionCom;
    if (m_wifi->isChecked())
        return kConnectionTcp;
    if (m_usb->isChecked())
        return kConnectionUsb;
    return kConnectionNone;
}

std::string CConnectDlg::DevicePathOf(const std::string& name) const
{
    // Works on the list from the last FillPortList(); a name that is not in it gives an empty
    // path, which OnOK() treats as no port.
    for (const dsplink::ComPortInfo& p : m_listed)
        if (p.friendlyName == name)
            return p.devicePath;
    return {};
}

void CConnectDlg::OnOK()
{
    const int kind = ChosenKind();
    // Compared before g_connectionKind is overwritten, or the two would be equal in every case.
    // Going from USB to COM gives 0 here; staying on COM gives 1, which a different port below
    // turns back into 0.
    g_connectionUnchanged = kind == g_connectionKind.load() ? 1 : 0;
    g_connectionKind = kind;
    if (kind == kConnectionCom) {
        // "NULL" stands for no port at all: the name of the last real port is kept
        // rather than turned into a path that cannot open.
        const std::string path = DevicePathOf(m_rememberedPort);
        if (m_rememberedPort != kNoPort && !path.empty()) {
            // Another port of the same kind is a change too: the caller must reopen.
            if (path != g_comPortName)
                g_connectionUnchanged = 0;
            g_comPortName = path;
        }
    }
    // Ends the dialog last, so a caller that sees IDOK finds the globals already set.
    done(plat::IDOK);
}

plat::LParam CConnectDlg::OnMessage(unsigned, plat::WParam, plat::LParam)
{
    return 0;
}
