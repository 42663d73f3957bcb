#pragma once
// The factory-reset warning (template 1214) and the view's factory-reset command
// that asks it before the reset command goes to the device.

#include <QDialog>

class PresetOps;
class QLabel;
class QPushButton;

class CINIT : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1214;
    static constexpr int kIdTitle = 2856;
    static constexpr int kIdText = 2857;
    // System command the device restarts into its factory state with.
    static constexpr int kSysCmdFactoryReset = 96;
    static constexpr int kNoConnectionTimeoutMs = 2000;

    explicit CINIT(QWidget* parent = nullptr);

    void OnInitDialog();
    // IDOK or IDCANCEL.
    int DoModal();

    // Menu item 32775: the warning, then the reset command.
    static void OnFactoryReset(QWidget* parent, PresetOps& ops);
    // What follows the warning's answer.
    static void FactoryResetAnswered(int answer, PresetOps& ops);

    QLabel* Title() const { return m_title; }
    QLabel* Text() const { return m_text; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
};
