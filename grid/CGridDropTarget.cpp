/*
 * An event filter on the viewport of the grid's window turns Qt drag events into calls of the
 * On... handlers, which ask IsGridWindow before they touch m_grid. The grid's DropEffect travels
 * back through answer() into the Qt event, which tells the drag source what would happen. Nothing
 * reaches the grid before Register has succeeded or after Revoke.
 */
#include "grid/CGridDropTarget.h"

#include "grid/CGridCtrl.h"
#include "grid/GridWindow.h"
#include "platform/Trace.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

using namespace grid;

namespace {

// Packs the modifiers into MK_ bits: Ctrl with Shift gives MK_CONTROL | MK_SHIFT, while Alt alone
// gives 0.
unsigned keyStateOf(Qt::KeyboardModifiers m)
{
    unsigned k = 0;
    if (m & Qt::ControlModifier)
        k |= MK_CONTROL;
    if (m & Qt::ShiftModifier)
        k |= MK_SHIFT;
    return k;
}

// Writes the grid's decision over the action Qt proposed. An effect other than none or copy is
// reported to the source as a move.
void answer(QDropEvent* e, DropEffect effect)
{
    if (effect == DROPEFFECT_NONE) {
        e->ignore();
        return;
    }
    e->setDropAction(effect == DROPEFFECT_COPY ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}

} // namespace

CGridDropTarget::~CGridDropTarget() { Revoke(); }

bool CGridDropTarget::Register(CGridCtrl* grid)
{
    // A second registration is refused even for another grid; Revoke has to come first.
    if (m_registered || !grid || !grid->GetWindow())
        return false;
    m_grid = grid;
    m_window = grid->GetWindow();
    m_window->viewport()->installEventFilter(this);
    m_registered = true;
    return true;
}

void CGridDropTarget::Revoke()
{
    // m_grid keeps its old value, so the cleared flag is what stops the handlers from using it. A
    // repeated call, or one after the window is gone, finds m_window null and removes nothing.
    m_registered = false;
    if (m_window)
        m_window->viewport()->removeEventFilter(this);
    m_window.clear();
}

bool CGridDropTarget::IsGridWindow(const QWidget* wnd) const
{
    return m_registered && m_window && wnd && (wnd == m_window || wnd == m_window->viewport());
}

DropEffect CGridDropTarget::OnDragEnter(QWidget* wnd, const QMimeData* data, unsigned keyState, QPoint pt)
{
    plat::trace("In CGridDropTarget::OnDragEnter\n");
    return IsGridWindow(wnd) ? m_grid->OnDragEnter(data, keyState, pt) : DROPEFFECT_NONE;
}

DropEffect CGridDropTarget::OnDragOver(QWidget* wnd, const QMimeData* data, unsigned keyState, QPoint pt)
{
    return IsGridWindow(wnd) ? m_grid->OnDragOver(data, keyState, pt) : DROPEFFECT_NONE;
}

void CGridDropTarget::OnDragLeave(QWidget* wnd)
{
    plat::trace("In CGridDropTarget::OnDragLeave\n");
    if (IsGridWindow(wnd))
        m_grid->OnDragLeave();
}

bool CGridDropTarget::OnDrop(QWidget* wnd, const QMimeData* data, DropEffect effect, QPoint pt)
{
    plat::trace("In CGridDropTarget::OnDrop\n");
    return IsGridWindow(wnd) && m_grid->OnDrop(data, effect, pt);
}

DropEffect CGridDropTarget::OnDragScroll(QWidget* wnd, unsigned keyState, QPoint)
{
    if (!IsGridWindow(wnd))
        return DROPEFFECT_NONE;
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

bool CGridDropTarget::eventFilter(QObject* watched, QEvent* e)
{
    // Null for an object that is not a widget; IsGridWindow then refuses it.
    auto* wnd = qobject_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::DragEnter: {
        auto* de = static_cast<QDragEnterEvent*>(e);
        answer(de, OnDragEnter(wnd, de->mimeData(), keyStateOf(de->modifiers()), de->position().toPoint()));
        // A refused drag is consumed too, so the viewport's own drag handling does not run.
        return true;
    }
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        OnDragScroll(wnd, keyStateOf(de->modifiers()), de->position().toPoint());
        answer(de, OnDragOver(wnd, de->mimeData(), keyStateOf(de->modifiers()), de->position().toPoint()));
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave(wnd);
        return true;
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        const DropEffect effect = de->dropAction() == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        if (OnDrop(wnd, de->mimeData(), effect, de->position().toPoint()))
            answer(de, effect);
        else
            de->ignore();
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, e);
}
