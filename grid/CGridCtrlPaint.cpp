// Fonts, colours and painting of the grid.

#include "grid/CGridCtrl.h"

#include "grid/GridWindow.h"

#include <QFontMetrics>
#include <QPainter>

using namespace grid;

namespace {

// Unpacks the red, green and blue bytes of a COLORREF. CLR_DEFAULT gets no special handling here,
// so DrawCell and DrawFixedCell swap it for one of the grid's own colours before they call this.
QColor toColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The text colour of selected cells (their fill is the grid's highlight colour).
const QColor kHighlightText(255, 255, 255);
const QColor kBtnHighlight(255, 255, 255);
const QColor k3dDkShadow(105, 105, 105);
const QColor kBtnShadow(160, 160, 160);

// Draws a cell text with its DrawText format.
void drawCellText(QPainter* dc, const QRect& rect, const QString& text, unsigned format)
{
    // Translates DT_ bits to Qt alignment. Centre wins over right, and left is what remains when
    // neither bit is set.
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // As with DrawText, vertical centring and bottom alignment count only for single-line text;
    // other text starts at the top and may wrap.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    QString shown = text;
    // The cut is measured with the painter's current font, so callers must set the font first.
    // They also take the side margins off the rectangle beforehand, so its width is the room the
    // text really has.
    if (format & DT_END_ELLIPSIS)
        shown = dc->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    dc->drawText(rect, flags, shown);
}

// On a printer a point-sized font would be scaled twice (printer resolution, then
// the page mapping): print in pixels of the screen it was chosen for.
QFont deviceFont(const QFont& f, bool printing)
{
    // Fonts already sized in pixels have no point size to convert and pass through unchanged.
    if (!printing || f.pixelSize() > 0)
        return f;
    QFont p = f;
    // Converts points to pixels at 96 per inch, rounded to nearest: 12 pt gives 16, and 10 pt
    // gives 13.33, so 13. The lower bound of 1 is there because Qt refuses a pixel size of zero or
    // less.
    p.setPixelSize(std::max(1, int(f.pointSizeF() * 96.0 / 72.0 + 0.5)));
    return p;
}

} // namespace

// ---------------------------------------------------------------- fonts and colours

void CGridCtrl::OnSetFont(const QFont& font)
{
    // The new font replaces the font of every existing cell, including one that was set for a
    // single cell. Empty slots in m_rows are skipped.
    m_logFont = font;
    for (auto& cells : m_rows)
        for (CGridItem* cell : cells)
            if (cell)
                cell->m_font = m_logFont;
    m_font = m_logFont;
    const QFontMetrics fm(m_font);
    // One space width serves as the text margin in both drawing methods and also feeds the default
    // sizes below.
    m_margin = fm.horizontalAdvance(QLatin1Char(' '));
    // With a font height of 16, no leading and a margin of 4, the default row height is 24. Only
    // the defaults change here; the sizes of existing rows and columns are not touched.
    m_defaultRowHeight = fm.height() + fm.leading() + 2 * m_margin;
    m_defaultColWidth = 12 * fm.averageCharWidth() + 2 * m_margin;
    if (IsWindow())
        Invalidate();
}

// Carries a change of system colours into the grid. A grid colour follows only if it still equals
// the old system colour; one set to something else stays. A colour set by hand to the same value
// as the old system colour cannot be told apart and follows too.
void CGridCtrl::OnSysColorChange(const GridSystemColours& now)
{
    if (m_textColor == m_sys.windowText)
        m_textColor = now.windowText;
    if (m_fixedTextColor == m_sys.windowText)
        m_fixedTextColor = now.windowText;
    if (m_textBkColor == m_sys.window)
        m_textBkColor = now.window;
    if (m_bkColor == m_sys.btnShadow)
        m_bkColor = now.btnShadow;
    if (m_fixedBkColor == m_sys.btnFace)
        m_fixedBkColor = now.btnFace;
    // Must come last, since the comparisons above need the old values.
    m_sys = now;
}

// ---------------------------------------------------------------- painting

void CGridCtrl::OnDraw(QPainter* dc, const QRect& clip)
{
    if (!dc || clip.isEmpty())
        return;
    QRect v;
    // Besides the range, this fills v, whose right and bottom serve below as the edge between the
    // cells and the empty area.
    const GridCellRange visible = GetVisibleCellRange(&v);
    const int fixedW = GetFixedColumnsWidth();
    const int fixedH = GetFixedRowsHeight();

    // Background: every pixel is painted, so nothing is erased before.
    const QColor fixedBk = toColor(m_fixedBkColor);
    // Strip under the fixed columns, down to the end of the cells. It includes the corner, so the
    // strip for the fixed rows only has to start at the last fixed column's edge.
    if (clip.left() < fixedW && clip.top() < v.bottom())
        dc->fillRect(QRect(clip.left(), clip.top(), fixedW - clip.left(), v.bottom() - clip.top()), fixedBk);
    if (clip.top() < fixedH && clip.right() > fixedW && clip.left() < v.right())
        dc->fillRect(QRect(fixedW - 1, clip.top(), v.right() - fixedW + 1, fixedH - clip.top()), fixedBk);
    const QRect cells = clip.intersected(QRect(QPoint(fixedW, fixedH), v.bottomRight()));
    if (!cells.isEmpty())
        dc->fillRect(cells, toColor(m_textBkColor));
    const QColor bk = toColor(m_bkColor);
    // The empty area is filled in two parts: everything right of the last column first, then what
    // lies below the last row. The second part stops at v.right(), where the first begins.
    if (v.right() < clip.right())
        dc->fillRect(QRect(QPoint(v.right(), clip.top()), clip.bottomRight()), bk);
    if (v.bottom() < clip.bottom() && clip.left() < v.right())
        dc->fillRect(QRect(QPoint(clip.left(), v.bottom()), QPoint(v.right(), clip.bottom())), bk);

    // The top-left corner.
    int y = 0;
    // Corner cells scroll in neither direction, so they are laid out from the origin and need no
    // visible range.
    for (int r = 0; r < m_fixedRowCount; ++r) {
        int x = 0;
        for (int c = 0; c < m_fixedColCount; ++c) {
            DrawFixedCell(dc, r, c, QRect(x, y, GetColumnWidth(c), GetRowHeight(r)));
            x += GetColumnWidth(c);
        }
        y += GetRowHeight(r);
    }
    // Lays out rows [r0, r1] from y0 and columns [c0, c1] from x0, clipped.
    auto paintBlock = [&](int r0, int r1, int y0, int c0, int c1, int x0, bool fixed) {
        int top = y0;
        for (int r = r0; r <= r1; ++r) {
            const int h = GetRowHeight(r);
            if (top > clip.bottom())
                break;
            // A row wholly above the clip is not drawn, but its height must still be added or the
            // rows after it would move up. A row at 40 with height 20 ends at pixel 59, so it is
            // skipped when the clip starts at 60.
            if (top + h - 1 < clip.top()) {
                top += h;
                continue;
            }
            int left = x0;
            for (int c = c0; c <= c1; ++c) {
                const int w = GetColumnWidth(c);
                if (left > clip.right())
                    break;
                if (left + w - 1 >= clip.left()) {
                    const QRect rect(left, top, w, h);
                    if (fixed)
                        DrawFixedCell(dc, r, c, rect);
                    else
                        DrawCell(dc, r, c, rect);
                }
                left += w;
            }
            top += h;
        }
    };
    if (m_rowCount > 0 && m_colCount > 0) {
        // Row headings follow the visible rows, column headings follow the visible columns, and
        // normal cells follow both. This keeps headings lined up with their cells while the grid
        // scrolls.
        paintBlock(visible.GetMinRow(), visible.GetMaxRow(), fixedH, 0, m_fixedColCount - 1, 0, true);
        paintBlock(0, m_fixedRowCount - 1, 0, visible.GetMinCol(), visible.GetMaxCol(), fixedW, true);
        paintBlock(visible.GetMinRow(), visible.GetMaxRow(), fixedH, visible.GetMinCol(), visible.GetMaxCol(), fixedW,
                   false);
    }

    // Grid lines between the normal cells.
    dc->setPen(QPen(toColor(m_gridLineColor), 0));
    // Lines come after the cells because DrawCell fills its whole rectangle and would paint over
    // them.
    if (m_gridLines == GridLinesVert || m_gridLines == GridLinesBoth) {
        int x = fixedW;
        // The test for c >= 0 ends the loop at once when the range starts at a negative column.
        for (int c = visible.GetMinCol(); c <= visible.GetMaxCol() && c >= 0; ++c) {
            x += GetColumnWidth(c);
            // The line takes the last pixel of the column itself: a column from 50 with width 80
            // ends at x = 130, and its line is at 129.
            dc->drawLine(x - 1, fixedH, x - 1, v.bottom());
        }
    }
    if (m_gridLines == GridLinesHorz || m_gridLines == GridLinesBoth) {
        int yy = fixedH;
        for (int r = visible.GetMinRow(); r <= visible.GetMaxRow() && r >= 0; ++r) {
            yy += GetRowHeight(r);
            dc->drawLine(fixedW, yy - 1, v.right(), yy - 1);
        }
    }
    dc->setPen(Qt::NoPen);
}

// Draws a heading cell, on screen and on paper. Returns false without drawing when drawing is
// switched off or the cell does not exist.
bool CGridCtrl::DrawFixedCell(QPainter* dc, int row, int col, QRect rect, bool)
{
    if (!m_drawAllowed)
        return false;
    const CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    const QColor bk = toColor(cell->m_bkColor == CLR_DEFAULT ? m_fixedBkColor : cell->m_bkColor);
    const QColor fg = toColor(cell->m_fgColor == CLR_DEFAULT ? m_fixedTextColor : cell->m_fgColor);
    // On paper the background is left unfilled.
    if (!m_printing)
        dc->fillRect(rect, bk);
    dc->save();
    dc->setFont(deviceFont(cell->m_font, m_printing));
    // A heading is sunken if it shares either its row or its column with the focus cell. Without a
    // valid focus cell all headings are raised.
    const bool focusLine =
        IsValidCellId(m_focusCell) && (m_focusCell.row == row || m_focusCell.col == col);
    if (!focusLine) {
        // Raised.
        dc->setPen(QPen(kBtnHighlight, 0));
        dc->drawLine(rect.right(), rect.top(), rect.left(), rect.top());
        dc->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        dc->setPen(QPen(k3dDkShadow, 0));
        dc->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        dc->drawLine(rect.right(), rect.bottom(), rect.left(), rect.bottom());
        rect.adjust(1, 1, -1, -1);
    } else {
        // Sunken: the heading of the focus cell's row or column.
        rect.adjust(0, 0, 1, 1);
        // The rectangle has just grown by one pixel to the right and below, so the light edges
        // drawn next lie just outside the cell.
        dc->setPen(QPen(kBtnShadow, 0));
        dc->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        dc->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        dc->setPen(QPen(kBtnHighlight, 0));
        dc->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        dc->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        rect.adjust(1, 1, -1, -1);
    }
    dc->setPen(fg);
    rect.adjust(m_margin, 0, -m_margin, 0);
    drawCellText(dc, rect, cell->m_text, cell->m_format);
    dc->restore();
    return true;
}

// Draws a normal cell. Focus, selection and drop marks belong to the screen only; while m_printing
// is set the cell gets its plain colours.
bool CGridCtrl::DrawCell(QPainter* dc, int row, int col, QRect rect, bool)
{
    if (!m_drawAllowed)
        return false;
    const CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    const QColor bk = toColor(cell->m_bkColor == CLR_DEFAULT ? m_textBkColor : cell->m_bkColor);
    QColor fg = toColor(cell->m_fgColor == CLR_DEFAULT ? m_textColor : cell->m_fgColor);
    dc->save();
    // Focus is tested before selection, so a cell with both states keeps its own background and
    // gets a frame instead of the highlight.
    if ((cell->m_state & CellFocused) && !m_printing) {
        dc->fillRect(rect, bk);
        dc->setPen(QPen(Qt::black, 0));
        dc->setBrush(Qt::NoBrush);
        // A one-pixel outline from drawRect reaches one pixel past the rectangle's width and
        // height; shrinking it first keeps the frame inside the cell.
        dc->drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    } else if ((cell->m_state & CellSelected) && !m_printing) {
        dc->fillRect(rect, toColor(m_highlightColor));
        fg = kHighlightText;
    } else {
        dc->fillRect(rect, bk);
    }
    // Independent of the branches above, so a drop target is framed on top of a focused or
    // selected look.
    if ((cell->m_state & CellDropHilited) && !m_printing) {
        dc->setPen(QPen(Qt::black, 0));
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    dc->setFont(deviceFont(cell->m_font, m_printing));
    dc->setPen(fg);
    rect.adjust(m_margin, 0, -m_margin, 0);
    drawCellText(dc, rect, cell->m_text, cell->m_format);
    dc->restore();
    return true;
}

bool CGridCtrl::RedrawCell(int row, int col, QPainter*)
{
    // Qt paints through the window's paint event: the cell is queued for it.
    if (!m_drawAllowed || !IsCellVisible(row, col))
        return false;
    QRect r;
    if (!GetCellRect(row, col, &r))
        return false;
    InvalidateRect(r);
    return true;
}

// Queues each cell of the row. RedrawCell stands left of && so that it runs even after an earlier
// failure; the result is therefore false as soon as one cell is out of view, although the visible
// ones were queued.
bool CGridCtrl::RedrawRow(int row)
{
    bool all = true;
    for (int c = 0; c < m_colCount; ++c)
        all = RedrawCell(row, c) && all;
    return all;
}

bool CGridCtrl::RedrawColumn(int col)
{
    bool all = true;
    for (int r = 0; r < m_rowCount; ++r)
        all = RedrawCell(r, col) && all;
    return all;
}

bool CGridCtrl::InvalidateCell(const GridCellId& c)
{
    if (!IsWindow() || !m_drawAllowed || !IsCellVisibleId(c))
        return false;
    QRect r;
    if (!GetCellRectId(c, &r))
        return false;
    // The extra pixel on the right and below covers edges that are drawn just outside a cell, as
    // for a sunken heading.
    InvalidateRect(r.adjusted(0, 0, 1, 1));
    return true;
}

bool CGridCtrl::InvalidateRange(const GridCellRange& range)
{
    if (!IsWindow() || !m_drawAllowed)
        return false;
    // Only the visible part of the range is turned into a rectangle, so a range may reach far
    // beyond the window.
    const GridCellRange cut = range.Intersect(GetVisibleCellRange());
    QRect r;
    if (!GetCellRangeRect(cut, &r))
        return false;
    InvalidateRect(r.adjusted(0, 0, 1, 1));
    return true;
}

// Only schedules a paint event; Qt merges several requests into one. A request made while
// m_drawAllowed is false is dropped, not kept for later.
void CGridCtrl::Invalidate()
{
    if (m_window && m_drawAllowed)
        m_window->viewport()->update();
}

void CGridCtrl::InvalidateRect(const QRect& r)
{
    if (m_window && m_drawAllowed)
        m_window->viewport()->update(r);
}
