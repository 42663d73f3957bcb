/*
 * Decodes a level byte into twelve on/off cells and paints them from left to right. SetLevel fills
 * m_lit and copies differences into m_shown, the state that painting reads. Layout measures the
 * cells and has to run again after a resize.
 */
#include "controls/CSLamp.h"

#include <QPainter>

namespace {

constexpr int kCellDivisor = 13; // twelve cells and the gaps between them
constexpr int kGreenCells = 9;
constexpr unsigned char kBitRed = 0x10; // cell 11
constexpr unsigned char kBitOrange = 0x20; // cell 10
constexpr unsigned char kBitYellow = 0x40; // cell 9
constexpr unsigned char kCountMask = 0x0F;

} // namespace

CSLamp::CSLamp(QWidget* parent)
    : QWidget(parent)
{
    // All cells start lit, and m_changed starts true, so the first SetLevel repaints even if no
    // cell differs.
    m_lit.fill(true);
    m_shown.fill(true);
    Layout();
}

QColor CSLamp::LitColour(int cell)
{
    if (cell < kGreenCells)
        return QColor(0, 200, 51);
    if (cell == 9)
        return QColor(255, 204, 74);
    if (cell == 10)
        return QColor(255, 127, 39);
    return QColor(237, 0, 0);
}

void CSLamp::Layout()
{
    m_client = rect();
    // Whole pixels: at width 200 a cell is 15 wide, and twelve cells with eleven one-pixel gaps
    // take 191.
    m_cellWidth = m_client.width() / kCellDivisor;
    m_cellHeight = m_client.bottom() + 1; // the cells reach the bottom edge
    m_cell = QRect(m_client.left(), m_client.top(), m_cellWidth, m_cellHeight);
}

void CSLamp::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CSLamp::SetLevel(unsigned char level)
{
    m_lit[11] = (level & kBitRed) != 0;
    m_lit[10] = (level & kBitOrange) != 0;
    m_lit[9] = (level & kBitYellow) != 0;
    // Level 0x45 lights the yellow cell and green cells 0 to 4.
    const int count = level & kCountMask;
    // Counts 10..15 are not levels: they leave the green cells as they are.
    if (count <= kGreenCells)
        for (int i = 0; i < kGreenCells; ++i)
            m_lit[static_cast<std::size_t>(i)] = i < count;

    for (std::size_t i = 0; i < kCells; ++i) {
        if (m_lit[i] != m_shown[i]) {
            m_changed = true;
            m_shown[i] = m_lit[i];
        }
    }
    if (m_changed) {
        ++m_repaintRequests;
        update();
        m_changed = false;
    }
}

void CSLamp::Clear()
{
    m_lit.fill(false);
    m_shown.fill(false);
    ++m_repaintRequests;
    update();
}

void CSLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawCells(painter);
}

void CSLamp::drawCells(QPainter& painter)
{
    painter.fillRect(m_client, Background());
    for (int i = 0; i < kCells; ++i) {
        const QRect cell = m_cell.adjusted(0, 1, 0, 0);
        painter.fillRect(cell, m_shown[static_cast<std::size_t>(i)] ? LitColour(i) : UnlitColour());
        m_cell.translate(m_cellWidth + 1, 0);
    }
    // m_cell doubles as the drawing cursor, so it goes back to the left edge; otherwise the next
    // paint would start beyond the last cell.
    m_cell.moveLeft(m_client.left());
}
