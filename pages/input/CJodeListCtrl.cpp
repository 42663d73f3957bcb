/*
 * Accepting presses, double clicks and moves without calling QTableWidget's handlers also keeps
 * those events from propagating to the parent widget.
 */
#include "pages/input/CJodeListCtrl.h"

#include <QMouseEvent>

CJodeListCtrl::CJodeListCtrl(QWidget* parent)
    : QTableWidget(parent)
{
}

CJodeListCtrl::~CJodeListCtrl() = default;

void CJodeListCtrl::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void CJodeListCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
}

void CJodeListCtrl::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
}
