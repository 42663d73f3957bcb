/*
 * Each key press is offered to the owning combo box first, and only one that HandleKey declines
 * edits the text. A real loss of focus ends the owner's edit; if a key has already ended it, the
 * owner ignores the second call.
 */
#include "grid/CInPlaceListEdit.h"

#include "grid/CInPlaceList.h"
#include "grid/GridDefs.h"
#include "grid/GridWindow.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

using namespace grid;

// The owner is also the Qt parent and destroys this box, so m_owner needs no guard.
CInPlaceListEdit::CInPlaceListEdit(CInPlaceList* owner) : QLineEdit(owner), m_owner(owner) {}

bool CInPlaceListEdit::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Tab has to bypass QWidget::event, which would spend it on moving the focus.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CInPlaceListEdit::keyPressEvent(QKeyEvent* e)
{
    const int vk = GridWindow::VirtualKey(e->key());
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (m_owner->HandleKey(vk, ctrl))
        return;
    QLineEdit::keyPressEvent(e);
}

void CInPlaceListEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // The focus moving into the combo box or its list keeps the edit open.
    if (e->reason() == Qt::PopupFocusReason || m_owner->view()->hasFocus() || m_owner->hasFocus())
        return;
    m_owner->EndEdit();
}
