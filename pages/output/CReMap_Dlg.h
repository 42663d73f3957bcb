#pragma once
// Asks whether the output map is emptied or restored to its default. The result
// is 1 (emptied), 2 (default) or 0 (cancelled by Cancel, Esc or the close box).

#include "res/DialogUnits.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class CReMap_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 711;
    static constexpr int kIdText = 2769;
    static constexpr int kIdDefault = 2768;
    static constexpr int kResultCancel = 0;
    static constexpr int kResultEmpty = 1;
    static constexpr int kResultDefault = 2;

    explicit CReMap_Dlg(QWidget* parent = nullptr);

    void OnInitDialog();
    int exec() override;
    void OnOK();
    void OnDefault();
    void OnCancel();

    int m_result = kResultCancel;

    QLabel& Text() { return m_text; }
    QPushButton& OkButton() { return m_ok; }
    QPushButton& DefaultButton() { return m_default; }
    QPushButton& CancelButton() { return m_cancel; }

protected:
    void reject() override;

private:
    res::DialogUnits m_units;
    QLabel m_text;
    QPushButton m_ok;
    QPushButton m_cancel;
    QPushButton m_default;
};
