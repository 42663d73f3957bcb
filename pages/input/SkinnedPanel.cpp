/*
 * Gives panels their message delivery and their handling of Enter and Esc. Both keys are caught on
 * the panel itself and, through the event filter, on watched controls, and end in takeDialogKey.
 */
#include "pages/input/SkinnedPanel.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>

SkinnedPanel::SkinnedPanel(QWidget* parent)
    : QWidget(parent)
{
    // The panel must accept focus itself, or takeDialogKey could not draw it away from a field.
    setFocusPolicy(Qt::StrongFocus);
}

void SkinnedPanel::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    QPointer<SkinnedPanel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            // Empty when the panel was destroyed before the queued call ran.
            if (self)
                self->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

plat::LParam SkinnedPanel::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    return OnMessage(msg, wParam, lParam);
}

bool SkinnedPanel::takeDialogKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return false;
    }
}

void SkinnedPanel::keyPressEvent(QKeyEvent* e)
{
    if (takeDialogKey(e->key())) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SkinnedPanel::watch(QWidget* control)
{
    control->installEventFilter(this);
}

bool SkinnedPanel::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true stops the key before the control sees it; other keys pass on.
    if (e->type() == QEvent::KeyPress && takeDialogKey(static_cast<QKeyEvent*>(e)->key()))
        return true;
    return QWidget::eventFilter(watched, e);
}
