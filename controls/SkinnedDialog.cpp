/*
 * Routes messages to OnMessage(), queued or direct, and sets the controls up before the dialog
 * appears. exec() and showEvent() both pass through InitOnce(), whose flag lets whichever comes
 * first do the work. Enter and Esc only move the focus.
 */
#include "controls/SkinnedDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpressionValidator>

SkinnedDialog::SkinnedDialog(QWidget* parent, const QString& face, int pointSize, SetUp setUp)
    : QDialog(parent)
    , m_units(face, pointSize)
    , m_setUp(setUp)
{
    setFocusPolicy(Qt::StrongFocus);
}

void SkinnedDialog::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // Turns null when the dialog is destroyed before the queued call runs.
    QPointer<SkinnedDialog> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            if (self)
                self->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

plat::LParam SkinnedDialog::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    return OnMessage(msg, wParam, lParam);
}

int SkinnedDialog::exec()
{
    // Cleared before InitOnce(), so a second exec() sets up again; the show that follows finds the
    // flag set.
    if (m_setUp == SetUp::EveryRun)
        m_initialised = false;
    InitOnce();
    return QDialog::exec();
}

void SkinnedDialog::InitOnce()
{
    if (m_initialised)
        return;
    // Set before the call, so a show from inside OnInitDialog() cannot start it again.
    m_initialised = true;
    OnInitDialog();
}

void SkinnedDialog::showEvent(QShowEvent* e)
{
    InitOnce();
    QDialog::showEvent(e);
}

void SkinnedDialog::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Taking the focus makes an edited field lose it and commit; the dialog
        // closes only by its caption's close button.
        setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void SkinnedDialog::place(QWidget* w, int x, int y, int width, int height) const
{
    w->setGeometry(m_units.rect(x, y, width, height));
}

void SkinnedDialog::limitTyping(QLineEdit* field, int chars)
{
    // With chars = 5 the pattern is ^.{0,5}$, which refuses a sixth typed character.
    const QRegularExpression upTo(QStringLiteral("^.{0,%1}$").arg(chars));
    field->setValidator(new QRegularExpressionValidator(upTo, field));
}
