// The communication monitor window: what it shows of the monitor's panes, the
// Clear button, lines continued without a break, and frames shown without the
// lock password.

#include "link/DeviceFrame.h"
#include "linkwin/CLockDataDlg.h"
#include "model/Globals.h"
#include "model/ParamImage.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

namespace fr = dsplink::frame;

const std::string kPassword = "s3cr3t";

std::string hexOf(const std::string& s)
{
    return dsplink::TrafficMonitor::HexText(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

// Output 0 as it travels whole, its lock record carrying the password.
std::vector<std::uint8_t> lockedOutputBlock(std::uint8_t command)
{
    std::vector<std::uint8_t> payload(fr::kOutputBlockBytes, 0x10);
    payload[kLockMarkerInBlock] = 0x21;
    std::copy(kPassword.begin(), kPassword.end(), payload.begin() + kLockPasswordInBlock);
    fr::FrameHeader h;
    h.command = command;
    h.blockType = fr::kBlockOutput;
    h.channel = 0;
    return fr::makeFrame(h, payload);
}

std::vector<std::uint8_t> nameItemWrite(int channel)
{
    std::vector<std::uint8_t> payload { 0x21, 0 };
    payload.insert(payload.end(), kPassword.begin(), kPassword.end());
    fr::FrameHeader h;
    h.command = fr::kCommandWrite;
    h.blockType = fr::kBlockOutput;
    h.channel = static_cast<std::uint8_t>(channel);
    h.item = kOutItemName;
    return fr::makeFrame(h, payload);
}

QString paneText(QPlainTextEdit* pane)
{
    return pane->toPlainText();
}

TEST(LockDataDlg, FramesNeverShowTheLockPassword)
{
    dsplink::TrafficMonitor monitor;
    CLockDataDlg dlg(nullptr, monitor);
    dlg.ShowMonitor();
    const auto block = lockedOutputBlock(fr::kCommandWrite);
    const auto item = nameItemWrite(0);
    dlg.AppendWrittenFrame(block);
    dlg.AppendWrittenFrame(item);
    // The device's answer to a read of the block carries the record too, from the
    // worker's thread.
    std::thread worker([&] { dlg.AppendReadFrame(lockedOutputBlock(fr::kReplyData)); });
    worker.join();
    QCoreApplication::processEvents();

    const std::string written = paneText(dlg.WrittenPane()).toStdString();
    const std::string read = paneText(dlg.ReadPane()).toStdString();
    for (const std::string& pane : { written, read }) {
        EXPECT_EQ(pane.find(hexOf(kPassword)), std::string::npos);
        EXPECT_EQ(pane.find(kPassword), std::string::npos);
        EXPECT_NE(pane.find("** ** ** ** ** **"), std::string::npos);
    }
    // Exactly the password bytes and the checksum are hidden; the rest is shown.
    const std::string masked = CLockDataDlg::MaskedFrameHex(block);
    const std::string plain = dsplink::TrafficMonitor::HexText(block);
    ASSERT_EQ(masked.size(), plain.size());
    int hidden = 0;
    for (std::size_t i = 0; i + 1 < masked.size(); i += 3)
        hidden += masked.compare(i, 2, "**") == 0 ? 1 : 0;
    EXPECT_EQ(hidden, 7);
    EXPECT_EQ(masked.substr(0, 11), "84 84 84 EE");

    // The same item of another output is no lock record: shown as it is.
    EXPECT_EQ(CLockDataDlg::MaskedFrameHex(nameItemWrite(3)), dsplink::TrafficMonitor::HexText(nameItemWrite(3)));
}

TEST(LockDataDlg, LinesClearAndScreenshot)
{
    dsplink::TrafficMonitor monitor;
    CLockDataDlg dlg(nullptr, monitor);
    EXPECT_FALSE(dlg.isVisible()); // created hidden, as the view keeps it
    dlg.ShowMonitor();
    dlg.AppendWritten("A1 01", false, false);
    dlg.AppendWritten(" 00 09", false, true); // continues the line
    dlg.AppendWritten("A2 01", true, true);
    for (int i = 0; i < 40; ++i)
        dlg.AppendRead("84 84 84 EE 51 01 00 04 00 00 00 00 00 00 " + std::to_string(i), true, true);
    QCoreApplication::processEvents();
    const QStringList lines = paneText(dlg.WrittenPane()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("A1 01 00 09"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A2 01 (")));
    // The last line read is in sight.
    EXPECT_EQ(dlg.ReadPane()->verticalScrollBar()->value(), dlg.ReadPane()->verticalScrollBar()->maximum());
    QDir().mkpath(QStringLiteral("test-output/linkwin"));
    dlg.grab().save(QStringLiteral("test-output/linkwin/monitor-en.png"));

    QTest::mouseClick(dlg.ClearButton(), Qt::LeftButton);
    EXPECT_TRUE(paneText(dlg.WrittenPane()).isEmpty());
    EXPECT_TRUE(paneText(dlg.ReadPane()).isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(monitor.IsShown());
}

// Each language names the panes and the button in its own words only; the window
// takes the language when it is shown.
TEST(LockDataDlg, CaptionsFollowTheLanguage)
{
    struct Case {
        int chinese;
        const char* written;
        const char* read;
        const char* clear;
        const char* picture;
    };
    const Case cases[] = {
        { 1, "写数据", "读数据", "清除", "monitor-cn.png" },
        { 0, "Write data", "Read data", "Clear", nullptr }, // pictured with its lines above
    };
    const int saved = g_chineseUi;
    dsplink::TrafficMonitor monitor;
    CLockDataDlg dlg(nullptr, monitor);
    ASSERT_EQ(g_chineseUi, 0);
    for (const Case& c : cases) {
        g_chineseUi = c.chinese;
        dlg.ShowMonitor();
        dlg.AppendWritten("A1 01 00 09", false, true);
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.WrittenLabel()->text(), QString::fromUtf8(c.written));
        EXPECT_EQ(dlg.ReadLabel()->text(), QString::fromUtf8(c.read));
        EXPECT_EQ(dlg.ClearButton()->text(), QString::fromUtf8(c.clear));
        for (QWidget* w : { static_cast<QWidget*>(dlg.WrittenLabel()), static_cast<QWidget*>(dlg.ReadLabel()),
                 static_cast<QWidget*>(dlg.ClearButton()) }) {
            const QString text = w == dlg.ClearButton() ? dlg.ClearButton()->text() : static_cast<QLabel*>(w)->text();
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text), w->width() - 8) << text.toStdString();
        }
        if (c.picture != nullptr) {
            QDir().mkpath(QStringLiteral("test-output/linkwin"));
            dlg.grab().save(QStringLiteral("test-output/linkwin/") + QString::fromLatin1(c.picture));
        }
    }
    dlg.hide();
    g_chineseUi = saved;
}

} // namespace
