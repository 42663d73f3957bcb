#pragma once
// The edit box of an in-place combo box: it hands the keys that end an edit to
// its combo box and ends the edit when it loses the focus.

#include <QLineEdit>

class CInPlaceList;

class CInPlaceListEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CInPlaceListEdit(CInPlaceList* owner);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CInPlaceList* m_owner;
};
