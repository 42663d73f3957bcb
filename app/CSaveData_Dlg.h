#pragma once
// Asks whether the current preset file should be saved: Yes, No or Cancel
// (dialog template 719). The caller reads Result(), not the dialog's end code:
// No ends the dialog as cancelled but answers IDNO.

#include <QDialog>

class QLabel;
class QPushButton;

class CSaveData_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 719;
    static constexpr int kIdYes = 1;
    static constexpr int kIdNo = 2790;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdText = 2774;
    static constexpr int kWidthDlu = 183;
    static constexpr int kHeightDlu = 78;

    explicit CSaveData_Dlg(QWidget* parent = nullptr);

    // IDYES (6), IDNO (7) or IDCANCEL (2); 1 before an answer.
    int Result() const { return m_result; }

    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* TextStatic() const { return m_text; }

    bool OnInitDialog();
    void OnYes();
    void OnNo();
    void OnCancel();

    void reject() override { OnCancel(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_text = nullptr;
    int m_result = 0;
    bool m_initialised = false;
};
