#pragma once
// One message with a single Quit button (dialog template 676). The creator sets
// the message before the modal run.

#include <QDialog>
#include <QString>

class CTransparentStatic;
class QPushButton;

class CWarnDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 676;
    static constexpr int kIdOk = 1;
    static constexpr int kIdText = 2753;
    static constexpr int kWidthDlu = 163;
    static constexpr int kHeightDlu = 63;

    explicit CWarnDlg(QWidget* parent = nullptr);

    void SetMessageText(const QString& text) { m_message = text; }
    const QString& MessageText() const { return m_message; }

    QPushButton* OkButton() const { return m_ok; }
    CTransparentStatic* TextStatic() const { return m_text; }

    bool OnInitDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_ok = nullptr;
    CTransparentStatic* m_text = nullptr;
    QString m_message;
    bool m_initialised = false;
};
