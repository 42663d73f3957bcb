#pragma once
// Common ground of the program's skinned dialogs: the dialog is the receiver of its
// skinned controls (they report to a parent that is a MessageTarget), it lays its
// controls out from template dialog units, and Enter or Esc never close it - they
// move the focus to the dialog so a field being edited commits its text.

#include "platform/Messages.h"
#include "res/DialogUnits.h"

#include <QDialog>

class QLineEdit;

class SkinnedDialog : public QDialog, public plat::MessageTarget {
    Q_OBJECT
public:
    // When the controls are set up from the model: once per dialog object, or again
    // at every exec() (for a dialog object that is run many times).
    enum class SetUp { OncePerObject, EveryRun };

    SkinnedDialog(QWidget* parent, const QString& face, int pointSize, SetUp setUp);

    // Queued to the UI thread, as a posted window message.
    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    // Runs the handler at once (controls send from the UI thread).
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

    // Runs the set-up from the model, then the modal loop.
    int exec() override;
    // The set-up of the controls from the model, once (until the next exec() for
    // SetUp::EveryRun).
    void InitOnce();
    bool IsInitialised() const { return m_initialised; }

protected:
    virtual void OnInitDialog() = 0;
    virtual plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) = 0;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // Limits what the user may type into a field to `chars` characters. Unlike a
    // maximum length it never cuts a longer text the program shows (e.g. "20000Hz").
    static void limitTyping(QLineEdit* field, int chars);
    // Places `w` at a template rectangle (dialog units).
    void place(QWidget* w, int x, int y, int width, int height) const;
    const res::DialogUnits& units() const { return m_units; }

private:
    res::DialogUnits m_units;
    SetUp m_setUp;
    bool m_initialised = false;
};
