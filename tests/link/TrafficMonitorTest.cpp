// The traffic monitor's panes: stamped and continued lines, clearing, and the
// bound on a monitor left running.

#include "link/TrafficMonitor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace dsplink;
using namespace std::chrono_literals;

// Text is appended to the two panes of a TrafficMonitor and the resulting pane text, line counts
// and stamps are compared exactly. The first flag of an append adds the time stamp and the second
// ends the line, so a call without the second is continued by the next one. A ManualClock supplies
// the time, which keeps the stamps predictable.
TEST(TrafficMonitor, LinesStampsAndContinuations)
{
    plat::ManualClock clock; // starts at 1 s
    TrafficMonitor m(clock);
    m.AppendWritten("A2 01", true, true);
    clock.advance(1500ms);
    m.AppendWritten("84 84", false, false);
    m.AppendWritten(" 84 EE", true, true);
    m.AppendRead("Q", false, true);

    EXPECT_EQ(m.PaneText(MonitorPane::Written), "A2 01 (延时(秒)=1.000000 )\r\n84 84 84 EE (延时(秒)=2.500000 )\r\n");
    EXPECT_EQ(m.PaneText(MonitorPane::Read), "Q\r\n");
    // The stamp is in nanoseconds: the 1 s start plus the 1.5 s advance.
    EXPECT_EQ(m.LastStamp(), 2'500'000'000);
    EXPECT_EQ(m.LineCount(MonitorPane::Written), 3); // the last, empty line counts, as in the pane
    EXPECT_EQ(m.LineCount(MonitorPane::Read), 2);
    EXPECT_EQ(TrafficMonitor::HexText(std::vector<std::uint8_t> { 0x84, 0x0A, 0xEE }), "84 0A EE");
    EXPECT_EQ(TrafficMonitor::HexText({}), "");
}

TEST(TrafficMonitor, StampIgnoresTheUserLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = old ? old : "C";
    // The German locale writes a decimal comma, which would show in the stamp; where it is not
    // installed the test runs with the C locale.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(TrafficMonitor::StampText(123'456'789'000), " (延时(秒)=123.456789 )");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TrafficMonitor, ShowAndClear)
{
    plat::ManualClock clock;
    TrafficMonitor m(clock);
    EXPECT_FALSE(m.IsShown());
    // Text appended before the monitor is shown must not appear once it is.
    m.AppendWritten("before", false, true);
    m.ShowMonitor();
    EXPECT_TRUE(m.IsShown());
    EXPECT_EQ(m.PaneText(MonitorPane::Written), "");
    m.AppendWritten("w", false, true);
    m.AppendRead("r", true, false);
    m.OnClear();
    EXPECT_TRUE(m.IsShown());
    EXPECT_EQ(m.PaneText(MonitorPane::Written), "");
    EXPECT_EQ(m.PaneText(MonitorPane::Read), "");
    EXPECT_EQ(m.LineCount(MonitorPane::Read), 0);
}

TEST(TrafficMonitor, PanesStayBounded)
{
    plat::ManualClock clock;
    TrafficMonitor m(clock);
    const std::string line(100, 'x');
    for (int i = 0; i < 2000; ++i)
        m.AppendRead(std::to_string(i) + ":" + line, true, true);
    const std::string text = m.PaneText(MonitorPane::Read);
    EXPECT_LE(text.size(), kMonitorPaneLimit);
    EXPECT_GT(text.size(), kMonitorPaneLimit / 2);
    // Whole lines went from the top; the newest is intact.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_NE(text.find("\r\n1999:" + line + " ("), std::string::npos);
    const std::size_t colon = text.find(':');
    ASSERT_NE(colon, std::string::npos);
    // Only digits may stand before the first colon; a line cut inside its text would start with an
    // x.
    EXPECT_EQ(text.find_first_not_of("0123456789"), colon) << text.substr(0, 40);
    EXPECT_TRUE(m.PaneText(MonitorPane::Written).empty());

    // One line longer than the pane keeps its tail, cut between characters.
    TrafficMonitor one(clock);
    std::string huge;
    // The character takes three bytes in UTF-8, so the text is three times the pane limit.
    for (std::size_t i = 0; i < kMonitorPaneLimit; ++i)
        huge += "秒";
    one.AppendWritten(huge, false, true);
    const std::string kept = one.PaneText(MonitorPane::Written);
    EXPECT_LE(kept.size(), kMonitorPaneLimit);
    // Five bytes are the last character plus the line break.
    EXPECT_EQ(kept.substr(kept.size() - 5), "秒\r\n");
    EXPECT_EQ(kept.substr(0, 3), "秒");
}
