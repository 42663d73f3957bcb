#include "controls/CAdv_ComBox.h"

#include <QMouseEvent>

CAdv_ComBox::CAdv_ComBox(QWidget* parent)
    : QComboBox(parent)
{
}

void CAdv_ComBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QComboBox::mousePressEvent(event);
        return;
    }
    // The press is not passed on, so the list never opens.
    m_notifier.send(plat::WM_COMMAND, ctl::makeWParam(kClickCommandId, 0), ctl::handleOf(this));
    event->accept();
}
