#pragma once
// The transfer window (template 104): a blinking text and a progress bar shown
// while a whole preset, all presets or a long command travel between the PC and
// the device. It disables the window behind it (the view, or the dialog in front
// of it) so nothing else starts meanwhile, and its own timer hides it once the
// link has cleared g_transferActive.
//
// The window is a top-level window of its own rather than a child of the view:
// disabling the view must not disable the window that reports the transfer.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

class CFontStatic;
class CGradientProgressCtrl;

class CDisplayDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 104;
    static constexpr int kIdLabel = 1433;
    static constexpr int kIdProgress = 2777;
    static constexpr int kTimerId = 8;
    static constexpr int kTimerPeriodMs = 200;
    static constexpr int kShowX = 500;
    static constexpr int kShowY = 400;
    // Factory-reset mode: the bar runs 0..110 by itself, stops two short of the end
    // while the command runs and the window stays ten ticks past the end.
    static constexpr int kResetUpper = 110;
    static constexpr int kResetStopBelow = 2;
    static constexpr int kResetLinger = 10;
    // A transfer whose end never arrives (a lost reply) must not leave the program
    // disabled for good: after this long the window gives up and hides.
    static constexpr int kDefaultGuardMs = 120000;

    explicit CDisplayDlg(QWidget* owner);
    ~CDisplayDlg() override;

    void OnInitDialog();
    // inFront 1: disable the dialog in front of the owner (machine presets, or the
    // advanced settings in factory-reset mode) instead of the owner.
    void ShowTransferProgress(int inFront);
    void SetFactoryResetMode(int ignored = 0);
    void HideTransferProgress();
    // Ends the window for good: it hides, gives back what it disabled, drops the
    // program's references to it and its bar, and deletes itself later.
    void Close();
    int GetInFront() const { return m_inFront; }

    // Timer 8.
    void OnTimer(int id);

    void SetTransferGuardMs(int ms) { m_guardMs = ms; }
    bool IsTimerRunning() const { return m_timer.isActive(); }
    bool IsFactoryResetMode() const { return m_factoryReset; }
    bool IsBlinkOn() const { return m_blink; }
    int ResetCount() const { return m_resetPos; }
    // The window Show disabled, null when none.
    QWidget* DisabledWindow() const { return m_disabled.data(); }
    CFontStatic* Label() const { return m_label; }
    CGradientProgressCtrl* Progress() const { return m_progress; }
    QWidget* Owner() const { return m_owner.data(); }

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetLabel(const QString& text);

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_disabled;
    CFontStatic* m_label = nullptr;
    CGradientProgressCtrl* m_progress = nullptr;
    QTimer m_timer;
    QString m_textCn;
    QString m_textEn;
    bool m_blink = false;
    int m_inFront = 0;
    bool m_factoryReset = false;
    int m_resetPos = 0;
    int m_elapsedMs = 0;
    int m_guardMs = kDefaultGuardMs;
    bool m_closing = false;
};
