/*
 * Base for dialogs that run OnInitDialog once per object, at exec or at the first show, whichever
 * comes first. Messages end in OnMessage: post goes through the event loop, send calls it
 * directly. Enter and Esc only move the focus.
 */
#include "pages/input/InDialogBase.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>

InDialogBase::InDialogBase(QWidget* parent, const QString& face, int pointSize)
    : QDialog(parent)
    , m_units(face, pointSize)
{
    setFocusPolicy(Qt::StrongFocus);
}

void InDialogBase::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // The handler runs later, so the guarded pointer makes the call do nothing if the dialog has
    // been destroyed meanwhile.
    QPointer<InDialogBase> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            if (self)
                self->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

plat::LParam InDialogBase::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    return OnMessage(msg, wParam, lParam);
}

int InDialogBase::exec()
{
    InitOnce();
    return QDialog::exec();
}

void InDialogBase::InitOnce()
{
    if (m_initialised)
        return;
    // Set before the call, so showing the dialog from inside OnInitDialog does not start the
    // set-up again.
    m_initialised = true;
    OnInitDialog();
}

void InDialogBase::showEvent(QShowEvent* e)
{
    InitOnce();
    QDialog::showEvent(e);
}

void InDialogBase::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The field that loses the focus commits; the dialog closes only by its
        // caption's close button.
        setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void InDialogBase::place(QWidget* w, int x, int y, int width, int height) const
{
    w->setGeometry(m_units.rect(x, y, width, height));
}
