// Cell geometry, scrolling, automatic sizing and the wheel setting.

#include "grid/CGridCtrl.h"

#include "grid/CTitleTip.h"
#include "grid/GridWindow.h"
#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

using namespace grid;

// Converts between cells and client pixels, keeps the scroll ranges in step and sizes the columns
// and rows. Scroll positions are pixel offsets; the first scrolled cell worked out from them is
// where the origin, hit-test and visibility calculations start, after the fixed headings. Scroll
// commands go through ScrollBy to SetScrollPosition, which limits the position and tells the
// window. Changes to sizes or to the client area have to be followed by UpdateScrollBars, because
// pages, ranges and positions are stored and not worked out on demand.
GridCellId CGridCtrl::GetFirstScrolledCell() const
{
    GridCellId cell(m_fixedRowCount, m_fixedColCount);
    // Columns are skipped until their widths cover the scroll position, so a partly scrolled
    // column counts as gone and the view snaps to column edges. With widths of 50 and a position
    // of 60, x runs 0, 50, 100 and two columns are skipped. The loop stops at the last column,
    // however large the position is.
    for (int x = 0; x < m_hScrollPos && cell.col < m_colCount - 1; ++cell.col)
        x += m_colWidths[std::size_t(cell.col)];
    for (int y = 0; y < m_vScrollPos && cell.row < m_rowCount - 1; ++cell.row)
        y += m_rowHeights[std::size_t(cell.row)];
    return cell;
}

// Fails for an invalid cell or one scrolled off at the top or left, and then leaves *p alone. A
// cell beyond the right or bottom edge still gets an origin, outside the client area.
bool CGridCtrl::GetCellOrigin(int row, int col, QPoint* p) const
{
    if (!IsValidCell(row, col) || !p)
        return false;
    const GridCellId top = GetFirstScrolledCell();
    // Headings do not scroll, so each axis is tested on its own: a heading in row 0 still fails
    // when its column is scrolled away.
    if ((row >= m_fixedRowCount && row < top.row) || (col >= m_fixedColCount && col < top.col))
        return false;
    int x = 0;
    if (col < m_fixedColCount) {
        for (int c = 0; c < col; ++c)
            x += m_colWidths[std::size_t(c)];
    } else {
        // Scrolled columns are laid out directly after the fixed ones. With 40 pixels of fixed
        // columns and column 3 first in view, column 5 starts at 40 plus the widths of columns 3
        // and 4.
        x = GetFixedColumnsWidth();
        for (int c = top.col; c < col; ++c)
            x += m_colWidths[std::size_t(c)];
    }
    int y = 0;
    if (row < m_fixedRowCount) {
        for (int r = 0; r < row; ++r)
            y += m_rowHeights[std::size_t(r)];
    } else {
        y = GetFixedRowsHeight();
        for (int r = top.row; r < row; ++r)
            y += m_rowHeights[std::size_t(r)];
    }
    *p = QPoint(x, y);
    return true;
}

// A QRect built from two points includes both corners, hence the 1 taken off: a 50 pixel column at
// x = 40 ends at 89, and width() gives 50 again.
bool CGridCtrl::GetCellRect(int row, int col, QRect* r) const
{
    QPoint p;
    if (!r || !GetCellOrigin(row, col, &p))
        return false;
    *r = QRect(p, QPoint(p.x() + GetColumnWidth(col) - 1, p.y() + GetRowHeight(row) - 1));
    return true;
}

bool CGridCtrl::GetTextRect(int row, int col, QRect* r) const
{
    // No image list: the text has the whole cell.
    return GetCellRect(row, col, r);
}

// Both corner cells need an origin, so a range that begins above or left of the first scrolled
// cell fails even if the rest of it is in view.
bool CGridCtrl::GetCellRangeRect(const GridCellRange& range, QRect* r) const
{
    QPoint first, last;
    if (!r || !GetCellOrigin(range.GetMinRow(), range.GetMinCol(), &first) ||
        !GetCellOrigin(range.GetMaxRow(), range.GetMaxCol(), &last))
        return false;
    *r = QRect(first, QPoint(last.x() + GetColumnWidth(range.GetMaxCol()), last.y() + GetRowHeight(range.GetMaxRow())));
    return true;
}

// Row and column are found independently, so one of them can be valid while the other is not.
// Callers have to check the result with IsValidCellId. A point beyond the last row or column
// leaves that index as GridCellId's constructor set it.
GridCellId CGridCtrl::GetCellFromPoint(QPoint pt, bool allowFixed) const
{
    const GridCellId top = GetFirstScrolledCell();
    const int fixedW = GetFixedColumnsWidth();
    const int fixedH = GetFixedRowsHeight();
    GridCellId cell;
    // Without allowFixed, a point over the headings counts as outside on that axis, just like a
    // negative coordinate.
    if (pt.x() < 0 || (!allowFixed && pt.x() < fixedW)) {
        cell.col = -1;
    } else if (pt.x() < fixedW) {
        int x = 0;
        for (int c = 0; c < m_fixedColCount; ++c) {
            x += m_colWidths[std::size_t(c)];
            if (x > pt.x()) {
                cell.col = c;
                break;
            }
        }
    } else {
        int x = fixedW;
        for (int c = top.col; c < m_colCount; ++c) {
            x += m_colWidths[std::size_t(c)];
            // The comparison is strict, so a point exactly on a boundary belongs to the next
            // column and a column of zero width is never hit. From x = 0 with widths 50 and 50,
            // point 50 gives the second column.
            if (x > pt.x()) {
                cell.col = c;
                break;
            }
        }
    }
    if (pt.y() < 0 || (!allowFixed && pt.y() < fixedH)) {
        cell.row = -1;
    } else if (pt.y() < fixedH) {
        int y = 0;
        for (int r = 0; r < m_fixedRowCount; ++r) {
            y += m_rowHeights[std::size_t(r)];
            if (y > pt.y()) {
                cell.row = r;
                break;
            }
        }
    } else {
        int y = fixedH;
        for (int r = top.row; r < m_rowCount; ++r) {
            y += m_rowHeights[std::size_t(r)];
            if (y > pt.y()) {
                cell.row = r;
                break;
            }
        }
    }
    return cell;
}

// Covers the scrolled cells only, not the headings, and includes a last row or column that is
// partly cut off. GetFullyVisibleCellRange leaves such a cell out.
GridCellRange CGridCtrl::GetVisibleCellRange(QRect* rect) const
{
    const GridCellId top = GetFirstScrolledCell();
    int bottom = GetFixedRowsHeight();
    int lastRow = top.row;
    for (int r = top.row; r < m_rowCount; ++r) {
        bottom += m_rowHeights[std::size_t(r)];
        lastRow = r;
        if (bottom >= m_clientSize.height()) {
            bottom = m_clientSize.height();
            break;
        }
    }
    int right = GetFixedColumnsWidth();
    int lastCol = top.col;
    for (int c = top.col; c < m_colCount; ++c) {
        right += m_colWidths[std::size_t(c)];
        lastCol = c;
        if (right >= m_clientSize.width()) {
            right = m_clientSize.width();
            break;
        }
    }
    // The optional rectangle starts at the client origin, so unlike the returned range it takes in
    // the headings. It ends at the last cell or at the client edge, whichever comes first.
    if (rect)
        *rect = QRect(QPoint(0, 0), QPoint(right, bottom));
    // When all rows are fixed, the first scrolled row equals the row count and the loop above
    // never runs; the limit brings the end back to the last real index.
    return {top.row, top.col, std::min(lastRow, m_rowCount - 1), std::min(lastCol, m_colCount - 1)};
}

GridCellRange CGridCtrl::GetFullyVisibleCellRange() const
{
    const GridCellId top = GetFirstScrolledCell();
    int bottom = GetFixedRowsHeight();
    int lastRow = top.row;
    for (int r = top.row; r < m_rowCount; ++r) {
        bottom += m_rowHeights[std::size_t(r)];
        lastRow = r;
        if (bottom >= m_clientSize.height()) {
            // A row that ends exactly at the edge still counts; one that passes it is dropped.
            // With a height of 100, a heading of 20 and rows of 30, the ends are 50, 80 and 110,
            // so the third row is left out. If not even the first scrolled row fits, the range
            // ends before it starts.
            if (bottom > m_clientSize.height() && r != 0)
                --lastRow;
            break;
        }
    }
    int right = GetFixedColumnsWidth();
    int lastCol = top.col;
    for (int c = top.col; c < m_colCount; ++c) {
        right += m_colWidths[std::size_t(c)];
        lastCol = c;
        if (right >= m_clientSize.width()) {
            if (right > m_clientSize.width() && c != 0)
                --lastCol;
            break;
        }
    }
    return {top.row, top.col, std::min(lastRow, m_rowCount - 1), std::min(lastCol, m_colCount - 1)};
}

// Tests the cell's origin only, so a cell cut off by the right or bottom edge counts as visible.
bool CGridCtrl::IsCellVisible(int row, int col) const
{
    if (!IsWindow() || !IsValidCell(row, col))
        return false;
    const GridCellId top = GetFirstScrolledCell();
    if ((row >= m_fixedRowCount && row < top.row) || (col >= m_fixedColCount && col < top.col))
        return false;
    int x = col < m_fixedColCount ? 0 : GetFixedColumnsWidth();
    for (int c = col < m_fixedColCount ? 0 : top.col; c < col; ++c)
        x += m_colWidths[std::size_t(c)];
    if (x > m_clientSize.width())
        return false;
    int y = row < m_fixedRowCount ? 0 : GetFixedRowsHeight();
    for (int r = row < m_fixedRowCount ? 0 : top.row; r < row; ++r)
        y += m_rowHeights[std::size_t(r)];
    return y <= m_clientSize.height();
}

// Measures with the grid's own font, whereas GetCellExtent uses the font of the item. The margin
// is added on both sides.
QSize CGridCtrl::GetTextExtent(const QString& text, bool semibold) const
{
    QFont f = m_font;
    if (semibold)
        f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(text) + 2 * m_margin, fm.height() + 2 * m_margin};
}

// The size a cell needs, as the AutoSize methods use it. The width gets four margins, the height
// two.
QSize CGridCtrl::GetCellExtent(int row, int col, QPainter*) const
{
    QFont f = *GetItemFont(row, col);
    // Fixed cells are measured in semibold, which can run wider than the normal weight. The font
    // is a copy, so the item keeps its own.
    if (IsCellFixed(row, col))
        f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const QString text = GetItemText(row, col);
    QSize size(fm.horizontalAdvance(text), fm.height());
    return {size.width() + 4 * m_margin, size.height() + 2 * m_margin};
}

// ---------------------------------------------------------------- scroll bars

void CGridCtrl::UpdateScrollBars()
{
    // While drawing is off or there is no window, the old ranges stay as they are, so this has to
    // be called again once both are back.
    if (!m_drawAllowed || !IsWindow())
        return;
    const int w = m_clientSize.width() - GetFixedColumnsWidth();
    const int h = m_clientSize.height() - GetFixedRowsHeight();
    // With no room beside the headings, or no cell that fits completely, there is no usable page
    // size and the earlier values are kept.
    if (w <= 0 || h <= 0 || !IsValidRange(GetFullyVisibleCellRange()))
        return;
    m_hPage = w;
    m_vPage = h;
    const int nonFixedH = GetTotalHeight() - GetFixedRowsHeight();
    const int nonFixedW = GetTotalWidth() - GetFixedColumnsWidth();
    // A range runs from 0 to the content size less one, so 500 pixels of rows give 499. Content
    // that fits the page gives 0, which SetScrollPosition takes as not scrollable.
    m_vScrollMax = nonFixedH > m_vPage ? nonFixedH - 1 : 0;
    m_hScrollMax = nonFixedW > m_hPage ? nonFixedW - 1 : 0;
    // Positions stay inside the new ranges.
    SetScrollPosition(SB_HORZ, m_hScrollPos, false);
    SetScrollPosition(SB_VERT, m_vScrollPos, false);
    if (m_window)
        m_window->SyncScrollBars();
}

// The tracked position is one value for both bars: the last one a thumb command stored in
// ScrollBy.
int CGridCtrl::GetScrollPosition(int bar, bool track) const
{
    if (track)
        return m_trackPos;
    return bar == SB_HORZ ? m_hScrollPos : m_vScrollPos;
}

void CGridCtrl::SetScrollPosition(int bar, int pos, bool)
{
    // As a scroll bar does: the position never passes range end - page + 1.
    const int max = bar == SB_HORZ ? m_hScrollMax : m_vScrollMax;
    const int page = bar == SB_HORZ ? m_hPage : m_vPage;
    // With a maximum of 499 and a page of 200, the highest position is 300, where the last page
    // ends with the content. The inner limit of 0 keeps the bounds in order for std::clamp when
    // the page is larger than the range.
    const int top = max > 0 ? std::max(0, max - page + 1) : 0;
    pos = std::clamp(pos, 0, top);
    (bar == SB_HORZ ? m_hScrollPos : m_vScrollPos) = pos;
    if (m_window)
        m_window->SyncScrollBars();
}

void CGridCtrl::ScrollBy(int bar, int code, int trackPos)
{
    // Taking the focus ends an in-place edit, so this comes before the cells move under the
    // editor.
    TakeFocus();
    if (m_titleTip)
        m_titleTip->Hide();
    const bool horz = bar == SB_HORZ;
    const int p = GetScrollPosition(bar);
    const int max = horz ? m_hScrollMax : m_vScrollMax;
    const GridCellId t = GetFirstScrolledCell();
    const QRect r = GetClientRect();
    const int fixed = horz ? GetFixedColumnsWidth() : GetFixedRowsHeight();
    const int extent = horz ? r.width() : r.height();
    auto size = [&](int index) { return horz ? GetColumnWidth(index) : GetRowHeight(index); };
    const int tIndex = horz ? t.col : t.row;
    const int fixedCount = horz ? m_fixedColCount : m_fixedRowCount;
    // In the Windows API the left and right codes have the same values as the up and down ones, so
    // one switch serves both bars.
    switch (code) {
    case SB_LINEUP:
        // The step back is the size of the cell about to reappear, the one before the first
        // scrolled cell. The index test makes sure that it is not a heading.
        if (p > 0 && tIndex > fixedCount) {
            const int d = size(tIndex - 1);
            SetScrollPosition(bar, std::max(0, p - d));
            Invalidate();
        }
        break;
    case SB_LINEDOWN:
        if (p < max) {
            const int d = size(tIndex);
            SetScrollPosition(bar, p + d);
            // SetScrollPosition may hold the position at the end of the range, and then there is
            // nothing to repaint.
            if (GetScrollPosition(bar) != p)
                Invalidate();
        }
        break;
    case SB_PAGEUP:
        if (p > 0) {
            // A page is the client size without the headings, since they stay in place.
            SetScrollPosition(bar, std::max(0, p - (extent - fixed)));
            Invalidate();
        }
        break;
    case SB_PAGEDOWN:
        if (p < max) {
            SetScrollPosition(bar, std::min(max, p + (extent - fixed)));
            Invalidate();
        }
        break;
    case SB_TOP:
        if (p > 0) {
            SetScrollPosition(bar, 0);
            Invalidate();
        }
        break;
    case SB_BOTTOM:
        if (p < max) {
            // The maximum lies beyond the last allowed position on purpose; SetScrollPosition
            // brings it down to the start of the last full page.
            SetScrollPosition(bar, max);
            Invalidate();
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        m_trackPos = trackPos;
        SetScrollPosition(bar, GetScrollPosition(bar, true));
        // Cells are placed from the first scrolled cell, not from the pixel position, so a thumb
        // movement that stays within one cell changes nothing on screen.
        if (GetFirstScrolledCell() != t)
            Invalidate();
        break;
    default: break;
    }
}

void CGridCtrl::OnHScroll(int code, int trackPos) { ScrollBy(SB_HORZ, code, trackPos); }
void CGridCtrl::OnVScroll(int code, int trackPos) { ScrollBy(SB_VERT, code, trackPos); }

void CGridCtrl::OnMouseWheel(int delta)
{
    // More steps than the grid has rows cannot move it further, so one message
    // never posts more than that, however large its delta.
    const long long most = std::max(m_rowCount, 1);
    // A setting of -1 stands for one page per notch instead of a number of lines.
    if (m_wheelLines == -1) {
        // The division drops incomplete notches: at 120 units per notch, a delta of 60 moves
        // nothing and 240 moves two pages.
        const long long notches = std::min(std::llabs(static_cast<long long>(delta) / WHEEL_DELTA), most);
        for (long long i = 0; i < notches; ++i)
            PostToSelf([this, delta] { OnVScroll(delta > 0 ? SB_PAGEUP : SB_PAGEDOWN); });
    } else {
        // Multiplying first lets a part of a notch count: 60 units at 3 lines give 180 / 120,
        // which is one line. The wider type keeps the product from overflowing.
        const long long lines = std::min(std::llabs(static_cast<long long>(delta) * m_wheelLines / WHEEL_DELTA), most);
        for (long long i = 0; i < lines; ++i)
            PostToSelf([this, delta] { OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN); });
    }
}

// Scrolls one line for each column or row between the visible range and the target. The range is
// read once, before anything moves: if column 6 is the last in view and column 9 is wanted, three
// steps are made.
void CGridCtrl::EnsureVisible(int row, int col)
{
    const GridCellRange v = GetVisibleCellRange();
    for (int c = v.GetMaxCol(); c < col; ++c)
        OnHScroll(SB_LINERIGHT);
    for (int c = v.GetMinCol(); c > col; --c)
        OnHScroll(SB_LINELEFT);
    for (int r = v.GetMaxRow(); r < row; ++r)
        OnVScroll(SB_LINEDOWN);
    for (int r = v.GetMinRow(); r > row; --r)
        OnVScroll(SB_LINEUP);
    QRect cell;
    // The visible range counts a cell that is partly cut off, so the target may still run past the
    // edge after the loops. One more step is made on that axis.
    if (GetCellRect(row, col, &cell)) {
        if (cell.right() > m_clientSize.width())
            OnHScroll(SB_LINERIGHT);
        if (cell.bottom() > m_clientSize.height())
            OnVScroll(SB_LINEDOWN);
    }
}

// ---------------------------------------------------------------- sizing

bool CGridCtrl::AutoSizeColumn(int col)
{
    if (col < 0 || col >= m_colCount)
        return false;
    // Starts from zero, so a column can shrink as well as grow. All rows are measured, headings
    // included.
    int width = 0;
    for (int r = 0; r < m_rowCount; ++r)
        width = std::max(width, GetCellExtent(r, col).width());
    m_colWidths[std::size_t(col)] = width;
    UpdateScrollBars();
    return true;
}

// The row counterpart of AutoSizeColumn; an index out of range changes nothing and returns false.
bool CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return false;
    int height = 0;
    for (int c = 0; c < m_colCount; ++c)
        height = std::max(height, GetCellExtent(row, c).height());
    m_rowHeights[std::size_t(row)] = height;
    UpdateScrollBars();
    return true;
}

// Each column updates the scroll bars for itself. Unlike AutoSize, this asks for no repaint.
void CGridCtrl::AutoSizeColumns()
{
    for (int c = 0; c < m_colCount; ++c)
        AutoSizeColumn(c);
}

void CGridCtrl::AutoSizeRows()
{
    for (int r = 0; r < m_rowCount; ++r)
        AutoSizeRow(r);
}

// Measures each cell once and uses the result for both its column and its row, which saves the
// second pass that AutoSizeColumns and AutoSizeRows would need together.
void CGridCtrl::AutoSize()
{
    // The loop below only ever raises a size, so the old ones have to be cleared first.
    std::fill(m_colWidths.begin(), m_colWidths.end(), 0);
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), 0);
    for (int r = 0; r < m_rowCount; ++r)
        for (int c = 0; c < m_colCount; ++c) {
            const QSize s = GetCellExtent(r, c);
            m_colWidths[std::size_t(c)] = std::max(m_colWidths[std::size_t(c)], s.width());
            m_rowHeights[std::size_t(r)] = std::max(m_rowHeights[std::size_t(r)], s.height());
        }
    if (m_drawAllowed) {
        UpdateScrollBars();
        Invalidate();
    }
}

namespace {
// Shares `spare` pixels out over the sizes, the remainder going to the first ones.
void stretch(std::vector<int>& sizes, int spare)
{
    const int count = int(sizes.size());
    if (count == 0)
        return;
    // Integer division rounds towards zero, for negative values too, so what is left over is
    // always smaller than the count.
    const int each = spare / count;
    for (int& s : sizes)
        s += each;
    if (spare <= 0) {
        // For -7 pixels over 3 sizes, each loses 2 and the first loses 1 more: -3, -2, -2.
        const int rest = (-spare) % count;
        for (int i = 0; i < rest; ++i)
            sizes[std::size_t(i)] -= 1;
    } else {
        // For 8 pixels over 3 sizes, each gains 2 and the first two gain 1 more: 3, 3, 2.
        const int rest = spare % count;
        for (int i = 0; i < rest; ++i)
            sizes[std::size_t(i)] += 1;
    }
}
} // namespace

// The spare width is measured against all columns, fixed ones included, and is negative when they
// are wider than the client area, so this shrinks as well as stretches.
void CGridCtrl::StretchColumnsToClient()
{
    if (m_colCount < 1)
        return;
    stretch(m_colWidths, GetClientRect().width() - GetTotalWidth());
    if (m_drawAllowed)
        Invalidate();
}

void CGridCtrl::StretchRowsToClient()
{
    if (m_rowCount < 1)
        return;
    stretch(m_rowHeights, GetClientRect().height() - GetTotalHeight());
    if (m_drawAllowed)
        Invalidate();
}

void CGridCtrl::StretchToClient()
{
    StretchColumnsToClient();
    StretchRowsToClient();
    // The second run fits the columns to the client width as it stands after the rows were
    // changed. If the width is the same, the spare is 0 and nothing moves.
    StretchColumnsToClient();
}

int CGridCtrl::GetMouseScrollLines() const
{
    // The desktop's own setting, as the platform theme gives it; the program's
    // settings file is no place for it. Bounded, so no setting makes a notch an
    // overflow or an endless run of scroll steps.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return kDefaultWheelLines;
    return std::clamp(QApplication::wheelScrollLines(), 1, kMaxWheelLines);
}

void CGridCtrl::OnSize(QSize client)
{
    static bool inSize = false; // one per process, as the window procedure had it
    // Updating the scroll bars can resize the client area and lead back here; the nested call
    // returns before it stores its size.
    if (inSize)
        return;
    inSize = true;
    // Stored before UpdateScrollBars, which works from this value, and stored even when there is
    // no window yet.
    m_clientSize = client;
    if (IsWindow()) {
        // Taking the focus ends an in-place edit; without one the focus stays where
        // the dialog put it.
        if (m_editor)
            TakeFocus();
        UpdateScrollBars();
    }
    inSize = false;
}
