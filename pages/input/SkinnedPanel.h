#pragma once
// A skinned child window of the main view: the parent MessageTarget of its
// controls. Posted messages are queued to the UI thread like window messages;
// sent ones run the handler at once. Enter and Esc never close it: they take the
// focus to the panel so that a field being edited gives up the focus and commits.

#include "platform/Messages.h"

#include <QWidget>

class SkinnedPanel : public QWidget, public plat::MessageTarget {
    Q_OBJECT
public:
    explicit SkinnedPanel(QWidget* parent = nullptr);

    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

protected:
    virtual plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) = 0;
    void keyPressEvent(QKeyEvent* e) override;
    // Routes the key presses of a control through eventFilter first.
    void watch(QWidget* control);
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Enter or Esc: the focus goes to the panel; true when the key was one of them.
    bool takeDialogKey(int key);
};
