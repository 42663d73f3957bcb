#pragma once
// Common ground of the input-side dialogs: the dialog receives its skinned
// controls' messages (it is their parent MessageTarget), lays them out from
// template dialog units, and Enter or Esc never close it - they take the focus to
// the dialog so that a field being edited commits its text.

#include "platform/Messages.h"
#include "res/DialogUnits.h"

#include <QDialog>

class InDialogBase : public QDialog, public plat::MessageTarget {
    Q_OBJECT
public:
    InDialogBase(QWidget* parent, const QString& face, int pointSize);

    // Queued to the UI thread, as a posted window message.
    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    // Runs the handler at once (controls send from the UI thread).
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

    int exec() override;
    // The window's initialisation, once per dialog object.
    void InitOnce();
    bool IsInitialised() const { return m_initialised; }

protected:
    virtual void OnInitDialog() = 0;
    virtual plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) = 0;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    void place(QWidget* w, int x, int y, int width, int height) const;
    const res::DialogUnits& units() const { return m_units; }

private:
    res::DialogUnits m_units;
    bool m_initialised = false;
};
