/*
 * Shows a message box and answers it by itself: Show starts a timer and opens the box, and the
 * timer sends Enter to the widget that has the input.
 */
#include "app/CMsgBox.h"

#include "app/MessageBoxes.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

CMsgBox::CMsgBox()
    : QWidget(nullptr)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CMsgBox::CMsgBox(QWidget* parent)
    : CMsgBox()
{
    Create(parent);
}

CMsgBox::~CMsgBox() = default;

bool CMsgBox::Create(QWidget* parent)
{
    if (m_created)
        return true;
    setParent(parent);
    setObjectName(QString::fromLatin1(kWindowName));
    setGeometry(0, 0, 0, 0);
    hide();
    m_created = true;
    return true;
}

int CMsgBox::TimerInterval() const
{
    return m_timer->isActive() ? m_timer->interval() : 0;
}

void CMsgBox::Show(const QString& text)
{
    m_text = text;
    // Started before the box opens, because a modal box returns only once it is answered; the
    // timer fires within the box's event loop.
    m_timer->start(kPressDelayMs);
    DoMessageBox(text, plat::MB_OK, 0);
}

void CMsgBox::OnTimer()
{
    PressEnter();
    m_timer->stop();
}

void CMsgBox::PressEnter()
{
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    if (target == nullptr)
        return;
    // The key goes to the focused child, such as a button, rather than to the dialog around it.
    if (QWidget* focus = target->focusWidget())
        target = focus;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
