#pragma once
// A combo box that never drops down: a left click tells the parent instead
// (WM_COMMAND 2729, sent), which shows a menu of its own in its place.

#include "controls/ControlMessages.h"

#include <QComboBox>

class CAdv_ComBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kClickCommandId = 2729;

    explicit CAdv_ComBox(QWidget* parent = nullptr);

    void showPopup() override { }
    void setMessageTarget(plat::MessageTarget* t) { m_notifier.setMessageTarget(t); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ctl::ControlNotifier m_notifier { this };
};
