// Focus, selection, mouse, keyboard, the popup menu and the notifications.

#include "grid/CGridCtrl.h"

#include "grid/GridWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

using namespace grid;

// Turns mouse, key and timer events into focus moves, selections, resizing, edits and messages to
// the owner. A button press sets m_mouseMode, OnSelecting picks the selection method by that mode,
// and the release finishes the operation and goes back to idle. Arrow and paging keys borrow a
// selecting mode for a moment and take the same path. The selection methods all end in
// SetSelectedRange, which works through the item states and the map of selected cells.
// Notifications are direct calls whose result can matter, and a grid without an owner gets 0;
// clicks and menu choices go through PostCommandToOwner.
plat::LParam CGridCtrl::SendMessageToParent(int row, int col, int code) const
{
    if (!m_owner)
        return 0;
    GridNotify nm;
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = m_ctrlId;
    nm.hdr.code = code;
    nm.row = row;
    nm.col = col;
    return m_owner->OnGridNotify(nm);
}

// ---------------------------------------------------------------- focus

void CGridCtrl::RedrawFocusHeadings(const GridCellId& cell, bool colChanged, bool rowChanged)
{
    // The headings above depend on the column and those at the side on the row, so a move along
    // one row needs only the column headings redrawn.
    if (colChanged)
        for (int r = 0; r < m_fixedRowCount; ++r)
            RedrawCell(r, cell.col);
    if (rowChanged)
        for (int c = 0; c < m_fixedColCount; ++c)
            RedrawCell(cell.row, c);
}

// The focus mark. Without editing the focus cell shows as selected; its
// read-only and modified marks stay, so focusing a cell never makes it editable.
void CGridCtrl::MarkFocused(const GridCellId& cell)
{
    // In a grid that is not editable the state is replaced, not extended, so CellFocused and any
    // other mark not named below are dropped.
    const unsigned old = GetItemState(cell.row, cell.col);
    if (m_editable)
        SetItemState(cell.row, cell.col, old | CellFocused);
    else
        SetItemState(cell.row, cell.col, CellSelected | (old & (CellReadOnly | CellModified)));
}

// Returns the cell that had the focus before. An invalid cell is allowed and leaves the grid
// without a focus cell.
GridCellId CGridCtrl::SetFocusCellId(GridCellId cell)
{
    // Focusing the same cell again restores its marks and redraws it, but the owner is not
    // notified.
    if (cell == m_focusCell) {
        if (IsValidCellId(cell)) {
            MarkFocused(cell);
            RedrawCellId(cell);
            RedrawFocusHeadings(cell, true, true);
        }
        return m_focusCell;
    }
    const GridCellId previous = m_focusCell;
    // Set before the messages go out, so an owner that asks during LVN_ITEMCHANGING already finds
    // the new focus cell.
    m_focusCell = cell;
    if (IsValidCellId(previous)) {
        SendMessageToParent(previous.row, previous.col, LVN_ITEMCHANGING);
        // Only the focus mark goes; whether the old cell stays selected is left to the selection
        // methods.
        SetItemState(previous.row, previous.col, GetItemState(previous.row, previous.col) & ~CellFocused);
        RedrawCellId(previous);
        RedrawFocusHeadings(previous, previous.col != cell.col, previous.row != cell.row);
    }
    if (IsValidCellId(cell)) {
        MarkFocused(cell);
        RedrawCellId(cell);
        RedrawFocusHeadings(cell, previous.col != cell.col, previous.row != cell.row);
        SendMessageToParent(cell.row, cell.col, LVN_ITEMCHANGED);
    }
    return previous;
}

// ---------------------------------------------------------------- selection

bool CGridCtrl::IsCellSelected(int row, int col) const
{
    return m_selectedCells.count(SelectionKey(row, col)) != 0;
}

// Replaces the selection in three steps: unselect everything, bring back the cells kept by a
// Ctrl+click, then add the range. An invalid range skips the last step. With selection disabled
// nothing happens, so existing marks stay too.
void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool)
{
    if (!m_selectionEnabled)
        return;
    const GridCellRange range(minRow, minCol, maxRow, maxCol);
    const bool valid = IsValidRange(range);
    const auto old = m_selectedCells; // unselecting edits the map
    for (const auto& [key, cell] : old) {
        if (!IsValidCellId(cell))
            continue;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~CellSelected);
        if (!valid || !range.InRange(cell.row, cell.col))
            InvalidateCell(cell);
    }
    // With single-row selection the kept cells are not restored, or more than one row could be
    // selected.
    if (!m_singleRowSelect) {
        for (const auto& [key, cell] : m_prevSelectedCells) {
            if (!IsValidCellId(cell))
                continue;
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | CellSelected);
            InvalidateCell(cell);
        }
    }
    if (valid) {
        for (int r = minRow; r <= maxRow; ++r)
            for (int c = minCol; c <= maxCol; ++c) {
                const unsigned st = GetItemState(r, c);
                // Cells just restored from the kept selection are marked already and are passed
                // over.
                if (!(st & CellSelected)) {
                    SetItemState(r, c, st | CellSelected);
                    InvalidateCell(GridCellId(r, c));
                }
            }
    }
}

GridCellRange CGridCtrl::GetSelectedCellRange() const
{
    // Starts inside out so that the first cell sets all four limits; with nothing selected it
    // comes back this way, with its minimum above its maximum. The result is a bounding box: cells
    // (2,1) and (5,3) give rows 2 to 5 and columns 1 to 3, selected or not.
    GridCellRange r(m_rowCount, m_colCount, -1, -1);
    for (const auto& [key, cell] : m_selectedCells) {
        r.SetMinRow(std::min(r.GetMinRow(), cell.row));
        r.SetMinCol(std::min(r.GetMinCol(), cell.col));
        r.SetMaxRow(std::max(r.GetMaxRow(), cell.row));
        r.SetMaxCol(std::max(r.GetMaxCol(), cell.col));
    }
    return r;
}

void CGridCtrl::ClearSelection()
{
    // Only unselects: cells kept from before a Ctrl+click do not come back.
    m_prevSelectedCells.clear();
    // The -1 coordinates make an invalid range, which unselects without adding anything.
    SetSelectedRange(-1, -1, -1, -1);
    SetFocusCell(-1, -1);
}

void CGridCtrl::SelectAllCells()
{
    if (!m_selectionEnabled)
        return;
    SetSelectedRange(m_fixedRowCount, m_fixedColCount, m_rowCount - 1, m_colCount - 1);
}

void CGridCtrl::SelectColumns(GridCellId cell)
{
    if (!m_selectionEnabled || !IsValidCellId(cell) || cell.col < m_fixedColCount)
        return;
    // Runs from the column where the selection began to this one, in either direction: start 4 and
    // cell 2 give columns 2 to 4, over all rows below the headings.
    SetSelectedRange(m_fixedRowCount, std::min(m_selectionStart.col, cell.col), m_rowCount - 1,
                     std::max(m_selectionStart.col, cell.col));
}

void CGridCtrl::SelectRows(GridCellId cell)
{
    if (!m_selectionEnabled || !IsValidCellId(cell) || cell.row < m_fixedRowCount)
        return;
    // Single-row selection ignores the start cell, so the selected row simply follows the given
    // cell.
    if (m_listMode && m_singleRowSelect)
        SetSelectedRange(cell.row, m_fixedColCount, cell.row, m_colCount - 1);
    else
        SetSelectedRange(std::min(m_selectionStart.row, cell.row), m_fixedColCount,
                         std::max(m_selectionStart.row, cell.row), m_colCount - 1);
}

void CGridCtrl::SelectCells(GridCellId cell)
{
    if (!m_selectionEnabled || !IsValidCellId(cell) || cell.row < m_fixedRowCount || cell.col < m_fixedColCount)
        return;
    // The start cell can lie on any side of the current one, so the corners are put in order
    // before the loops in SetSelectedRange see them.
    SetSelectedRange(std::min(m_selectionStart.row, cell.row), std::min(m_selectionStart.col, cell.col),
                     std::max(m_selectionStart.row, cell.row), std::max(m_selectionStart.col, cell.col));
}

// Does nothing in modes that are not for selecting, idle included, so callers need to set the mode
// first.
void CGridCtrl::OnSelecting(const GridCellId& cell)
{
    switch (m_mouseMode) {
    case MouseSelectAll: SelectAllCells(); break;
    case MouseSelectColumns: SelectColumns(cell); break;
    case MouseSelectRows: SelectRows(cell); break;
    case MouseSelectCells: SelectCells(cell); break;
    default: break;
    }
}

// ---------------------------------------------------------------- header clicks

void CGridCtrl::OnHeaderRowClick(GridCellId cell)
{
    if (!IsValidCellId(cell))
        return;
    if (!m_listMode) {
        // A click where the fixed rows and fixed columns meet selects everything; elsewhere in the
        // heading it selects the column.
        m_mouseMode = cell.col < m_fixedColCount ? MouseSelectAll : MouseSelectColumns;
        OnSelecting(cell);
    } else if (m_sortOnHeaderClick) {
        // Qt stacks override cursors, so each one set needs its own restore below.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A further click on the sorted column reverses the order; another column starts
        // ascending.
        if (cell.col == m_sortColumn)
            m_sortAscending = !m_sortAscending;
        else {
            m_sortAscending = true;
            m_sortColumn = cell.col;
        }
        SortRowsByText(m_sortColumn, m_sortAscending);
        Invalidate();
        QGuiApplication::restoreOverrideCursor();
    }
}

void CGridCtrl::OnHeaderColumnClick(GridCellId cell)
{
    if (!IsValidCellId(cell))
        return;
    m_mouseMode = cell.row < m_fixedRowCount ? MouseSelectAll : MouseSelectRows;
    OnSelecting(cell);
}

// Only the heading area has column dividers. A point past the last column has no cell origin and
// gives false.
bool CGridCtrl::IsOverColumnDivider(QPoint pt) const
{
    if (pt.y() >= GetFixedRowsHeight())
        return false;
    const GridCellId cell = GetCellFromPoint(pt, true);
    QPoint origin;
    if (!GetCellOriginId(cell, &origin))
        return false;
    const int x = pt.x() - origin.x();
    // Both edges of the cell count, since a divider belongs to the cells on either side. With a
    // range of 3 and a width of 50, x from 0 to 3 and from 47 upwards match. Column 0 has no
    // divider on its left.
    return (x <= m_resizeCaptureRange && cell.col != 0) ||
           (GetColumnWidth(cell.col) - x <= m_resizeCaptureRange);
}

// The same test turned on its side: dividers between rows lie within the fixed columns, and row 0
// has none above it.
bool CGridCtrl::IsOverRowDivider(QPoint pt) const
{
    if (pt.x() >= GetFixedColumnsWidth())
        return false;
    const GridCellId cell = GetCellFromPoint(pt, true);
    QPoint origin;
    if (!GetCellOriginId(cell, &origin))
        return false;
    const int y = pt.y() - origin.y();
    return (y <= m_resizeCaptureRange && cell.row != 0) || (GetRowHeight(cell.row) - y <= m_resizeCaptureRange);
}

// ---------------------------------------------------------------- mouse

void CGridCtrl::OnLButtonDown(unsigned flags, QPoint pt)
{
    // Read before TakeFocus changes the answer. It keeps the click that first brings the focus to
    // the grid from starting a drag.
    const bool hadFocus = m_window && m_window->hasFocus();
    m_mouseMode = MouseSelectRows;
    m_downPoint = pt;
    m_downCell = GetCellFromPoint(pt, true);
    // A press on row 0 ends here without moving focus or selection. m_downCell is kept, so the
    // release still posts BN_CLICKED for it.
    if (m_downCell.row == 0)
        return;
    if (m_downCell.col == 0)
        m_downCell.col = 1; // a click on the number picks the row's name
    if (!IsValidCellId(m_downCell))
        return;
    // With Shift the selection extends from the current focus cell, which must be read before the
    // focus is cleared below.
    m_selectionStart = (flags & MK_SHIFT) ? m_focusCell : m_downCell;
    TakeFocus();
    // Clearing the focus first makes the next call see a change, so the owner gets LVN_ITEMCHANGED
    // even when the same cell is clicked again.
    SetFocusCell(-1, -1);
    SetFocusCellId(m_downCell);
    // The clicked cell shows as selected; its read-only and modified marks stay.
    SetItemState(m_downCell.row, m_downCell.col,
                 CellSelected | (GetItemState(m_downCell.row, m_downCell.col) & (CellReadOnly | CellModified)));
    Invalidate();
    // Returns before OnSelecting, so other selected cells stay as they are for the drag. If the
    // button comes up while the mode is still MousePrepareDrag, OnLButtonUp clears the selection.
    if (m_dragDropAllowed && hadFocus && (GetItemState(m_downCell.row, m_downCell.col) & CellSelected)) {
        m_mouseMode = MousePrepareDrag;
        return;
    }
    m_capture = true;
    m_prevSelectedCells.clear();
    // With Ctrl the current selection, which by now includes the clicked cell, is kept for
    // SetSelectedRange to bring back. This has to happen before OnSelecting, which unselects
    // everything.
    if (flags & MK_CONTROL)
        m_prevSelectedCells = m_selectedCells;
    if (m_downCell.row < m_fixedRowCount) {
        OnHeaderRowClick(m_downCell);
    } else if (m_downCell.col < m_fixedColCount) {
        return;
    } else {
        m_mouseMode = m_listMode ? MouseSelectRows : MouseSelectCells;
        OnSelecting(m_downCell);
    }
}

// Completes whatever the press began, going by m_mouseMode, and then returns to idle. A selection
// needs no work here, as it was made along the way.
void CGridCtrl::OnLButtonUp(unsigned, QPoint pt)
{
    if (m_capture) {
        m_capture = false;
        m_timerId = 0;
    }
    switch (m_mouseMode) {
    // The double click only prepared the edit; it opens on this release.
    case MousePrepareEdit: BeginCellEdit(m_focusCell.row, m_focusCell.col, VK_LBUTTON); break;
    case MousePrepareDrag: ClearSelection(); break;
    case MouseSizingColumn:
        // The new width is applied on release and only if the pointer moved. It is the distance
        // from the column's left edge: with the edge at 120, a release at 180 gives 60 and one at
        // 100 gives 0.
        if (pt != m_downPoint) {
            QPoint origin;
            if (GetCellOriginId(m_downCell, &origin)) {
                SetColumnWidth(m_downCell.col, std::max(0, pt.x() - origin.x()));
                UpdateScrollBars();
                Invalidate();
            }
        }
        break;
    case MouseSizingRow:
        if (pt != m_downPoint) {
            QPoint origin;
            if (GetCellOriginId(m_downCell, &origin)) {
                SetRowHeight(m_downCell.row, std::max(0, pt.y() - origin.y()));
                UpdateScrollBars();
                Invalidate();
            }
        }
        break;
    default: break;
    }
    m_mouseMode = MouseIdle;
    // Packed as a Windows WM_COMMAND: the control id in the low 16 bits and the notification code
    // above. The mask keeps a negative id from filling the upper bits; -1 becomes 65535.
    if (IsValidCellId(m_downCell))
        PostCommandToOwner(plat::WParam(unsigned(m_ctrlId) & 0xFFFF) | (plat::WParam(BN_CLICKED) << 16),
                           reinterpret_cast<plat::LParam>(this));
}

void CGridCtrl::OnLButtonDblClk(unsigned, QPoint pt)
{
    const GridCellId cell = GetCellFromPoint(pt, true);
    // The first click must be over, with the mode back to idle, or the double click is ignored.
    if (!IsValidCellId(cell) || m_mouseMode != MouseIdle)
        return;
    if (m_editable) {
        // The press before it must also have been on a cell outside the headings.
        if (IsValidCellId(m_downCell) && m_downCell.row >= m_fixedRowCount && m_downCell.col >= m_fixedColCount) {
            TakeFocus();
            m_capture = true;
            // A double click that lands on a heading is moved to the nearest cell outside it.
            SetFocusCell(std::max(cell.row, m_fixedRowCount), std::max(cell.col, m_fixedColCount));
            m_mouseMode = MousePrepareEdit;
        }
        return;
    }
    // A grid that is not editable reacts only on a row's headings and its first ordinary column,
    // and also tells the owner with NM_DBLCLK.
    if (cell.row >= m_fixedRowCount && cell.col <= m_fixedColCount) {
        BeginCellEdit(cell.row, cell.col, VK_LBUTTON);
        // Assigned directly, so none of the marks and messages of SetFocusCellId come with it.
        m_focusCell = m_downCell;
        SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
    }
}

void CGridCtrl::OnRButtonDown(unsigned flags, QPoint pt)
{
    m_mouseMode = MouseSelectRows;
    m_downPoint = pt;
    m_downCell = GetCellFromPoint(pt, true);
    if (m_downCell.row == 0 || !IsValidCellId(m_downCell)) {
        m_mouseMode = MouseIdle;
        return;
    }
    // As in OnLButtonDown, the focus cell is read for Shift before it is cleared.
    m_selectionStart = (flags & MK_SHIFT) ? m_focusCell : m_downCell;
    TakeFocus();
    // The clicked row is selected and its cell becomes the focus cell, as a left
    // click would make it, so the owner's action button and the keys go on
    // working after the menu; the menu never leaves a mouse operation open.
    GridCellId focus = m_downCell;
    // A click on a row heading puts the focus in the first ordinary column, provided there is one.
    if (focus.col < m_fixedColCount && m_fixedColCount < m_colCount)
        focus.col = m_fixedColCount;
    // A right click on the focus cell leaves the selection alone, so the menu can apply to several
    // selected rows.
    if (focus != m_focusCell) {
        SetFocusCell(-1, -1);
        OnSelecting(m_downCell);
        if (focus.row >= m_fixedRowCount)
            SetFocusCellId(focus);
    }
    m_mouseMode = MouseIdle;
    m_rightClickCell = m_downCell;

    const bool cn = IsChineseUi();
    // The text is set again each time the menu opens, so a change of language shows without
    // rebuilding the menu.
    for (auto& item : m_popupMenu)
        if (item.id == kCmdDeleteMachinePreset)
            item.text = cn ? QStringLiteral("删除 机器预置场景(&D)") : QStringLiteral("Delete Machine Preset(&D)");
    const QPoint screen = m_window ? m_window->viewport()->mapToGlobal(pt) : pt;
    unsigned chosen = 0;
    // A runner, when set, takes the place of the Qt menu and returns the chosen command id. With
    // neither a runner nor a window, nothing is chosen.
    if (m_popupRunner) {
        chosen = m_popupRunner(m_popupMenu, screen);
    } else if (m_window) {
        QMenu menu(m_window);
        for (const auto& item : m_popupMenu)
            menu.addAction(item.text)->setData(item.id);
        // Closing the menu without a choice gives a null action and leaves chosen at 0, which
        // posts nothing; item ids therefore have to be nonzero.
        if (QAction* a = menu.exec(screen))
            chosen = a->data().toUInt();
    }
    if (chosen)
        PostCommandToOwner(chosen, 0);
}

// Losing the capture ends a drag only; other modes last until the button is released.
void CGridCtrl::OnCaptureChanged()
{
    if (m_timerId)
        m_timerId = 0;
    if (m_mouseMode == MouseDragging)
        m_mouseMode = MouseIdle;
    m_capture = false;
}

// Scrolls while the pointer is beyond the cells: one key step in that direction, then the
// selection is extended to the cell at that edge. During a selection the mode is not idle, so
// OnKeyDown may scroll but leaves focus and selection to the OnSelecting call.
void CGridCtrl::OnTimer(int id, QPoint cursor)
{
    if (id != kAutoScrollTimerId)
        return;
    const QRect r = GetClientRect();
    const int fixedH = GetFixedRowsHeight();
    const int fixedW = GetFixedColumnsWidth();
    // The pointer may be far outside; the limited coordinates keep the hit test inside the client
    // area on the other axis.
    const int x = std::clamp(cursor.x(), r.left(), r.right());
    const int y = std::clamp(cursor.y(), r.top(), r.bottom());
    if (cursor.y() > r.bottom()) {
        OnKeyDown(VK_DOWN);
        OnSelecting(GetCellFromPoint(QPoint(x, r.bottom()), true));
    } else if (cursor.y() < fixedH) {
        OnKeyDown(VK_UP);
        // One pixel below the headings, so the hit test finds the first scrolled row and not a
        // heading.
        OnSelecting(GetCellFromPoint(QPoint(x, fixedH + 1), true));
    }
    // Tested apart from the vertical case, so a pointer off a corner scrolls both ways.
    if (cursor.x() > r.right()) {
        OnKeyDown(VK_RIGHT);
        OnSelecting(GetCellFromPoint(QPoint(r.right(), y), true));
    } else if (cursor.x() < fixedW) {
        OnKeyDown(VK_LEFT);
        OnSelecting(GetCellFromPoint(QPoint(fixedW + 1, y), true));
    }
}

// ---------------------------------------------------------------- keyboard

bool CGridCtrl::OnKeyDown(int vk, unsigned flags)
{
    // Returns true when the key was used up. Without a focus cell no key is, not even the Ctrl
    // shortcuts.
    if (!IsValidCellId(m_focusCell))
        return false;
    GridCellId next = m_focusCell;
    bool lineChange = false;
    const bool shift = flags & MK_SHIFT;
    // Letter key codes equal their capital letters. Other Ctrl combinations fall through, so
    // Ctrl+Home works like Home.
    if (flags & MK_CONTROL) {
        switch (vk) {
        case 'A': OnEditSelectAll(); return true;
        case 'X': OnEditCut(); return true;
        case 'C': OnEditCopy(); return true;
        case 'V': OnEditPaste(); return true;
        default: break;
        }
    }
    const int lastRow = m_rowCount - 1;
    const int lastCol = m_colCount - 1;
    switch (vk) {
    case VK_DELETE:
        if (!(GetItemState(m_focusCell.row, m_focusCell.col) & CellReadOnly)) {
            // The owner hears of the delete first and may keep the text (it asks
            // the user before anything is lost).
            const GridCellId cell = m_focusCell;
            // A result of 0 allows the delete, and that is also what a grid without an owner gets.
            // The cell was copied, so the lines after the call use the same one even if the owner
            // moves the focus.
            if (SendMessageToParent(cell.row, cell.col, LVN_DELETEITEM) == 0) {
                SetItemText(cell.row, cell.col, QString());
                SetModified(true, cell.row, cell.col);
            }
            RedrawCellId(cell);
        }
        return true;
    case VK_TAB:
        if (shift) {
            // Shift+Tab walks backwards and goes from the first ordinary column to the end of the
            // row above. On the very first cell it returns false, leaving the key unused.
            if (next.col > m_fixedColCount)
                --next.col;
            else if (next.col == m_fixedColCount && next.row > m_fixedRowCount) {
                --next.row;
                next.col = lastCol;
                lineChange = true;
            } else
                return false;
        } else {
            if (next.col < lastCol)
                ++next.col;
            else if (next.row < lastRow) {
                ++next.row;
                next.col = m_fixedColCount;
                lineChange = true;
            } else {
                // Tab on the last cell starts again at row 1; the limit keeps the index valid in a
                // grid with a single row.
                next.row = std::min(1, lastRow);
                next.col = m_fixedColCount;
                lineChange = true;
            }
        }
        break;
    case VK_DOWN:
        // Down wraps from the last row to row 1 and Up wraps the other way, while Left and Right
        // stop at the ends.
        if (next.row < lastRow)
            ++next.row;
        else
            next.row = std::min(1, lastRow);
        break;
    case VK_UP:
        if (next.row > m_fixedRowCount)
            --next.row;
        else
            next.row = lastRow;
        break;
    case VK_RIGHT:
        if (next.col < lastCol)
            ++next.col;
        break;
    case VK_LEFT:
        if (next.col > m_fixedColCount)
            --next.col;
        break;
    case VK_NEXT: {
        // The view scrolls first and the focus then moves by as many rows as the top did, so it
        // keeps its place on screen. If the top goes from row 1 to 11, a focus on row 4 goes to
        // 14. When the view cannot move, the focus jumps to the last row.
        const GridCellId before = GetFirstScrolledCell();
        OnVScroll(SB_PAGEDOWN);
        const int moved = GetFirstScrolledCell().row - before.row;
        next.row = moved ? std::min(next.row + moved, lastRow) : lastRow;
        break;
    }
    case VK_PRIOR: {
        const GridCellId before = GetFirstScrolledCell();
        OnVScroll(SB_PAGEUP);
        const int moved = before.row - GetFirstScrolledCell().row;
        next.row = moved ? std::max(next.row - moved, m_fixedRowCount) : m_fixedRowCount;
        break;
    }
    case VK_HOME:
        OnVScroll(SB_TOP);
        next.row = m_fixedRowCount;
        break;
    case VK_END:
        OnVScroll(SB_BOTTOM);
        next.row = lastRow;
        break;
    default: return false;
    }

    if (next != m_focusCell) {
        // Only an idle grid moves its focus and selection by key; during a mouse operation the
        // rest of this block can still scroll. The selecting mode is set just long enough for
        // OnSelecting to act on it.
        if (m_mouseMode == MouseIdle) {
            m_prevSelectedCells.clear();
            m_mouseMode = m_listMode ? MouseSelectRows : MouseSelectCells;
            m_selectionStart = next;
            // Clears the old cell's marks with the usual messages. The new cell is then assigned
            // directly, without LVN_ITEMCHANGED, and OnSelecting shows it as selected.
            SetFocusCell(-1, -1);
            m_focusCell = next;
            OnSelecting(next);
            m_mouseMode = MouseIdle;
        }
        if (IsCellVisibleId(next))
            return true;
        // The steps below come on top of this and go one line further in the direction of the key.
        // Paging, Home and End have already scrolled above and need none.
        EnsureCellVisible(next);
        switch (vk) {
        case VK_TAB:
            // After a wrap to another row the column is at the opposite side, so the view goes to
            // that end of the horizontal range, not one column along.
            if (shift && lineChange) {
                OnVScroll(SB_LINEUP);
                SetScrollPosition(SB_HORZ, m_hScrollMax);
            } else if (shift) {
                OnHScroll(SB_LINELEFT);
            } else if (lineChange) {
                OnVScroll(SB_LINEDOWN);
                SetScrollPosition(SB_HORZ, 0);
            } else {
                OnHScroll(SB_LINERIGHT);
            }
            break;
        case VK_LEFT: OnHScroll(SB_LINELEFT); break;
        case VK_UP: OnVScroll(SB_LINEUP); break;
        case VK_RIGHT: OnHScroll(SB_LINERIGHT); break;
        case VK_DOWN: OnVScroll(SB_LINEDOWN); break;
        default: break;
        }
        Invalidate();
    }
    return true;
}

// Typing on the focus cell opens the editor and passes it the character. Ctrl combinations belong
// to OnKeyDown, and so does Tab when the grid handles it.
void CGridCtrl::OnChar(int ch, unsigned flags)
{
    if (!(flags & MK_CONTROL) && m_mouseMode == MouseIdle && !(ch == VK_TAB && m_handleTabKey))
        BeginCellEdit(m_focusCell.row, m_focusCell.col, ch);
}
