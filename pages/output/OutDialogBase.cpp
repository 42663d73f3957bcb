#include "pages/output/OutDialogBase.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QMetaObject>
#include <QPointer>

OutDialogBase::OutDialogBase(QWidget* parent, const QString& face, int pointSize)
    : QDialog(parent)
    , m_units(face, pointSize)
{
    setFocusPolicy(Qt::StrongFocus);
}

void OutDialogBase::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    QPointer<OutDialogBase> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            if (self)
                self->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

plat::LParam OutDialogBase::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    return OnMessage(msg, wParam, lParam);
}

int OutDialogBase::exec()
{
    // A dialog object may be run many times (the phase dialog lives in its strip):
    // every run starts from the model as it is then.
    m_initialised = false;
    InitOnce();
    return QDialog::exec();
}

void OutDialogBase::InitOnce()
{
    if (m_initialised)
        return;
    m_initialised = true;
    OnInitDialog();
}

void OutDialogBase::showEvent(QShowEvent* e)
{
    InitOnce();
    QDialog::showEvent(e);
}

void OutDialogBase::keyPressEvent(QKeyEvent* e)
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

void OutDialogBase::place(QWidget* w, int x, int y, int width, int height) const
{
    w->setGeometry(m_units.rect(x, y, width, height));
}

void OutDialogBase::limitTyping(QLineEdit* field, int chars)
{
    const QRegularExpression upTo(QStringLiteral("^.{0,%1}$").arg(chars));
    field->setValidator(new QRegularExpressionValidator(upTo, field));
}
