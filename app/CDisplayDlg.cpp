/*
 * Shows a topmost window with a label and a bar while data is transferred and keeps another window
 * disabled meanwhile. ShowTransferProgress picks the texts and the window to disable, then starts
 * a timer; OnTimer polls g_transferActive and calls HideTransferProgress when the transfer ends or
 * the guard time runs out. SetFactoryResetMode has to come before ShowTransferProgress, since the
 * flag it sets affects both choices and is cleared on hiding. Hiding keeps the object for another
 * show, while Close takes it out of the globals and deletes it later.
 */
#include "app/CDisplayDlg.h"

#include "app/CProgramDlg.h"
#include "controls/CFontStatic.h"
#include "controls/CGradientProgressCtrl.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "res/DialogUnits.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kFontPoints = 10;
constexpr int kLabelHeight = 18;
constexpr unsigned kLabelStyle = 33; // centred, normal weight
const QColor kBackground(229, 229, 229);
const QColor kLabelBackground(230, 230, 230);
const QColor kTextNavy(0, 0, 128);
const QColor kTextRed(255, 0, 0);

QString tr8(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

CDisplayDlg::CDisplayDlg(QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
{
    const res::DialogUnits du(QStringLiteral("Arial"), kFontPoints);
    setFixedSize(du.size(191, 50));
    setWindowTitle(QStringLiteral("Data transmission"));
    m_label = new CFontStatic(this);
    m_label->setGeometry(du.rect(22, 10, 136, 12));
    m_progress = new CGradientProgressCtrl(this);
    m_progress->setGeometry(du.rect(22, 30, 136, 10));
    m_timer.setInterval(kTimerPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
    // The view owns the window; it goes with the view.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { Close(); });
    OnInitDialog();
}

CDisplayDlg::~CDisplayDlg()
{
    m_timer.stop();
    // Compared with this, so another window registered in the global is left alone.
    if (g_transferDlg == this)
        g_transferDlg = nullptr;
    if (g_transferProgress == m_progress)
        g_transferProgress = nullptr;
    if (m_disabled)
        m_disabled->setEnabled(true);
}

void CDisplayDlg::OnInitDialog()
{
    m_label->SetTextStyle(QStringLiteral("Arial"), kLabelHeight, kTextNavy, kLabelStyle);
    m_label->SetBkColor(kLabelBackground);
    m_textCn = QStringLiteral("数据正在传输中");
    m_textEn = QStringLiteral("Data transmission");
    m_inFront = 0;
    m_factoryReset = false;
}

void CDisplayDlg::SetLabel(const QString& text)
{
    m_label->SetWindowText(text);
}

void CDisplayDlg::ShowTransferProgress(int inFront)
{
    if (m_closing)
        return;
    m_inFront = inFront;
    // A fallback position, replaced below once the owner or the screen gives a valid area.
    move(kShowX, kShowY);
    if (m_factoryReset) {
        SetLabel(tr8("正在恢复出厂设置", "Load factory defaults"));
        setWindowTitle(tr8("高级", "Advanced"));
    } else {
        SetLabel(g_chineseUi != 0 ? m_textCn : m_textEn);
        setWindowTitle(tr8("数据传输", "Data transmission"));
    }
    // A nonzero inFront selects the advanced settings dialog during a factory reset and the
    // program dialog otherwise; zero selects the owner.
    QWidget* target = nullptr;
    if (inFront != 0)
        target = static_cast<QWidget*>(m_factoryReset ? g_advSettingsDlg : g_programDlg);
    else
        target = m_owner.data();
    // A second show before the first ended gives back what the first disabled.
    if (m_disabled && m_disabled != target)
        m_disabled->setEnabled(true);
    m_disabled = target;
    if (target)
        target->setEnabled(false);
    m_blink = true;
    // Centred over the owner (or the screen), as the window always came up.
    QRect area;
    if (m_owner && m_owner->isVisible())
        area = m_owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
    m_elapsedMs = 0;
    show();
    m_timer.start();
}

void CDisplayDlg::SetFactoryResetMode(int)
{
    m_factoryReset = true;
    m_progress->SetRange(0, kResetUpper);
    m_resetPos = 0;
    m_progress->SetPos(0);
}

void CDisplayDlg::HideTransferProgress()
{
    m_timer.stop();
    if (m_disabled)
        m_disabled->setEnabled(true);
    m_disabled = nullptr;
    m_inFront = 0;
    m_factoryReset = false;
    m_blink = false;
    hide();
}

void CDisplayDlg::Close()
{
    // Calls can come twice, for instance from the mini panel and from the owner's destroyed
    // signal; m_closing also stops ShowTransferProgress while the deferred delete is pending.
    if (m_closing)
        return;
    m_closing = true;
    HideTransferProgress();
    // Nobody may reach the window or its bar once it is going.
    if (g_transferDlg == this)
        g_transferDlg = nullptr;
    if (g_transferProgress == m_progress)
        g_transferProgress = nullptr;
    deleteLater();
}

void CDisplayDlg::OnTimer(int id)
{
    if (id != kTimerId)
        return;
    // Outside a factory reset g_transferActive must be nonzero by the first tick, or that tick
    // already hides the window.
    if (g_transferActive != 0) {
        // Time is counted in timer periods, not read from a clock, and restarts at each show.
        m_elapsedMs += kTimerPeriodMs;
        if (m_elapsedMs >= m_guardMs) {
            plat::trace("transfer window: no end of transfer after %d ms, giving up", m_elapsedMs);
            SetLabel(tr8("数据传输结束", "End of data transmission"));
            HideTransferProgress();
            return;
        }
        // Showing sets m_blink to true, so the first tick turns the label red and the second navy
        // again.
        m_blink = !m_blink;
        m_label->SetTextColor(m_blink ? kTextNavy : kTextRed);
        // The bar is paced by the timer, not by data moved: one step a tick, stopping short of the
        // end until the transfer is over.
        if (m_factoryReset && m_resetPos < m_progress->GetUpper() - kResetStopBelow) {
            ++m_resetPos;
            m_progress->SetPos(m_resetPos);
        }
        return;
    }
    if (m_factoryReset) {
        const int upper = m_progress->GetUpper();
        // The full bar lingers before the window hides. With an upper of 100 and a linger of 2,
        // four ticks bring m_resetPos to 100, 101, 102 and 103, and the fifth hides the window.
        if (m_resetPos > upper + kResetLinger) {
            SetLabel(tr8("恢复出厂设置成功", "Load factory default success"));
            HideTransferProgress();
        } else if (m_resetPos < upper) {
            m_resetPos = upper;
            m_progress->SetPos(upper);
        } else {
            ++m_resetPos;
        }
        return;
    }
    SetLabel(tr8("数据传输结束", "End of data transmission"));
    HideTransferProgress();
}

void CDisplayDlg::accept()
{
    setFocus();
}

void CDisplayDlg::reject()
{
    setFocus();
}

void CDisplayDlg::closeEvent(QCloseEvent* event)
{
    event->ignore(); // the user cannot close it
}

void CDisplayDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc are taken here so that QDialog neither presses a default button nor rejects.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        setFocus();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDisplayDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
}
