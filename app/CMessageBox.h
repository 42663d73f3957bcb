#pragma once
// The program's own bilingual message box (dialog template 115). Every message the
// program shows goes through it, never through the desktop's message box, so the
// button texts follow the program's language rather than the system's.
//
// The code passed with a box doubles as caption choice and time-out:
//   0 the caption given; -2 "提示", -3 "Prompting", -4 "警告", -5 "Warning";
//   2000 / 2001 the prompt / warning caption of the current language and a
//   time-out of that many milliseconds; any other positive n a time-out of n ms
//   under the caption given; any other negative value the caption given.
// A time-out ends the box as its Cancel button would: a Yes/No question that nobody
// answers is answered No.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

class CMessageBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 115;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdText = 1001;
    static constexpr int kTimerId = 300;
    static constexpr int kWidthDlu = 183;
    static constexpr int kHeightDlu = 78;

    // An empty box, armed later with SetMessage.
    explicit CMessageBox(QWidget* parent = nullptr);
    CMessageBox(const QString& text, unsigned type, const QString& caption, int timeout, QWidget* parent = nullptr);
    ~CMessageBox() override;

    // Arms an empty box; the caption is the application title. The third argument
    // is accepted for the callers' sake and not used.
    void SetMessage(const QString& text, unsigned type, int unused, int timeout);

    // Runs the box modally and returns the dialog's end code; the answer the caller
    // wants is Result().
    int DoModal();
    int Result() const { return m_result; }

    unsigned Type() const { return m_type; }
    int Code() const { return m_timeout; }
    // The time-out that runs while the box is shown, 0 when none.
    int TimeoutMs() const;

    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* TextStatic() const { return m_text; }

    // Dialog start: texts, caption, time-out and buttons. Runs once, on the first
    // showing (DoModal, exec, open or show).
    bool OnInitDialog();
    void SetButtonTexts();
    void LayoutButtons();
    void CenterOkButton();
    void CenterCancelButton();
    void OnOK();
    void OnCancel();
    // Timer 300 expired: the result of Cancel, then the plain ending.
    void OnTimer(int id);
    void SetTimeoutResult();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    bool HasIconBits() const { return (m_type & 0xF0u) != 0; }
    unsigned ButtonSet() const { return m_type & 0x0Fu; }
    int CancelResult() const;

    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_text = nullptr;
    QTimer* m_timer = nullptr;
    QString m_message;
    QString m_caption;
    unsigned m_type = 0;
    int m_timeout = 0;
    int m_result = 0;
    bool m_initialised = false;
    QRect m_okRect;
    QRect m_cancelRect;
};
