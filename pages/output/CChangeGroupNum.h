#pragma once
// Asks which of four link groups an output joins. The caller sets the four enable
// flags before the dialog runs; the result is 1..4, or 0 when cancelled.

#include "controls/CTransparentStatic.h"
#include "res/DialogUnits.h"

#include <QDialog>
#include <QPushButton>

#include <array>

class CChangeGroupNum : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 964;
    static constexpr int kIdLabel = 2834;
    static constexpr int kGroups = 4;

    explicit CChangeGroupNum(QWidget* parent = nullptr);

    void OnInitDialog();
    int exec() override;

    int m_result = 0;
    std::array<int, kGroups> m_enable = { 0, 0, 0, 0 }; // group 1..4

    // Button of group 1..4 (group 4 is the default button, control 1).
    QPushButton& GroupButton(int group) { return *m_buttons[static_cast<std::size_t>(group - 1)]; }
    void OnGroup(int group);

private:
    res::DialogUnits m_units;
    QPushButton m_four; // control 1
    QPushButton m_three; // 2821
    QPushButton m_two; // 2820
    QPushButton m_one; // 2819
    CTransparentStatic m_label;
    std::array<QPushButton*, kGroups> m_buttons {};
};
