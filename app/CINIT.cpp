/*
 * Asks for confirmation before a factory reset and, once confirmed, sends the reset command to the
 * device. The constructor only places the controls; fonts and texts are set once, at the first
 * showing, through DoModal or showEvent. OnFactoryReset builds a fresh box for each request and
 * passes its answer to FactoryResetAnswered, which checks the connection before sending.
 */
#include "app/CINIT.h"

#include "app/PresetOps.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kFontPoints = 9;
constexpr int kDialogFontPixels = 16; // g_fontArial16Bold
constexpr int kTitleFontPixels = 16; // g_fontArial16Heavy
constexpr int kWeightBold = 700;
constexpr int kWeightHeavy = 900;

QString tr8(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

CINIT::CINIT(QWidget* parent)
    : QDialog(parent)
{
    const res::DialogUnits du(QStringLiteral("Arial"), kFontPoints);
    setFixedSize(du.size(163, 74));
    m_ok = new QPushButton(this);
    m_ok->setGeometry(du.rect(26, 50, 37, 12));
    m_cancel = new QPushButton(this);
    m_cancel->setGeometry(du.rect(107, 50, 37, 12));
    m_title = new QLabel(this);
    m_title->setGeometry(du.rect(53, 13, 56, 12));
    m_title->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(this);
    m_text->setGeometry(du.rect(2, 30, 161, 8));
    m_text->setAlignment(Qt::AlignCenter);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(plat::IDOK); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(plat::IDCANCEL); });
}

void CINIT::OnInitDialog()
{
    // Set first so that the show event raised by exec() in DoModal finds the work done and does
    // not repeat it.
    m_initialised = true;
    setFont(res::skinFont(QString::fromUtf8(res::kSansFace), kDialogFontPixels, kWeightBold));
    // A dialog's font is its own: the text and the buttons keep the template's
    // (in the bold 16-pixel font the text is a third wider than its line).
    const QFont templateFont = res::templateFont(QStringLiteral("Arial"), kFontPoints);
    for (QWidget* w : { static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel) })
        w->setFont(templateFont);
    m_title->setFont(res::skinFont(QString::fromUtf8(res::kSansFace), kTitleFontPixels, kWeightHeavy));
    m_title->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    setWindowTitle(tr8("恢复出厂设置", "Restore factory settings"));
    m_title->setText(tr8("警告!", "Warning! "));
    m_text->setText(
        tr8("   该操作将引起设备重启并恢复到出厂时的状态", "   This operation will restore factory Settings"));
    m_ok->setText(tr8("确定", "OK"));
    m_cancel->setText(tr8("取消", "Quit"));
}

int CINIT::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    const int r = exec();
    // exec() gives 0 when the box is ended by Esc or its close button, so a code other than IDOK
    // is turned into IDCANCEL and the caller has just two answers to handle.
    return r == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CINIT::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CINIT::OnFactoryReset(QWidget* parent, PresetOps& ops)
{
    CINIT warning(parent);
    FactoryResetAnswered(warning.DoModal(), ops);
}

void CINIT::FactoryResetAnswered(int answer, PresetOps& ops)
{
    if (answer != plat::IDOK)
        return;
    // The link is checked only after OK, so a cancelled warning ends without a second message.
    // With no link the notice is shown and the command is not sent.
    if (!ops.IsConnected()) {
        RunDialogBox(tr8("没有连接可以打开", "No connection can be opened"), plat::MB_OK, kNoConnectionTimeoutMs);
        return;
    }
    ops.SendSystemCommand(kSysCmdFactoryReset, 0);
}
