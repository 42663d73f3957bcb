/*
 * Asks for a six-character password and hands back the text or a cancel, with a separate flag for
 * a reset request. The mode must be set before the first showing or DoModal, because the set-up
 * picks the button captions from it and is not repeated by either. On IDOK the caller reads
 * Text(); on IDCANCEL only ResetRequested() tells a reset from a plain cancel.
 */
#include "app/CUnEncryption.h"

#include "app/PresetOps.h"
#include "controls/CTransparentStatic.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace {

constexpr int kFontPoints = 9;

QString tr8(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

CUnEncryption::CUnEncryption(QWidget* parent)
    : QDialog(parent)
{
    const res::DialogUnits du(QStringLiteral("Arial"), kFontPoints);
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), kFontPoints));
    setFixedSize(du.size(139, 72));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("2818"));
    m_edit->setGeometry(du.rect(18, 17, 102, 16));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setEchoMode(QLineEdit::Password);
    // The device keeps six single bytes: printable ASCII characters only.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7E]{0,6}")), m_edit));
    m_label = new CTransparentStatic(this);
    m_label->setGeometry(du.rect(18, 3, 102, 11));
    m_ok = new QPushButton(this);
    m_ok->setGeometry(du.rect(18, 45, 43, 15));
    m_ok->setDefault(true);
    m_second = new QPushButton(this);
    m_second->setGeometry(du.rect(75, 45, 43, 15));
    // Enter keeps going to the default button even while this one has the focus, so that key does
    // not trigger a reset by accident.
    m_second->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CUnEncryption::OnOK);
    connect(m_second, &QPushButton::clicked, this, &CUnEncryption::OnSecondButton);
}

void CUnEncryption::OnInitDialog()
{
    m_initialised = true;
    setWindowTitle(tr8("提示", "Prompted"));
    m_label->SetText(tr8("请输入6位数密码:", "Enter password(6-digit):"));
    if (m_mode == ModeUnlock) {
        m_ok->setText(tr8("确定", "Unlock"));
        m_second->setText(tr8("清除数据", "reset"));
    } else {
        m_ok->setText(tr8("确定", "OK"));
        m_second->setText(tr8("取消", "Cancel"));
    }
    m_edit->setMaxLength(kPasswordLength);
    m_edit->clear();
    m_text.clear();
    m_reset = false;
    m_edit->setFocus();
}

int CUnEncryption::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec() == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CUnEncryption::OnOK()
{
    const QString typed = m_edit->text();
    // Emptied before the length check, so that neither a refused nor an accepted password stays in
    // the field.
    m_edit->clear();
    // The validator also lets shorter texts stand, so four characters get this far; they bring up
    // the notice and the dialog stays open.
    if (typed.size() != kPasswordLength) {
        RunDialogBox(tr8("输入密码格式不正确,请输入6位数密码!",
                         "The password length is incorrect, Please enter a 6-digit password!"),
            plat::MB_OK, kMessageTimeoutMs);
        m_edit->setFocus();
        return;
    }
    m_text = typed;
    // Ends through done(), since accept() is overridden to call this method again.
    done(plat::IDOK);
}

void CUnEncryption::OnSecondButton()
{
    // The lock flag decides, not m_mode: while g_presetLocked is 0 this button is a plain cancel.
    if (g_presetLocked != 0)
        m_reset = true;
    done(plat::IDCANCEL);
}

void CUnEncryption::reject()
{
    // Escape or closing the window is a plain cancel, whatever the lock state.
    m_reset = false;
    done(plat::IDCANCEL);
}

void CUnEncryption::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}
