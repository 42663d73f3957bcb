#pragma once
// Asks which channel of a pair supplies the data when the pair is linked. The
// caller sets the pair index (0..2) before the dialog runs and reads the radio
// index (0 the first channel, 1 the second) afterwards.

#include "controls/CButtonRadio.h"
#include "res/DialogUnits.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class CCH_Link_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 370;
    static constexpr int kIdFirst = 2259;
    static constexpr int kIdSecond = 2258;

    explicit CCH_Link_Dlg(QWidget* parent = nullptr);

    void OnInitDialog();
    int exec() override;

    int m_radio = 0;
    int m_pairIndex = 0;

    CButtonRadio& Choice(int index) { return index == 0 ? m_first : m_second; }

private:
    res::DialogUnits m_units;
    QLabel m_label;
    CButtonRadio m_first;
    CButtonRadio m_second;
    QPushButton m_ok;
    QPushButton m_cancel;
};
