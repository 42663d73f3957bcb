#pragma once
// The six-character prompt of the preset lock (template 1133), in lock mode (OK,
// Cancel) or unlock mode (Unlock, reset). The typed text is a secret: it is never
// traced and the field is cleared once it has been read.

#include <QDialog>
#include <QString>

class CTransparentStatic;
class QLineEdit;
class QPushButton;

class CUnEncryption : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1133;
    static constexpr int kIdPassword = 2818;
    static constexpr int kIdLabel = 2846;
    static constexpr int kIdOk = 1;
    static constexpr int kIdSecond = 3;
    static constexpr int kPasswordLength = 6;
    static constexpr int kMessageTimeoutMs = 2000;

    enum Mode { ModeLock = 0, ModeUnlock = 1 };

    explicit CUnEncryption(QWidget* parent = nullptr);

    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }
    void OnInitDialog();
    // IDOK or IDCANCEL.
    int DoModal();

    QString Text() const { return m_text; }
    bool ResetRequested() const { return m_reset; }

    void OnOK();
    void OnSecondButton();

    QLineEdit* PasswordEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* SecondButton() const { return m_second; }
    CTransparentStatic* Label() const { return m_label; }

    void accept() override { OnOK(); }
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    CTransparentStatic* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_second = nullptr;
    QString m_text;
    bool m_reset = false;
    int m_mode = ModeLock;
    bool m_initialised = false;
};
