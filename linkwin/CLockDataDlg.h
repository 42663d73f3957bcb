#pragma once
// The communication monitor window (template 109, "Lock"): the pane of data
// written to the device above the pane of data read from it, and Clear. The text
// lives in a dsplink::TrafficMonitor, which any thread may feed; the window shows
// it on the user-interface thread.
//
// The main view creates it hidden at its first showing and keeps it as
// g_commLogDlg:
//
//     m_monitorDlg = new CLockDataDlg(this, m_trafficMonitor);   // hidden
//     g_commLogDlg = m_monitorDlg;
//
// Frames go in through AppendWrittenFrame / AppendReadFrame, which never show the
// bytes of the lock password (nor the checksum that would give them away).

#include "link/TrafficMonitor.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CLockDataDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = dsplink::kMonitorDialogId;
    static constexpr int kIdWritten = dsplink::kMonitorWrittenPaneId;
    static constexpr int kIdRead = dsplink::kMonitorReadPaneId;
    static constexpr int kIdClear = dsplink::kMonitorClearButtonId;
    static constexpr int kIdEditA = dsplink::kMonitorEditAId;
    static constexpr int kIdEditB = dsplink::kMonitorEditBId;

    CLockDataDlg(QWidget* parent, dsplink::TrafficMonitor& monitor);

    // Empties both panes and shows the window.
    void ShowMonitor();
    // Any thread.
    void AppendWritten(const std::string& text, bool withTime, bool newline);
    void AppendRead(const std::string& text, bool withTime, bool newline);
    void AppendWrittenFrame(std::span<const std::uint8_t> frame, bool withTime = true);
    void AppendReadFrame(std::span<const std::uint8_t> frame, bool withTime = true);
    // Clear (1222): both panes empty, the window stays as it is.
    void OnClear();
    // The captions and the button in the language of g_chineseUi (also done at
    // construction and by ShowMonitor), so one window never mixes two languages.
    void ApplyLanguage();

    // The hex text of a frame with the lock password bytes (and the checksum)
    // shown as "**".
    static std::string MaskedFrameHex(std::span<const std::uint8_t> frame);

    QPlainTextEdit* WrittenPane() const { return m_written; }
    QPlainTextEdit* ReadPane() const { return m_read; }
    QPushButton* ClearButton() const { return m_clear; }
    QLabel* WrittenLabel() const { return m_writtenLabel; }
    QLabel* ReadLabel() const { return m_readLabel; }
    QLineEdit* EditA() const { return m_editA; }
    QLineEdit* EditB() const { return m_editB; }

public slots:
    // Shows the monitor's text now (user-interface thread).
    void Refresh();

private:
    // Asks for one Refresh on the user-interface thread.
    void scheduleRefresh();

    dsplink::TrafficMonitor& m_monitor;
    QLabel* m_writtenLabel = nullptr;
    QLabel* m_readLabel = nullptr;
    QPlainTextEdit* m_written = nullptr;
    QPlainTextEdit* m_read = nullptr;
    QPushButton* m_clear = nullptr;
    QLineEdit* m_editA = nullptr;
    QLineEdit* m_editB = nullptr;
    std::atomic<bool> m_refreshPending { false };
};
