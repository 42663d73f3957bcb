/*
 * Collects the monitor's text in two strings, one for each direction. The appending methods lock
 * m_mutex and pass through append(), which adds the text, an optional time stamp and line end, and
 * then trims the pane to its limit. Readers get copies or counts taken under the same lock. Both
 * panes share m_lastStamp, so it tells the latest stamp of either.
 */
#include "link/TrafficMonitor.h"

#include <algorithm>
#include <charconv>

namespace dsplink {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr double kNsPerSecond = 1e9;

void trimToLimit(std::string& pane)
{
    if (pane.size() <= kMonitorPaneLimit)
        return;
    // Drop whole lines from the top; when the newest line alone is over the limit,
    // keep its tail.
    const std::size_t excess = pane.size() - kMonitorPaneLimit;
    // The search starts two bytes early to catch a line end that finishes exactly at the cut. With
    // an excess of 10 it starts at 8: a line end at 8 gives a cut of 10, one at 12 gives 14.
    const std::size_t lineEnd = pane.find(kLineEnd, excess >= 2 ? excess - 2 : 0);
    std::size_t cut = excess;
    // A line end that closes the pane does not count, since cutting behind it would leave nothing.
    if (lineEnd != std::string::npos && lineEnd + 2 < pane.size())
        cut = lineEnd + 2;
    // Never cut inside a UTF-8 sequence.
    while (cut < pane.size() && (static_cast<unsigned char>(pane[cut]) & 0xC0) == 0x80)
        ++cut;
    pane.erase(0, std::min(cut, pane.size()));
}

} // namespace

TrafficMonitor::TrafficMonitor(const plat::Clock& clock)
    : m_clock(clock)
{
}

std::string TrafficMonitor::StampText(std::int64_t counterNs)
{
    // "%f" of the seconds, in the C locale whatever the user's locale is.
    char buf[64];
    // A reading of 1500000000 ns becomes 1.5 and is printed as 1.500000.
    const double seconds = static_cast<double>(counterNs) / kNsPerSecond;
    const auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 6);
    return " (延时(秒)=" + std::string(buf, res.ptr) + " )";
}

std::string TrafficMonitor::HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

// Works without locking, so the caller must hold m_mutex. Without withTime the clock is not read
// and m_lastStamp keeps its value.
void TrafficMonitor::append(std::string& pane, const std::string& text, bool withTime, bool newline)
{
    pane += text;
    if (withTime) {
        m_lastStamp = std::chrono::duration_cast<std::chrono::nanoseconds>(m_clock.now().time_since_epoch()).count();
        pane += StampText(m_lastStamp);
    }
    if (newline)
        pane += kLineEnd;
    trimToLimit(pane);
}

void TrafficMonitor::ShowMonitor()
{
    std::lock_guard lock(m_mutex);
    m_written.clear();
    m_read.clear();
    m_shown = true;
}

// Takes no lock itself: AppendWrittenLine() does, and std::mutex must not be locked twice by one
// thread.
void TrafficMonitor::AppendWritten(const std::string& text, bool withTime, bool newline)
{
    AppendWrittenLine(text, withTime, newline);
}

void TrafficMonitor::AppendRead(const std::string& text, bool withTime, bool newline)
{
    AppendReadLine(text, withTime, newline);
}

void TrafficMonitor::AppendWrittenLine(const std::string& text, bool withTime, bool newline)
{
    std::lock_guard lock(m_mutex);
    append(m_written, text, withTime, newline);
}

void TrafficMonitor::AppendReadLine(const std::string& text, bool withTime, bool newline)
{
    std::lock_guard lock(m_mutex);
    append(m_read, text, withTime, newline);
}

void TrafficMonitor::OnClear()
{
    std::lock_guard lock(m_mutex);
    m_written.clear();
    m_read.clear();
}

bool TrafficMonitor::IsShown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::string TrafficMonitor::PaneText(MonitorPane pane) const
{
    std::lock_guard lock(m_mutex);
    return pane == MonitorPane::Written ? m_written : m_read;
}

// Counts line ends plus one, so the empty line behind a final line end counts too: "a\r\n" gives
// 2, "a" gives 1 and an empty pane 0.
int TrafficMonitor::LineCount(MonitorPane pane) const
{
    std::lock_guard lock(m_mutex);
    const std::string& text = pane == MonitorPane::Written ? m_written : m_read;
    if (text.empty())
        return 0;
    int lines = 1;
    for (std::size_t at = text.find(kLineEnd); at != std::string::npos; at = text.find(kLineEnd, at + 2))
        ++lines;
    return lines;
}

std::int64_t TrafficMonitor::LastStamp() const
{
    std::lock_guard lock(m_mutex);
    return m_lastStamp;
}

} // namespace dsplink
