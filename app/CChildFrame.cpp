/*
 * Wraps one view in a borderless frame that can fill its parent, passes on the initial update and
 * closes together with the view.
 */
#include "app/CChildFrame.h"

#include <QVBoxLayout>

CChildFrame::CChildFrame(QWidget* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    // A plain child widget has no system menu, caption, border or client edge.
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    setGeometry(0, 0, kCreateWidth, kCreateHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_view != nullptr)
        layout->addWidget(m_view);
}

void CChildFrame::ShowMaximized()
{
    m_maximized = true;
    // Needs m_maximized set first, as RecalcLayout does nothing without it.
    RecalcLayout();
    show();
}

void CChildFrame::RecalcLayout()
{
    if (m_maximized && parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
}

void CChildFrame::InitialUpdate()
{
    if (auto* v = dynamic_cast<IFrameView*>(m_view))
        v->OnInitialUpdate();
}

void CChildFrame::CloseFrame()
{
    if (m_view != nullptr)
        m_view->close();
    hide();
    // Detached before the deferred delete, so the parent no longer counts or deletes it.
    setParent(nullptr);
    deleteLater();
}
