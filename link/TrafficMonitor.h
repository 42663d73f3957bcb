#pragma once
// The communication monitor's content: one pane of text written to the device and
// one of text read from it, each line optionally stamped with the counter reading
// in seconds. The window that shows the panes belongs to the user interface; it
// calls in here and redraws from PaneText(). Safe to feed from any thread.
//
// Each pane keeps at most kMonitorPaneLimit bytes: when an append goes over, whole
// lines are dropped from the top, so a monitor left running never grows without end.

#include "platform/Clock.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace dsplink {

constexpr int kMonitorDialogId = 109;
constexpr int kMonitorWrittenPaneId = 1221;
constexpr int kMonitorReadPaneId = 1024;
constexpr int kMonitorClearButtonId = 1222;
constexpr int kMonitorEditAId = 1884;
constexpr int kMonitorEditBId = 1885;
constexpr std::size_t kMonitorPaneLimit = 64 * 1024;

enum class MonitorPane { Written, Read };

class TrafficMonitor {
public:
    // The clock whose reading stamps the lines; it must outlive the monitor.
    explicit TrafficMonitor(const plat::Clock& clock = plat::Clock::steady());

    // Empties both panes and marks the monitor shown.
    void ShowMonitor();
    void AppendWritten(const std::string& text, bool withTime, bool newline);
    void AppendRead(const std::string& text, bool withTime, bool newline);
    void AppendWrittenLine(const std::string& text, bool withTime, bool newline);
    void AppendReadLine(const std::string& text, bool withTime, bool newline);
    // The Clear button: both panes empty; shown or not stays as it is.
    void OnClear();

    bool IsShown() const;
    std::string PaneText(MonitorPane pane) const;
    // Lines in the pane, so the view can scroll the last one into sight.
    int LineCount(MonitorPane pane) const;
    // The counter reading (nanoseconds of the clock) of the last stamped line.
    std::int64_t LastStamp() const;

    // " (延时(秒)=S.ssssss )" for a counter reading in nanoseconds.
    static std::string StampText(std::int64_t counterNs);
    // "84 84 84 EE ..." for frame bytes.
    static std::string HexText(std::span<const std::uint8_t> bytes);

private:
    void append(std::string& pane, const std::string& text, bool withTime, bool newline);

    const plat::Clock& m_clock;
    mutable std::mutex m_mutex;
    std::string m_written;
    std::string m_read;
    bool m_shown = false;
    std::int64_t m_lastStamp = 0;
};

} // namespace dsplink
