/*
 * Frames one list child and passes picked indexes to a handler: Create records the owner and the
 * handler and makes the list, and Pick calls that handler if one is set. The list sits one pixel
 * inside the popup, which leaves the painted edge visible.
 */
#include "controls/CDropBtnWnd.h"

#include "controls/CDropBtnList.h"

#include <QMouseEvent>
#include <QPainter>

CDropBtnWnd::CDropBtnWnd()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
}

CDropBtnWnd::~CDropBtnWnd() = default;

bool CDropBtnWnd::Create(QWidget* owner, PickHandler pick)
{
    if (!owner)
        return false;
    m_owner = owner;
    m_pick = std::move(pick);
    // A repeated call keeps the existing list and replaces only the owner and the handler.
    if (!m_list)
        m_list = new CDropBtnList(this);
    m_list->setGeometry(rect().adjusted(1, 1, -1, -1));
    return true;
}

void CDropBtnWnd::Pick(int index)
{
    if (m_pick)
        m_pick(index);
}

void CDropBtnWnd::resizeEvent(QResizeEvent*)
{
    if (m_list)
        m_list->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void CDropBtnWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint())) {
        // Compared in screen coordinates, since the owner is outside this popup's own coordinate
        // system.
        if (m_owner && QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size()).contains(global))
            setAttribute(Qt::WA_NoMouseReplay);
        hide();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CDropBtnWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor edge = m_list ? m_list->Line() : QColor(58, 68, 92);
    painter.fillRect(rect(), m_list ? m_list->Background() : QColor(27, 34, 50));
    painter.setPen(edge);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
