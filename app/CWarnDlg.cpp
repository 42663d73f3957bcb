/*
 * Lays out a message box whose text and button label are set at the first show. SetMessageText
 * only stores the text, and OnInitDialog copies it into the control once, so a message set after
 * that first show is not displayed.
 */
#include "app/CWarnDlg.h"

#include "controls/CTransparentStatic.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QPushButton>
#include <QShowEvent>

namespace {

const char* const kFontFace = "Arial";
constexpr int kFontPoints = 8;

} // namespace

CWarnDlg::CWarnDlg(QWidget* parent)
    : QDialog(parent)
{
    const res::DialogUnits du(QString::fromLatin1(kFontFace), kFontPoints);
    setFont(res::templateFont(QString::fromLatin1(kFontFace), kFontPoints));
    setFixedSize(du.size(kWidthDlu, kHeightDlu));
    setWindowTitle(QStringLiteral("KWM471 Software"));
    setModal(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QString::number(kIdOk));
    m_ok->setGeometry(du.rect(57, 41, 50, 14));
    m_ok->setDefault(true);
    m_text = new CTransparentStatic(this);
    m_text->setObjectName(QString::number(kIdText));
    m_text->setGeometry(du.rect(4, 1, 156, 37));
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
}

void CWarnDlg::showEvent(QShowEvent* event)
{
    // The texts go in before the base class handles the event, so the constructor's "OK" label is
    // already replaced when the dialog appears.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CWarnDlg::OnInitDialog()
{
    m_initialised = true;
    m_text->SetWindowText(m_message);
    m_ok->setText(QString::fromUtf8(UiText("退出", "Quit")));
    return true;
}
