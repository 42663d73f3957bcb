/*
 * Runs the advanced settings dialog: network address, input source, noise and system values, and
 * the fields of the output limiter. Loading copies the global model into the controls; a user's
 * change comes back through OnMessage or a Qt signal, is clamped, written to the globals and then
 * reported to the host, which does the sending and saving. Network edits are different: they stay
 * in the fields until Apply is pressed. OnInitDialog has to run before values are loaded, because
 * it sets the ranges the spins clamp to. The host may be null, in which case the globals still
 * change but nothing is marked or sent.
 */
#include "pages/input/CAdv_Seting.h"

#include "pages/input/CInputNoise.h"
#include "pages/input/InDialogHost.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "platform/UserNotice.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Indexes into g_systemData. Byte 7 is written together with byte 3 by OnNoiseThresholdChanged.
constexpr int kByte2 = 2;
constexpr int kByteNoise = 3;
constexpr int kByteMixing = 4;
constexpr int kByteAtten = 5;
constexpr int kByteNoiseCopy = 7;

// The same ranges are enforced on incoming blocks by limits::SystemData and limits::AdvSettings.
// Change both places together, or a value chosen here would be altered when it comes back from a
// file or the device.
constexpr int kAdvBMax = 120;
constexpr int kByte2Max = 100;
constexpr int kAdvDMin = 2;
constexpr int kAdvDMax = 30;

// Source button pictures: normal 3200 + s, hover and pressed 3210 + s (Chinese);
// 3220 + s and 3230 + s (English).
constexpr int kSourcePicCn = 3200;
constexpr int kSourcePicCnHover = 3210;
constexpr int kSourcePicEn = 3220;
constexpr int kSourcePicEnHover = 3230;

constexpr int kDescriptionHeight = 15;
constexpr int kFieldFontHeight = 14;

// A whole dotted IPv4 address ("a.b.c.d", each 0..255) in its plain form; empty
// when the text is not one.
QString dottedQuad(const QString& text)
{
    // Empty parts are kept by the split, so "1..2.3" yields four parts and is turned down in the
    // loop, while "1.2.3" already fails the count.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return {};
    QStringList plain;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return {};
        bool ok = false;
        const int v = part.toInt(&ok, 10);
        if (!ok || v < 0 || v > 255)
            return {};
        plain << QString::number(v);
    }
    return plain.join(QLatin1Char('.'));
}

// The font is built on the first call and not at program start, when the Qt application object
// would not exist yet.
QFont fieldFont()
{
    static const QFont f = skinfont::arial(kFieldFontHeight, 400);
    return f;
}

} // namespace

// The controls are members and also Qt children of the dialog. Members are destroyed before the
// QWidget base, and each takes itself off the parent's child list, so Qt does not delete them a
// second time.
CAdv_Seting::CAdv_Seting(InDialogHost* host, CKTV_Data* data, QWidget* parent)
    : InDialogBase(parent, QStringLiteral("Arial"), 8)
    , m_host(host)
    , m_data(data)
    , m_ip(this)
    , m_portField(this, kIdPort)
    , m_apply(this, kIdApply)
    , m_loadDefault(this, kIdLoadDefault)
    , m_noiseField(this, kIdNoiseField)
    , m_noiseSpin(this, kIdNoiseSpin)
    , m_auxDisplay(this, kIdAuxDisplay)
    , m_quit(this, kIdQuit)
    , m_sourceCombo(this)
    , m_sourceButton(this, kIdSourceButton)
    , m_advBField(this, kIdAdvBField)
    , m_advBSpin(this, kIdAdvBSpin)
    , m_attenField(this, kIdAttenField)
    , m_attenSpin(this, kIdAttenSpin)
    , m_byte2Field(this, kIdByte2Field)
    , m_byte2Spin(this, kIdByte2Spin)
    , m_advDField(this, kIdAdvDField)
    , m_advDSpin(this, kIdAdvDSpin)
    , m_description(this)
    , m_list(this)
    , m_graph(this, kIdGraph)
    , m_limThreshold(this, kIdLimThreshold)
    , m_limAttack(this, kIdLimAttack)
    , m_limRelease(this, kIdLimRelease)
    , m_limLevel(this, kIdLimLevel)
    , m_limThresholdSpin(this, kIdLimThresholdSpin)
    , m_limAttackSpin(this, kIdLimAttackSpin)
    , m_limReleaseSpin(this, kIdLimReleaseSpin)
    , m_limLevelSpin(this, kIdLimLevelSpin)
    , m_sourceMenu(this)
{
    // These four get no id through their constructors, so it is attached here.
    ctl::setControlId(&m_ip, kIdIp);
    ctl::setControlId(&m_sourceCombo, kIdSourceCombo);
    ctl::setControlId(&m_description, kIdDescription);
    ctl::setControlId(&m_list, kIdChannelList);
    resize(units().size(592, 207));

    // Network.
    place(&m_ip, 62, 34, 84, 12);
    place(&m_portField, 62, 54, 40, 12);
    place(&m_apply, 30, 76, 50, 14);
    place(&m_loadDefault, 100, 76, 50, 14);
    // Input option.
    place(&m_sourceCombo, 62, 120, 56, 14);
    // Button and combo share one rectangle. The button is hidden below, so the combo is what shows
    // the source, and the popup menu placed from the button's geometry still opens under it.
    place(&m_sourceButton, 62, 120, 56, 14);
    place(&m_noiseField, 62, 142, 40, 12);
    place(&m_noiseSpin, 104, 141, 10, 14);
    // Hidden system values.
    place(&m_advBField, 140, 120, 40, 12);
    place(&m_advBSpin, 182, 119, 10, 14);
    place(&m_attenField, 140, 136, 40, 12);
    place(&m_attenSpin, 182, 135, 10, 14);
    place(&m_byte2Field, 140, 152, 40, 12);
    place(&m_byte2Spin, 182, 151, 10, 14);
    place(&m_advDField, 140, 168, 40, 12);
    place(&m_advDSpin, 182, 167, 10, 14);
    // EQ curve of auxiliary display.
    place(&m_auxDisplay, 222, 40, 50, 14);
    place(&m_description, 210, 62, 120, 40);
    // Output level limit.
    place(&m_list, 338, 22, 140, 162);
    place(&m_graph, 484, 22, 100, 92);
    place(&m_limAttack, 482, 124, 42, 12);
    place(&m_limAttackSpin, 525, 123, 10, 14);
    place(&m_limRelease, 538, 124, 42, 12);
    place(&m_limReleaseSpin, 581, 123, 10, 14);
    place(&m_limThreshold, 482, 150, 42, 12);
    place(&m_limThresholdSpin, 525, 149, 10, 14);
    place(&m_limLevel, 538, 150, 42, 12);
    place(&m_limLevelSpin, 581, 149, 10, 14);
    place(&m_quit, 534, 188, 50, 14);

    // The hidden fields stay fully wired: they are given ranges, loaded from the model and handled
    // in OnMessage like the visible ones.
    for (QWidget* w : std::initializer_list<QWidget*> { &m_sourceButton, &m_advBField, &m_advBSpin, &m_attenField,
             &m_attenSpin, &m_byte2Field, &m_byte2Spin, &m_advDField, &m_advDSpin, &m_description })
        w->hide();

    // The address control takes dotted IPv4 quads only.
    static const QRegularExpression quad(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$"));
    // The pattern also accepts unfinished input such as "192.168.", as it must while the user is
    // typing. A complete address is therefore checked again in ApplyNetworkAddress.
    m_ip.setValidator(new QRegularExpressionValidator(quad, &m_ip));
    m_ip.setAlignment(Qt::AlignCenter);
    connect(&m_ip, &QLineEdit::textChanged, this, [this] { OnIpFieldChanged(); });
    // textEdited fires for the user's typing but not for setText, so loading or correcting the
    // port does not call OnPortChange. The address uses textChanged, which fires for both, and
    // OnIpFieldChanged compares with the model for that reason.
    connect(&m_portField, &QLineEdit::textEdited, this, [this] { OnPortChange(true); });
    connect(&m_apply, &QAbstractButton::clicked, this, [this] { ApplyNetworkAddress(); });
    connect(&m_loadDefault, &QAbstractButton::clicked, this, [this] { OnLoadDefault(); });
    connect(&m_auxDisplay, &QAbstractButton::clicked, this, [this] { OnAuxDisplayToggle(); });
    connect(&m_quit, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(&m_list, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem* item, int) { OnChannelListClick(m_list.indexOfTopLevelItem(item)); });

    for (int n = 0; n < kSourceCount; ++n) {
        // The position of an action in the menu is its source number, which ShowSourceMenu relies
        // on when it sets texts and enables entries. The item id is captured by value, since the
        // loop variable is gone when the action fires.
        QAction* a = m_sourceMenu.addAction(QString());
        const int item = kMenuFirstSource + n;
        connect(a, &QAction::triggered, this, [this, item] { OnSourceMenuItem(item); });
    }
    const char* const auxNames[3] = { "AUX1", "AUX2", "AUX3" };
    for (int k = 0; k < 3; ++k)
        m_sourceMenu.actions().at(3 + k)->setText(QString::fromLatin1(auxNames[k]));

    for (QWidget* w : std::initializer_list<QWidget*> { &m_ip, &m_portField, &m_noiseField, &m_advBField, &m_attenField,
             &m_byte2Field, &m_advDField, &m_limThreshold, &m_limAttack, &m_limRelease, &m_limLevel })
        w->installEventFilter(this);
}

CAdv_Seting::~CAdv_Seting()
{
    // The view reaches the dialog only while the pointer is set.
    if (g_advSettingsDlg == this)
        g_advSettingsDlg = nullptr;
}

// An id without a case gives the limiter level field, so callers must pass the id of a number
// field. The address control is not one of them.
CNumEdit& CAdv_Seting::Field(int id)
{
    switch (id) {
    case kIdPort:
        return m_portField;
    case kIdNoiseField:
        return m_noiseField;
    case kIdAdvBField:
        return m_advBField;
    case kIdAttenField:
        return m_attenField;
    case kIdByte2Field:
        return m_byte2Field;
    case kIdAdvDField:
        return m_advDField;
    case kIdLimThreshold:
        return m_limThreshold;
    case kIdLimAttack:
        return m_limAttack;
    case kIdLimRelease:
        return m_limRelease;
    default:
        return m_limLevel;
    }
}

// Falls back to the limiter level spin for an id without a case, in the same way as Field.
CNumSpin& CAdv_Seting::Spin(int id)
{
    switch (id) {
    case kIdNoiseSpin:
        return m_noiseSpin;
    case kIdAdvBSpin:
        return m_advBSpin;
    case kIdAttenSpin:
        return m_attenSpin;
    case kIdByte2Spin:
        return m_byte2Spin;
    case kIdAdvDSpin:
        return m_advDSpin;
    case kIdLimThresholdSpin:
        return m_limThresholdSpin;
    case kIdLimAttackSpin:
        return m_limAttackSpin;
    case kIdLimReleaseSpin:
        return m_limReleaseSpin;
    default:
        return m_limLevelSpin;
    }
}

// Joins a field to its spin and sets how the raw number is shown. The range is in raw units: byte
// 2 runs 0 to 100 with scale 0.01, shown as 0.00 to 1.00 s. A chars value of 0 or less leaves the
// field's length limit as it was.
void CAdv_Seting::setUpField(
    CNumEdit& f, CNumSpin& s, int min, int max, int mode, double scale, double offset, const QString& unit, int chars)
{
    s.SetBuddy(&f);
    s.SetRange32(min, max);
    f.SetScale(scale);
    f.SetOffset(offset);
    f.SetMode(mode, unit);
    if (chars > 0)
        f.setMaxLength(chars);
    f.setFont(fieldFont());
    f.setAlignment(Qt::AlignCenter);
}

// The order matters: the ranges come first and LoadInitialSettings last, because SetPosClamped can
// only clamp to a range that has been set. From the first line on, other code can reach the dialog
// through g_advSettingsDlg.
void CAdv_Seting::OnInitDialog()
{
    g_advSettingsDlg = this;
    // The Chinese picture sets the size for both languages. If it cannot be loaded, the size
    // computed in the constructor stays.
    const QSize bg = res::Skin::instance().size(kBackgroundCn);
    // The window was the picture plus its frame and caption; here the frame is the
    // window system's, so the client area is the picture.
    if (bg.isValid() && !bg.isEmpty())
        setFixedSize(bg);

    setUpField(m_advBField, m_advBSpin, 0, kAdvBMax, 26, 1.0, 120.0, QString(), 8);
    // Byte 5 has its own editor, the input noise threshold dialog: its range and
    // its percentage view hold here too.
    setUpField(m_attenField, m_attenSpin, CInputNoise::kAttenMin, CInputNoise::kAttenMax, 38, 1.0, 100.0,
        QStringLiteral("dB"), 8);
    m_attenSpin.SetSpinKind(CNumSpin::kKindReversed);
    setUpField(m_byte2Field, m_byte2Spin, 0, kByte2Max, 14, 0.01, 100.0, QStringLiteral("s"), 6);
    setUpField(m_advDField, m_advDSpin, kAdvDMin, kAdvDMax, 20, 1.0, 1.0, QStringLiteral("s"), 6);
    // Byte 3 likewise takes the range of its own editor.
    setUpField(m_noiseField, m_noiseSpin, CInputNoise::kThresholdMin, CInputNoise::kThresholdMax, 23, 1.0, 120.0,
        QStringLiteral("dBu"), 8);
    m_portField.SetScale(1.0);
    m_portField.SetMode(20);
    m_portField.SetRange(kPortMin, kPortMax);
    m_portField.setMaxLength(5);
    m_portField.setFont(fieldFont());
    m_portField.setAlignment(Qt::AlignCenter);

    setUpLimiter();
    EnableCommandButton(g_deviceSynced != 0);

    m_description.SetWordWrap(true);
    m_description.SetFontHeight(kDescriptionHeight);
    m_description.SetWindowText(QString::fromUtf8(UiText("说明:\n        设置输出回声场点是否同时显示EQ频响曲线。",
        "Description:\n        Set the output echo sites also show whether EQ response curve.")));

    SelectChannel(-1);
    UpdateLanguage();
    ShowSpeakerTypes();
    LoadInitialSettings();
}

void CAdv_Seting::LoadInitialSettings()
{
    UpdateSourceButton();
    // The hidden values come from files and the device; a value outside a field's
    // range is shown clamped and left in the model, without a box the user could
    // not act on.
    m_advBSpin.SetPosClamped(g_advByteB);
    m_advDSpin.SetPosClamped(g_advByteD);
    m_byte2Spin.SetPosClamped(g_systemData[kByte2]);
    m_attenSpin.SetPosClamped(g_systemData[kByteAtten]);
    m_ip.setText(QString::fromStdString(g_deviceIp));
    // Apply starts disabled. It has to follow setText, which runs OnIpFieldChanged at once through
    // textChanged; afterwards a differing address or port enables the button.
    m_apply.setEnabled(false);
    // The clamped port goes to the field and to m_port, the value OnPortChange compares with.
    // g_devicePort keeps what it had until Apply.
    m_port = std::clamp(g_devicePort, kPortMin, kPortMax);
    m_portField.SetValue(m_port);
    m_noiseSpin.SetPos(g_systemData[kByteNoise]);
    m_auxDisplay.SetCheck(g_lineSetting != 0);
    UpdateAdvByteBField();
}

// Shows the model's current values again in a dialog that is already set up. It relies on the spin
// ranges from OnInitDialog, and puts the network fields back to the stored address and port,
// dropping text that was typed but not applied.
void CAdv_Seting::LoadSettings()
{
    UpdateSourceButton();
    UpdateAdvByteBField();
    m_byte2Spin.SetPosClamped(g_systemData[kByte2]);
    m_attenSpin.SetPosClamped(g_systemData[kByteAtten]);
    m_ip.setText(QString::fromStdString(g_deviceIp));
    m_port = std::clamp(g_devicePort, kPortMin, kPortMax);
    m_portField.SetValue(m_port);
    m_noiseSpin.SetPos(g_systemData[kByteNoise]);
    resetListMarks();
    SelectChannel(-1);
    ShowSpeakerTypes();
}

// Byte B can be edited while the mixing flag, system byte 4, is set. Otherwise field and spin are
// disabled and the value itself is kept.
void CAdv_Seting::UpdateAdvByteBField()
{
    const bool on = g_systemData[kByteMixing] != 0;
    m_advBField.EnableWindow(on);
    m_advBSpin.setEnabled(on);
}

void CAdv_Seting::EnableCommandButton(int on)
{
    m_loadDefault.setEnabled(on != 0);
}

void CAdv_Seting::ShowNetworkAddress()
{
    m_ip.setText(QString::fromStdString(g_deviceIp));
    m_apply.setEnabled(false);
    m_port = std::clamp(g_devicePort, kPortMin, kPortMax);
    m_portField.setText(QString::number(m_port));
    m_portField.SetValue(m_port);
}

// ---- Network ------------------------------------------------------------------------

void CAdv_Seting::OnIpFieldChanged()
{
    // The test keeps Apply as it is when the program itself fills in the stored address.
    if (m_ip.text().toStdString() != g_deviceIp)
        m_apply.setEnabled(true);
    m_limThreshold.SetHighlight(false);
    m_limLevel.SetHighlight(false);
}

void CAdv_Seting::OnPortChange(bool userModified)
{
    if (!userModified)
        return;
    bool ok = false;
    // Text that is not a number, including an empty field, counts as 0. The 64-bit type leaves
    // room to compare an overlong number with the limit.
    long long v = m_portField.text().trimmed().toLongLong(&ok);
    if (!ok)
        v = 0;
    // Just the upper limit is enforced during typing. A value that is too low may be the beginning
    // of a longer number, so the lower limit waits for OnPortKillFocus.
    if (v > kPortMax) {
        v = kPortMax;
        m_portField.setText(QString::number(v));
    }
    if (v != m_port)
        m_apply.setEnabled(true);
}

void CAdv_Seting::OnPortKillFocus()
{
    bool ok = false;
    long long v = m_portField.text().trimmed().toLongLong(&ok);
    if (!ok)
        v = 0;
    // Corrects the text alone; m_port and g_devicePort change when Apply is pressed. Unreadable
    // text became 0 above and so turns into kPortMin if 0 lies below it. A second call finds a
    // port in range and does nothing, which matters because both the event filter and OnMessage
    // call this.
    if (v < kPortMin) {
        m_portField.setText(QString::number(kPortMin));
        m_portField.setCursorPosition(1);
    } else if (v > kPortMax) {
        m_portField.setText(QString::number(kPortMax));
    }
}

void CAdv_Seting::ApplyNetworkAddress()
{
    // Only a whole dotted IPv4 address reaches the link's settings.
    const QString address = dottedQuad(m_ip.text());
    // Leaves before anything is stored, so a bad address also holds back a new port.
    if (address.isEmpty()) {
        plat::requestNotice(UiText("IP地址无效!", "Invalid IP address!"), plat::MB_OK, plat::kCodePromptTimed);
        return;
    }
    bool ok = false;
    const long long port = m_portField.text().trimmed().toLongLong(&ok);
    // Clamped as 64-bit before the cast, so a large number ends at kPortMax and cannot wrap to
    // some other port. Text that is no number gives kPortMin.
    m_port = ok ? int(std::clamp<long long>(port, kPortMin, kPortMax)) : kPortMin;
    m_portField.setText(QString::number(m_port));
    g_deviceIp = address.toStdString();
    g_devicePort = m_port;
}

void CAdv_Seting::OnLoadDefault()
{
    // The Wi-Fi module forgets its network settings: ask first.
    if (m_host
        && !m_host->ConfirmYesNo(
            UiText("确定要恢复WiFi模块的出厂设置吗?", "Restore the factory settings of the Wi-Fi module?")))
        return;
    if (m_host)
        m_host->SendSystemCommand(kSysItemWifiDefaults, 0);
}

void CAdv_Seting::OnAuxDisplayToggle()
{
    // The new setting is the opposite of the check shown now. It has to be in g_lineSetting before
    // the host is called, since SaveLineSetting takes no argument.
    g_lineSetting = m_auxDisplay.GetCheck() ? 0 : 1;
    m_auxDisplay.SetCheck(g_lineSetting);
    if (m_host)
        m_host->SaveLineSetting();
}

// ---- System values -----------------------------------------------------------------

void CAdv_Seting::OnNoiseThresholdChanged(int v)
{
    v = std::clamp(v, CInputNoise::kThresholdMin, CInputNoise::kThresholdMax);
    // An unchanged value stops here, so showing the stored threshold again marks nothing for
    // sending. Byte 7 is then left alone too and follows byte 3 at the next real change.
    if (v == g_systemData[kByteNoise])
        return;
    g_systemData[kByteNoise] = static_cast<std::uint8_t>(v);
    g_systemData[kByteNoiseCopy] = static_cast<std::uint8_t>(v);
    if (m_host)
        m_host->MarkMasterDirty(1);
}

void CAdv_Seting::OnSystemByte2Changed(int v)
{
    // Clamping comes before the cast to a byte: 300 gives 100, whereas a bare cast would keep the
    // low eight bits and give 44. There is no test for an unchanged value, so each call sets the
    // mark.
    g_systemData[kByte2] = static_cast<std::uint8_t>(std::clamp(v, 0, kByte2Max));
    if (m_host)
        m_host->MarkMasterDirty(1);
}

void CAdv_Seting::OnSourceAttenuationChanged(int v)
{
    g_systemData[kByteAtten] = static_cast<std::uint8_t>(std::clamp(v, CInputNoise::kAttenMin, CInputNoise::kAttenMax));
    if (m_host)
        m_host->MarkMasterDirty(1);
}

void CAdv_Seting::OnAdvByteDChanged(int v)
{
    g_advByteD = static_cast<std::uint8_t>(std::clamp(v, kAdvDMin, kAdvDMax));
    // The two marks belong to different blocks: changes in g_systemData use MarkMasterDirty, while
    // the g_advSettings bytes B and D use MarkSystemDirty.
    if (m_host)
        m_host->MarkSystemDirty(1);
}

void CAdv_Seting::OnAdvByteBChanged(int v)
{
    g_advByteB = static_cast<std::uint8_t>(std::clamp(v, 0, kAdvBMax));
    if (m_host)
        m_host->MarkSystemDirty(1);
}

// ---- Source menu ---------------------------------------------------------------------

void CAdv_Seting::ShowSourceMenu()
{
    const bool cn = g_chineseUi != 0;
    const QList<QAction*> items = m_sourceMenu.actions();
    // Entries 3 to 5 are missing here because their AUX names are the same in both languages and
    // were set in the constructor.
    items.at(0)->setText(QString::fromUtf8(cn ? "数字" : "S/PDIF"));
    items.at(1)->setText(QString::fromUtf8(cn ? "高电平" : "Hi.Level"));
    items.at(2)->setText(QString::fromUtf8(cn ? "蓝牙" : "Phone"));
    items.at(6)->setText(QString::fromUtf8(cn ? "关闭" : "OFF"));
    for (int n = 0; n < kSourceCount; ++n)
        items.at(n)->setEnabled(g_inputSourceState.flags[n] != 0);
    // Texts and enabled states are refreshed even when the dialog is hidden; just the popup needs
    // a visible one. popup() returns at once, and the choice arrives later through the action's
    // triggered signal.
    if (isVisible())
        m_sourceMenu.popup(m_sourceButton.mapToGlobal(QPoint(0, m_sourceButton.height() + 2)));
}

void CAdv_Seting::OnSourceMenuItem(int itemId)
{
    const int n = itemId - kMenuFirstSource;
    if (n < 0 || n >= kSourceCount)
        return;
    SetInputSource(n);
}

void CAdv_Seting::SetInputSource(int n)
{
    // A refused selection ends here, with no redraw and no command. After success the button is
    // updated from g_inputSourceState; the command's argument stays 0, so the chosen source is not
    // passed along with it.
    if (!g_inputSourceState.SelectSource(n))
        return;
    UpdateSourceButton();
    if (m_host)
        m_host->SendSystemCommand(kSysItemSourceSet, 0);
}

void CAdv_Seting::UpdateSourceButton()
{
    // Clamped because the number is added to picture ids and indexes the name tables. Source 2 in
    // English uses picture 3222, with 3232 for hover and pressed, and the name "Phone".
    const int s = std::clamp(g_inputSourceState.current, 0, kSourceNone);
    const bool cn = g_chineseUi != 0;
    const int normal = (cn ? kSourcePicCn : kSourcePicEn) + s;
    const int hover = (cn ? kSourcePicCnHover : kSourcePicEnHover) + s;
    m_sourceButton.SetBitmaps(normal, hover, hover);
    const char* const namesCn[kSourceCount] = { "数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "关闭" };
    const char* const namesEn[kSourceCount] = { "S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3", "OFF" };
    // The combo serves as a display: it holds a single entry, the current source.
    m_sourceCombo.clear();
    m_sourceCombo.addItem(QString::fromUtf8(cn ? namesCn[s] : namesEn[s]));
}

// ---- Language and painting ------------------------------------------------------------

void CAdv_Seting::UpdateLanguage()
{
    const bool cn = g_chineseUi != 0;
    if (cn) {
        m_auxDisplay.SetBitmaps(706, 706, 707, 707, 707, 706);
        m_apply.SetBitmaps(7204, 7205, 7206, 7204, 7205, 7206);
        m_apply.SetDisabledBitmaps(7207, 7207);
        m_loadDefault.SetBitmaps(7214, 7215, 7216, 7216, 7216, 7216);
        m_loadDefault.SetDisabledBitmaps(7217, 7217);
        m_quit.SetBitmaps(793, 795, 794);
    } else {
        m_auxDisplay.SetBitmaps(704, 704, 705, 705, 705, 704);
        m_apply.SetBitmaps(7200, 7201, 7202);
        m_apply.SetDisabledBitmaps(7203, 7203);
        m_loadDefault.SetBitmaps(7210, 7211, 7212, 7212, 7212, 7212);
        m_loadDefault.SetDisabledBitmaps(7213, 7213);
        m_quit.SetBitmaps(790, 792, 791);
    }
    setWindowTitle(QString::fromUtf8(cn ? "高级" : "Advanced Setting"));
    // The source pictures and name depend on the language as well, so they are chosen again here.
    // The labels need no such step, as paintLabels reads the language at every paint.
    UpdateSourceButton();
}

void CAdv_Seting::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap bg = res::skinPixmap(g_chineseUi ? kBackgroundCn : kBackgroundEn, devicePixelRatio());
    if (!bg.isNull())
        p.drawPixmap(0, 0, bg);
    else
        p.fillRect(rect(), QColor(40, 44, 52));
    paintLabels(p);
}

void CAdv_Seting::paintLabels(QPainter& p)
{
    const bool cn = g_chineseUi != 0;
    p.setPen(QColor(200, 200, 200));
    p.setFont(skinfont::arial(13, 400));
    struct Label {
        const QWidget* beside;
        const char* cn;
        const char* en;
    };
    const Label left[] = { { &m_ip, "IP地址", "IP" }, { &m_portField, "端口", "Port" },
        { &m_sourceCombo, "音源", "Source" }, { &m_noiseField, "噪声门限", "Noise gate" } };
    for (const Label& l : left) {
        // The label ends 6 pixels before its control: for a control at x 100 the rectangle starts
        // at 8, is 86 wide and ends at 94.
        const QRect r(8, l.beside->y(), l.beside->x() - 14, l.beside->height());
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(cn ? l.cn : l.en));
    }
    const Label above[] = { { &m_limAttack, "启动时间", "Lim. AtTime" }, { &m_limRelease, "释放时间", "Lim. ReTime" },
        { &m_limThreshold, "门限 dBu", "Lim. dBu" }, { &m_limLevel, "电平", "Lim. Level" } };
    for (const Label& l : above) {
        // The caption is 16 high and starts 18 above the field, leaving a gap of 2 pixels. The
        // extra width of 30 lets it run on above the spin.
        const QRect r(l.beside->x(), l.beside->y() - 18, l.beside->width() + 30, 16);
        p.drawText(r, Qt::AlignLeft | Qt::AlignBottom, QString::fromUtf8(cn ? l.cn : l.en));
    }
}

// ---- Messages and keys ------------------------------------------------------------------

void CAdv_Seting::focusField(int id)
{
    // The request is recorded separately because setFocus does not take effect at once on a widget
    // that is not visible.
    m_lastFocusRequest = id;
    Field(id).setFocus(Qt::OtherFocusReason);
}

void CAdv_Seting::OnFieldNavigate(int fieldId, unsigned key)
{
    const auto it = std::find(kFieldOrder.begin(), kFieldOrder.end(), fieldId);
    // An id outside kFieldOrder counts as the first position. Both directions wrap: left from 0
    // gives kFieldCount - 1, and adding the count before the modulo keeps the sum from going
    // negative. Any other key focuses the field it started from.
    const int at = it == kFieldOrder.end() ? 0 : int(it - kFieldOrder.begin());
    int next = at;
    if (key == kVkLeft)
        next = (at + kFieldCount - 1) % kFieldCount;
    else if (key == kVkRight)
        next = (at + 1) % kFieldCount;
    focusField(kFieldOrder[next]);
}

void CAdv_Seting::OnHoverNotify(int controlId)
{
    const auto it = std::find(kFieldOrder.begin(), kFieldOrder.end(), controlId);
    // A control that is not in the field order sends the focus to the first field.
    focusField(it == kFieldOrder.end() ? kFieldOrder[0] : *it);
}

bool CAdv_Seting::handleKey(QObject* watched, int key)
{
    // Escape takes the focus out of the field and is consumed, so it does not go on to close the
    // dialog.
    if (key == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab)
        return false;
    if (watched == &m_ip) {
        // The address control has no place in Field, so it moves on as if the noise field had been
        // left to the right. Together with the branch below, which goes from the noise field to
        // the address, this puts the address directly after the noise field.
        post(kMsgFieldNavigate, kIdNoiseField, kVkRight);
        return true;
    }
    if (auto* field = qobject_cast<CNumEdit*>(watched)) {
        const int id = ctl::controlId(field);
        // Focus is set directly because focusField would look up kIdIp in Field and get the
        // limiter level field instead.
        if (id == kIdNoiseField) {
            m_lastFocusRequest = kIdIp;
            m_ip.setFocus(Qt::OtherFocusReason);
        } else {
            post(kMsgFieldNavigate, plat::WParam(id), kVkRight);
        }
        return true;
    }
    focusField(kIdAdvBField);
    return true;
}

bool CAdv_Seting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        if (handleKey(watched, static_cast<QKeyEvent*>(event)->key()))
            return true;
    // The port is corrected on leaving the field, but the event is not consumed: the edit control
    // still needs it to finish its own focus handling.
    if (event->type() == QEvent::FocusOut && watched == &m_portField)
        OnPortKillFocus();
    return InDialogBase::eventFilter(watched, event);
}

plat::LParam CAdv_Seting::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // Fader messages are answered with 1 and go no further; the other branches return 0.
    if (msg == ctl::WM_USER_FADER_MOVING || msg == ctl::WM_USER_FADER_MOVED)
        return 1;
    if (msg == kMsgFieldNavigate) {
        OnFieldNavigate(int(wParam), unsigned(lParam));
        return 0;
    }
    if (msg == ctl::WM_USER_HOVER) {
        OnHoverNotify(int(lParam));
        return 0;
    }
    if (msg != plat::WM_COMMAND)
        return 0;
    // The low word holds the control id. A field and its spin share one handler, and the value is
    // read from the spin in both cases, so there is one source for the number whichever of the two
    // reported.
    switch (ctl::loWord(wParam)) {
    case kIdNoiseField:
    case kIdNoiseSpin:
        OnNoiseThresholdChanged(m_noiseSpin.GetPos());
        break;
    case kIdByte2Field:
    case kIdByte2Spin:
        OnSystemByte2Changed(m_byte2Spin.GetPos());
        break;
    case kIdAttenField:
    case kIdAttenSpin:
        OnSourceAttenuationChanged(m_attenSpin.GetPos());
        break;
    case kIdAdvDField:
    case kIdAdvDSpin:
        OnAdvByteDChanged(m_advDSpin.GetPos());
        break;
    case kIdAdvBField:
    case kIdAdvBSpin:
        OnAdvByteBChanged(m_advBSpin.GetPos());
        break;
    case kIdSourceButton:
        ShowSourceMenu();
        break;
    // The port has no spin, so its text is brought into range here and nothing is stored.
    case kIdPort:
        OnPortKillFocus();
        break;
    case kIdLimThreshold:
    case kIdLimThresholdSpin:
        OnLimiterThresholdChanged(m_limThresholdSpin.GetPos());
        break;
    case kIdLimLevel:
    case kIdLimLevelSpin:
        OnLimiterLevelChanged(m_limLevelSpin.GetPos());
        break;
    case kIdLimAttack:
    case kIdLimAttackSpin:
        OnLimiterAttackChanged(m_limAttackSpin.GetPos());
        break;
    case kIdLimRelease:
    case kIdLimReleaseSpin:
        OnLimiterReleaseChanged(m_limReleaseSpin.GetPos());
        break;
    default:
        break;
    }
    return 0;
}
