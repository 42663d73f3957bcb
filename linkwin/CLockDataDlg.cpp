/*
 * Shows the traffic between program and device in two text panes. Frames are turned into hex with
 * the lock password masked, stored in the shared TrafficMonitor, and drawn from there by
 * Refresh(). The append methods just store text and queue a refresh, so they can run on a thread
 * other than the window's; ShowMonitor() and OnClear() touch the widgets directly and belong on
 * the user-interface thread.
 */
#include "linkwin/CLockDataDlg.h"

#include "link/DeviceFrame.h"
#include "model/Globals.h"
#include "model/ParamImage.h"
#include "res/SkinFonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <vector>

namespace {

namespace fr = dsplink::frame;

constexpr int kFontPoints = 9;

// The window's words, Chinese and English.
constexpr const char* kWrittenCn = "写数据";
constexpr const char* kWrittenEn = "Write data";
constexpr const char* kReadCn = "读数据";
constexpr const char* kReadEn = "Read data";
constexpr const char* kClearCn = "清除";
constexpr const char* kClearEn = "Clear";

// Bytes of the frame that carry the lock record's password: output 0's whole
// block (payload 290..295) or its name item alone (item bytes 2..7).
std::vector<bool> passwordBytes(std::span<const std::uint8_t> frame)
{
    // One flag per frame byte. Each early return below leaves the mask clear, so such a frame is
    // printed in full.
    std::vector<bool> mask(frame.size(), false);
    // The size test comes first, because the header bytes are read right after it.
    if (frame.size() < fr::kFrameOverhead || frame[fr::kOffBlockType] != fr::kBlockOutput
        || frame[fr::kOffChannel] != 0)
        return mask;
    // The length is stored low byte first: 0x28 followed by 0x01 gives 0x128, or 296.
    const std::size_t length = frame[fr::kOffLengthLow] | (std::size_t { frame[fr::kOffLengthHigh] } << 8);
    // The payload and the two bytes after it must lie inside the frame; this also keeps the mask
    // indexes below in range.
    if (fr::kHeaderSize + length + 2 > frame.size())
        return mask;
    // Offset of the password within the payload. In a single-item frame the payload starts at the
    // name item, not at the block, so the item's own position is subtracted: with the ranges given
    // above, 290 becomes 2.
    std::size_t first = 0;
    if (length == fr::kOutputBlockBytes)
        first = kLockPasswordInBlock;
    else if (length == fr::kItemBytes && frame[fr::kOffItem] == kOutItemName)
        first = kLockPasswordInBlock - kLockMarkerInBlock;
    else
        return mask;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kLockPasswordSize); ++i)
        mask[fr::kHeaderSize + first + i] = true;
    // The checksum would tell the password's bytes from the rest of the frame.
    mask[fr::kHeaderSize + length] = true;
    return mask;
}

} // namespace

CLockDataDlg::CLockDataDlg(QWidget* parent, dsplink::TrafficMonitor& monitor)
    : QDialog(parent)
    , m_monitor(monitor)
{
    setObjectName(QString::number(kTemplateId));
    // Non-modal, so the main window stays usable while traffic is watched.
    setModal(false);
    setWindowTitle(QStringLiteral("Lock"));
    setFont(res::templateFont(QStringLiteral("Arial"), kFontPoints));
    setFixedSize(520, 366);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kDialogBrushRgb));
    setPalette(pal);
    setAutoFillBackground(true);

    auto pane = [this](int id, int y, int h) {
        auto* p = new QPlainTextEdit(this);
        p->setObjectName(QString::number(id));
        p->setGeometry(10, y, 500, h);
        p->setReadOnly(true);
        p->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return p;
    };
    m_writtenLabel = new QLabel(this);
    m_writtenLabel->setGeometry(10, 6, 200, 18);
    m_written = pane(kIdWritten, 26, 140);
    m_readLabel = new QLabel(this);
    m_readLabel->setGeometry(10, 172, 200, 18);
    m_read = pane(kIdRead, 192, 130);

    m_editA = new QLineEdit(this);
    m_editA->setObjectName(QString::number(kIdEditA));
    m_editA->setGeometry(10, 332, 70, 24);
    m_editB = new QLineEdit(this);
    m_editB->setObjectName(QString::number(kIdEditB));
    m_editB->setGeometry(90, 332, 70, 24);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QString::number(kIdClear));
    m_clear->setGeometry(420, 331, 90, 26);
    m_clear->setAutoDefault(false);
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClear(); });
    ApplyLanguage();
}

void CLockDataDlg::ApplyLanguage()
{
    const bool chinese = g_chineseUi != 0;
    m_writtenLabel->setText(QString::fromUtf8(chinese ? kWrittenCn : kWrittenEn));
    m_readLabel->setText(QString::fromUtf8(chinese ? kReadCn : kReadEn));
    m_clear->setText(QString::fromUtf8(chinese ? kClearCn : kClearEn));
}

void CLockDataDlg::ShowMonitor()
{
    // The monitor is reset before Refresh() reads it and the window is shown last, so it does not
    // appear with old text or captions in the former language.
    m_monitor.ShowMonitor();
    ApplyLanguage();
    Refresh();
    show();
}

void CLockDataDlg::AppendWritten(const std::string& text, bool withTime, bool newline)
{
    // The text is stored before the refresh is requested; the other way round, the refresh could
    // run first and miss it.
    m_monitor.AppendWritten(text, withTime, newline);
    scheduleRefresh();
}

void CLockDataDlg::AppendRead(const std::string& text, bool withTime, bool newline)
{
    m_monitor.AppendRead(text, withTime, newline);
    scheduleRefresh();
}

void CLockDataDlg::AppendWrittenFrame(std::span<const std::uint8_t> frame, bool withTime)
{
    // Masked before the text reaches the monitor, so the password bytes are absent from the stored
    // text as well as from the pane.
    AppendWritten(MaskedFrameHex(frame), withTime, true);
}

void CLockDataDlg::AppendReadFrame(std::span<const std::uint8_t> frame, bool withTime)
{
    AppendRead(MaskedFrameHex(frame), withTime, true);
}

void CLockDataDlg::OnClear()
{
    m_monitor.OnClear();
    // Called directly, not queued, so the panes are empty as soon as the click is handled.
    Refresh();
}

std::string CLockDataDlg::MaskedFrameHex(std::span<const std::uint8_t> frame)
{
    const std::vector<bool> masked = passwordBytes(frame);
    std::string out;
    // Room for two characters and a space per byte: 192 for a frame of 64 bytes.
    out.reserve(frame.size() * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (i != 0)
            out += ' ';
        if (masked[i])
            out += "**";
        else
            out += dsplink::TrafficMonitor::HexText(frame.subspan(i, 1));
    }
    return out;
}

void CLockDataDlg::scheduleRefresh()
{
    // exchange() returns the former value: the first caller sees false and queues a refresh, later
    // ones see true and leave, since the waiting refresh will pick up their text too. A burst of
    // frames thus costs one redraw.
    if (m_refreshPending.exchange(true))
        return;
    // Found by name, so Refresh must stay a slot; the queued call runs on the thread the window
    // belongs to.
    QMetaObject::invokeMethod(this, "Refresh", Qt::QueuedConnection);
}

void CLockDataDlg::Refresh()
{
    // Cleared before the text is read. Text appended after that queues a new refresh; if the flag
    // were cleared at the end, text arriving in between could stay unseen.
    m_refreshPending.store(false);
    auto show = [](QPlainTextEdit* pane, const std::string& text) {
        QString now = QString::fromStdString(text);
        // toPlainText() separates lines with "\n" alone, so without this the comparison below
        // would find a difference whenever the text has a line break.
        now.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Setting the text again would drop the user's selection, so an unchanged pane is left
        // alone.
        if (pane->toPlainText() != now)
            pane->setPlainText(now);
        // The last line in sight, as the monitor always scrolled.
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    };
    show(m_written, m_monitor.PaneText(dsplink::MonitorPane::Written));
    show(m_read, m_monitor.PaneText(dsplink::MonitorPane::Read));
}
