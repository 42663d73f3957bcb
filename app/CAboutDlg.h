#pragma once
// The framework's standard about box (dialog template 100). The main window has no
// menu, so nothing in the running program opens it.

#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 100;
    static constexpr int kIdVersion = 1867;
    static constexpr int kIdOk = 1;
    static constexpr int kIcon = 128;
    static constexpr int kWidthDlu = 235;
    static constexpr int kHeightDlu = 56;
    static constexpr const char* kVersionText = "TB-417 Version 1.0";

    explicit CAboutDlg(QWidget* parent = nullptr);

    bool OnInitDialog();
    QLabel* VersionStatic() const { return m_version; }
    QLabel* IconStatic() const { return m_icon; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_version = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_initialised = false;
};
