/*
 * Shows a modal message box and records the answer in m_result, apart from the end code that
 * exec() returns. build() makes the controls with default texts; the first showing runs
 * OnInitDialog once, which fills in the message, turns the time-out code into a caption and
 * perhaps a running timer, and fits the buttons to the type. OK, Cancel and the timer each stop
 * the timer and store a result before the dialog ends, so Result() is ready when DoModal returns.
 */
#include "app/CMessageBox.h"

#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

constexpr int kCodePromptCn = -2;
constexpr int kCodePromptEn = -3;
constexpr int kCodeWarningCn = -4;
constexpr int kCodeWarningEn = -5;

const char* const kFontFace = "Arial";
constexpr int kFontPoints = 9;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

CMessageBox::CMessageBox(QWidget* parent)
    : QDialog(parent)
{
    build();
}

CMessageBox::CMessageBox(const QString& text, unsigned type, const QString& caption, int timeout, QWidget* parent)
    : QDialog(parent)
    , m_message(text)
    , m_caption(caption)
    , m_type(type)
    , m_timeout(timeout)
{
    build();
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::build()
{
    const res::DialogUnits du(QString::fromLatin1(kFontFace), kFontPoints);
    setFont(res::templateFont(QString::fromLatin1(kFontFace), kFontPoints));
    setFixedSize(du.size(kWidthDlu, kHeightDlu));
    setWindowTitle(QStringLiteral("AfxMessageBox"));
    setModal(true);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QString::number(kIdOk));
    m_ok->setGeometry(du.rect(37, 56, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QString::number(kIdCancel));
    m_cancel->setGeometry(du.rect(101, 56, 50, 14));
    m_text = new QLabel(this);
    m_text->setObjectName(QString::number(kIdText));
    m_text->setGeometry(du.rect(-1, 25, 184, 27));
    m_text->setWordWrap(true);
    m_okRect = m_ok->geometry();
    m_cancelRect = m_cancel->geometry();

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Only stores the values. The controls get them in OnInitDialog, which runs once, so this has to
// be called before the first showing.
void CMessageBox::SetMessage(const QString& text, unsigned type, int /*unused*/, int timeout)
{
    m_message = text;
    m_type = type;
    m_timeout = timeout;
    m_caption = u8(g_appTitle);
}

int CMessageBox::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec();
}

void CMessageBox::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

int CMessageBox::TimeoutMs() const
{
    return m_timer->isActive() ? m_timer->interval() : 0;
}

bool CMessageBox::OnInitDialog()
{
    m_initialised = true;
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text->setText(m_message);
    QString caption = m_caption;
    // The two timed codes pick a caption here and also serve as the period below: 2000 gives the
    // prompt caption and ends the box after two seconds. A plain 3000 keeps the caller's caption
    // and runs three seconds.
    if (m_timeout != 0) {
        if (m_timeout == plat::kCodePromptTimed)
            caption = u8(UiText(g_textPromptCn, g_textPromptEn));
        else if (m_timeout == plat::kCodeWarningTimed)
            caption = u8(UiText(g_textWarningCn, g_textWarningEn));
        // A negative period would never expire in use, so it starts nothing.
        if (m_timeout > 0)
            m_timer->start(m_timeout);
    }
    // The untimed codes fix the caption's language whatever g_chineseUi says: -2 is the Chinese
    // prompt and -3 the English one. Other values keep what was chosen above.
    switch (m_timeout) {
    case kCodePromptCn:
        caption = u8(g_textPromptCn);
        break;
    case kCodePromptEn:
        caption = u8(g_textPromptEn);
        break;
    case kCodeWarningCn:
        caption = u8(g_textWarningCn);
        break;
    case kCodeWarningEn:
        caption = u8(g_textWarningEn);
        break;
    default:
        break;
    }
    setWindowTitle(caption);
    SetButtonTexts();
    LayoutButtons();
    return true;
}

void CMessageBox::SetButtonTexts()
{
    // With icon bits in the type both buttons stay visible with the texts from build(). Type 0x30,
    // for example, has button set 0, yet it is not treated as a lone OK.
    if (HasIconBits())
        return;
    const bool cn = g_chineseUi != 0;
    switch (ButtonSet()) {
    case plat::MB_OK:
        m_ok->setText(cn ? u8("确定") : QStringLiteral("OK"));
        break;
    case plat::MB_OKCANCEL:
        m_ok->setText(cn ? u8("确定") : QStringLiteral("OK"));
        m_cancel->setText(cn ? u8("取消") : QStringLiteral("Cancel"));
        break;
    case plat::MB_YESNO:
        m_ok->setText(cn ? u8("是") : QStringLiteral("YES"));
        m_cancel->setText(cn ? u8("否") : QStringLiteral("NO"));
        break;
    case plat::MB_QUIT:
        m_cancel->setText(cn ? u8("退出") : QStringLiteral("Quit"));
        break;
    default:
        break;
    }
}

void CMessageBox::LayoutButtons()
{
    if (HasIconBits())
        return;
    if (ButtonSet() == plat::MB_OK) {
        m_cancel->hide();
        CenterOkButton();
    } else if (ButtonSet() == plat::MB_QUIT) {
        m_ok->hide();
        // Enter presses the default button, so that role moves to Cancel along with the focus now
        // that OK is hidden.
        m_ok->setDefault(false);
        m_cancel->setDefault(true);
        m_cancel->setFocus();
        CenterCancelButton();
    }
}

void CMessageBox::CenterOkButton()
{
    m_okRect = m_ok->geometry();
    // In dialog units the button goes from 37 to about 66, which is (183 - 50) / 2. The rectangle
    // is read again afterwards so that m_okRect matches the new place.
    m_ok->move((width() - m_okRect.width()) / 2, m_okRect.top());
    m_okRect = m_ok->geometry();
}

void CMessageBox::CenterCancelButton()
{
    m_cancelRect = m_cancel->geometry();
    m_cancel->move((width() - m_cancelRect.width()) / 2, m_cancelRect.top());
    m_cancelRect = m_cancel->geometry();
}

void CMessageBox::OnOK()
{
    m_timer->stop();
    // Types 2, 3 and 5 and the framework's own icon boxes are only used for
    // reports whose answer nobody reads; their first button counts as OK.
    m_result = (!HasIconBits() && ButtonSet() == plat::MB_YESNO) ? plat::IDYES : plat::IDOK;
    // Calls the base method by name: accept() is overridden to call OnOK, so a plain call would
    // recurse without end.
    QDialog::accept();
}

// Also used when time runs out. A box with a lone OK offers no way to refuse, so closing it counts
// as IDOK; Yes/No gives IDNO and the rest IDCANCEL.
int CMessageBox::CancelResult() const
{
    if (HasIconBits())
        return plat::IDCANCEL;
    switch (ButtonSet()) {
    case plat::MB_OK:
        return plat::IDOK;
    case plat::MB_YESNO:
        return plat::IDNO;
    default:
        return plat::IDCANCEL;
    }
}

void CMessageBox::OnCancel()
{
    m_timer->stop();
    m_result = CancelResult();
    QDialog::reject();
}

void CMessageBox::SetTimeoutResult()
{
    m_result = CancelResult();
}

void CMessageBox::OnTimer(int id)
{
    if (id != kTimerId)
        return;
    m_timer->stop();
    SetTimeoutResult();
    QDialog::done(QDialog::Rejected);
}
