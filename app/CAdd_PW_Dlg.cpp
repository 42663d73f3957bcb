/*
 * Asks for the panel password in a frameless modal prompt and reports the answer through Result().
 * OnInitDialog resets the result, empties the field and applies the pictures for the current
 * language; DoModal or the first showEvent runs it once for each object. The OK button, the Enter
 * key in the field and accept() lead to OnOK, which compares the text with g_panelPassword, so
 * LoadPanelPassword has to fill that global beforehand.
 */
#include "app/CAdd_PW_Dlg.h"

#include "app/PresetOps.h"
#include "controls/CBitButton.h"
#include "controls/CPassWordEdit.h"
#include "model/Globals.h"
#include "platform/Settings.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QPainter>
#include <QShowEvent>

namespace {

constexpr int kPanelBaseX = 6;
constexpr int kPanelBaseY = 12;
constexpr int kOkCn[] = { 940, 941, 941 };
constexpr int kOkEn[] = { 942, 943, 943 };
constexpr int kMinimiseBitmaps[] = { 934, 935, 935 };
constexpr int kCloseBitmap = 944;
// Where the buttons sit on the 270 x 161 background.
constexpr QPoint kOkPos(196, 60);
constexpr QPoint kMinimisePos(226, 6);
constexpr QPoint kClosePos(248, 6);
constexpr int kCaptionCodeNone = 0;

} // namespace

CAdd_PW_Dlg::CAdd_PW_Dlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::FramelessWindowHint)
{
    // The units the panel pictures are drawn in; with the font's own units the
    // field runs under the OK button of the 270 x 161 background.
    const res::DialogUnits du(kPanelBaseX, kPanelBaseY);
    m_edit = new CPassWordEdit(this);
    m_edit->setObjectName(QStringLiteral("2818"));
    m_edit->setGeometry(du.rect(22, 38, 93, 12));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setEchoMode(QLineEdit::Password);
    m_ok = new CBitButton(this, plat::IDOK);
    m_ok->move(kOkPos);
    m_minimise = new CBitButton(this, kIdMinimise);
    m_minimise->move(kMinimisePos);
    m_close = new CBitButton(this, kIdClose);
    m_close->move(kClosePos);
    connect(m_ok, &QAbstractButton::clicked, this, &CAdd_PW_Dlg::OnOK);
    connect(m_edit, &QLineEdit::returnPressed, this, &CAdd_PW_Dlg::OnOK);
    connect(m_close, &QAbstractButton::clicked, this, &CAdd_PW_Dlg::OnCloseButton);
    connect(m_minimise, &QAbstractButton::clicked, this, &CAdd_PW_Dlg::OnMinimiseButton);
}

void CAdd_PW_Dlg::OnInitDialog()
{
    m_initialised = true;
    m_background = res::skinPixmap(kBackground, devicePixelRatio());
    if (!m_background.isNull())
        setFixedSize(m_background.deviceIndependentSize().toSize());
    m_result = 0;
    m_edit->setMaxLength(kPasswordLength);
    m_edit->clear();
    const int* ok = g_chineseUi != 0 ? kOkCn : kOkEn;
    m_ok->SetBitmaps(ok[0], ok[1], ok[2]);
    m_minimise->SetBitmaps(kMinimiseBitmaps[0], kMinimiseBitmaps[1], kMinimiseBitmaps[2]);
    m_close->SetBitmaps(kCloseBitmap, kCloseBitmap, kCloseBitmap);
    setWindowTitle(QString::fromUtf8(g_passwordDlgTitle));
    m_edit->setFocus();
}

int CAdd_PW_Dlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec();
}

void CAdd_PW_Dlg::OnOK()
{
    // Copied first, since the clear below would leave nothing to compare.
    const std::string typed = m_edit->text().toStdString();
    m_edit->clear();
    // No configured password opens nothing; otherwise the text must be it exactly.
    m_result = (IsWellFormed(g_panelPassword) && typed == g_panelPassword) ? 1 : 0;
    if (m_result == 0) {
        RunDialogBox(QString::fromUtf8(UiText("密码错误!", "Password error!")), plat::MB_OK, kCaptionCodeNone);
        m_edit->setFocus();
    }
    // A wrong password also closes the prompt with IDOK after the notice, so the return value of
    // DoModal does not tell right from wrong; callers must read Result().
    done(plat::IDOK);
}

void CAdd_PW_Dlg::OnCloseButton()
{
    // m_result is still 0 from OnInitDialog unless OnOK ran, so closing counts as no password
    // given.
    done(plat::IDCANCEL);
}

void CAdd_PW_Dlg::OnMinimiseButton()
{
    showMinimized();
}

void CAdd_PW_Dlg::reject()
{
    setFocus(); // Esc only takes the focus
}

bool CAdd_PW_Dlg::IsWellFormed(const std::string& password)
{
    // The length is checked first, so five characters fail here, while six with a space among them
    // fail in the loop. Written as ASCII ranges, the test does not depend on the locale, and the
    // bytes of an accented UTF-8 letter are refused.
    if (static_cast<int>(password.size()) != kPasswordLength)
        return false;
    for (char c : password)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

bool CAdd_PW_Dlg::LoadPanelPassword(const plat::Settings& settings)
{
    const std::string value = settings.readString(kSettingsKey, kSettingsValue, std::string());
    // A malformed value is treated as none and also replaces a password loaded earlier, so
    // g_panelPassword is either empty or well formed after this call.
    g_panelPassword = IsWellFormed(value) ? value : std::string();
    return !g_panelPassword.empty();
}

void CAdd_PW_Dlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CAdd_PW_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
}
