#pragma once
// Asks which way to copy before every left/right pair of outputs is linked:
// direction 0 copies each left output onto its right partner, 1 the reverse.

#include "controls/CButtonRadio.h"
#include "controls/CTransparentStatic.h"
#include "res/DialogUnits.h"

#include <QDialog>
#include <QPushButton>

class CAll_Link_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 369;
    static constexpr int kIdPrompt = 2754;
    static constexpr int kIdLeftToRight = 2251;
    static constexpr int kIdRightToLeft = 2252;

    explicit CAll_Link_Dlg(QWidget* parent = nullptr);

    // Texts and caption of the current language (the modal run calls it first).
    void OnInitDialog();
    int exec() override;

    int m_direction = 0; // read by the caller after OK

    CTransparentStatic& Prompt() { return m_prompt; }
    CButtonRadio& Choice(int direction) { return direction == 0 ? m_leftToRight : m_rightToLeft; }
    QPushButton& OkButton() { return m_ok; }
    QPushButton& CancelButton() { return m_cancel; }

private:
    res::DialogUnits m_units;
    QPushButton m_ok;
    QPushButton m_cancel;
    CTransparentStatic m_prompt;
    CButtonRadio m_leftToRight;
    CButtonRadio m_rightToLeft;
};
