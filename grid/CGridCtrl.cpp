// Cells, shape and cell attributes of the grid.

#include "grid/CGridCtrl.h"

#include "grid/CGridDropTarget.h"
#include "grid/CTitleTip.h"
#include "grid/GridWindow.h"
#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QMetaObject>

using namespace grid;

namespace {

// The grid font before the window gives it one (the stock system font).
QFont systemFont()
{
    // Sized in pixels, so the font does not follow the screen's dots per inch.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

} // namespace

bool CGridCtrl::IsChineseUi() { return g_chineseUi != 0; }

// The font must be set before the counts, because SetRowCount and SetColumnCount make cells
// through NewCell, which copies m_logFont into each one. The fixed counts come after the totals,
// since a fixed count above its total enlarges the grid.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
{
    m_sys = GridSystemColours{};
    m_gridLineColor = RGB(192, 192, 192);
    m_wheelLines = GetMouseScrollLines();
    m_logFont = systemFont();
    m_font = m_logFont;

    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);

    m_textColor = m_sys.windowText;
    m_textBkColor = m_sys.window;
    m_bkColor = m_sys.btnShadow;
    m_fixedTextColor = m_sys.windowText;
    m_fixedBkColor = m_sys.btnFace;

    m_selectedCells.clear();
    m_prevSelectedCells.clear();
    BuildPopupMenu();
    m_dropTarget = std::make_unique<CGridDropTarget>();
}

CGridCtrl::~CGridCtrl()
{
    m_owner = nullptr; // nothing reaches the owner while the grid goes
    if (m_editor)
        delete m_editor.data();
    m_titleTip.reset();
    if (m_dropTarget)
        m_dropTarget->Revoke();
    // The cells go while the window still exists, because DeleteAllItems ends by updating the
    // scroll bars. The window is detached before it is deleted, as the grid is already empty by
    // then.
    DeleteAllItems();
    if (m_window) {
        m_window->DetachGrid();
        delete m_window.data();
    }
}

// The labels follow the UI language at the moment of the call, so a language change needs another
// call. The list is emptied first to keep entries from doubling.
void CGridCtrl::BuildPopupMenu()
{
    const bool cn = IsChineseUi();
    m_popupMenu.clear();
    m_popupMenu.push_back({kCmdLoadMachinePreset, cn ? QStringLiteral("加载 机器预置场景(&E)")
                                                     : QStringLiteral("Load Machine Preset(&E)")});
    m_popupMenu.push_back({kCmdSaveMachinePreset, cn ? QStringLiteral("另存为 机器预置场景(&I)")
                                                     : QStringLiteral("Save As Machine Preset(&I)")});
    m_popupMenu.push_back({kCmdDeleteMachinePreset, QString()});
}

// ---------------------------------------------------------------- window

bool CGridCtrl::Create(const QRect& rect, QWidget* parent, int id, unsigned)
{
    // A grid has at most one window: a second Create, or one after SubclassWindow, returns false
    // and changes nothing.
    if (!parent || m_window)
        return false;
    m_window = new GridWindow(this, parent);
    m_window->setGeometry(rect);
    m_ctrlId = id;
    if (m_dropTarget)
        m_dropTarget->Register(this);
    if (m_titleTips && !m_titleTip) {
        m_titleTip = std::make_unique<CTitleTip>();
        m_titleTip->Create(m_window);
    }
    // All rows and columns return to the default size here, so sizes set before Create are lost.
    m_rowHeights.assign(std::size_t(m_rowCount), m_defaultRowHeight);
    m_colWidths.assign(std::size_t(m_colCount), m_defaultColWidth);
    m_window->show();
    UpdateScrollBars();
    return true;
}

bool CGridCtrl::SubclassWindow(QWidget* placeholder)
{
    // Does not take the placeholder over but builds a new window with the same parent, geometry
    // and stacking place. The placeholder is hidden, not deleted.
    if (!placeholder || !placeholder->parentWidget() || m_window)
        return false;
    QWidget* parent = placeholder->parentWidget();
    m_window = new GridWindow(this, parent);
    m_window->setGeometry(placeholder->geometry());
    // A negative id from the placeholder is stored as 0.
    m_ctrlId = std::max(ctl::controlId(placeholder), 0);
    m_window->stackUnder(placeholder);
    placeholder->hide();
    if (m_dropTarget)
        m_dropTarget->Register(this);
    if (m_titleTips && !m_titleTip) {
        m_titleTip = std::make_unique<CTitleTip>();
        m_titleTip->Create(m_window);
    }
    // What the framework's subclassing hook did: the grid font and sizes from the
    // stock font before the owner sets the counts.
    OnSetFont(m_logFont);
    UpdateScrollBars();
    m_window->show();
    return true;
}

bool CGridCtrl::IsWindow() const { return !m_window.isNull(); }
GridWindow* CGridCtrl::GetWindow() const { return m_window.data(); }

// The switch is a flag, not a counter: after two calls with false, one call with true draws again.
// The repaint is requested only on the change from off to on.
void CGridCtrl::SetRedraw(bool allow, bool resetScrollBars)
{
    plat::trace("%s: Setting redraw to %s\n", "CGridCtrl", allow ? "TRUE" : "FALSE");
    const bool wasAllowed = m_drawAllowed;
    m_drawAllowed = allow;
    if (allow && !wasAllowed)
        Invalidate();
    if (resetScrollBars)
        UpdateScrollBars();
}

// Runs fn later from the event loop, not inside this call. m_postContext belongs to the grid, so
// Qt drops calls still waiting when the grid is destroyed, and a captured this cannot outlive it.
void CGridCtrl::PostToSelf(std::function<void()> fn)
{
    QMetaObject::invokeMethod(&m_postContext, std::move(fn), Qt::QueuedConnection);
}

// m_owner is read when the queued call runs, so an owner cleared or changed in the meantime is
// respected.
void CGridCtrl::PostCommandToOwner(plat::WParam wParam, plat::LParam lParam)
{
    PostToSelf([this, wParam, lParam] {
        if (m_owner)
            m_owner->OnGridCommand(wParam, lParam);
    });
}

void CGridCtrl::TakeFocus()
{
    if (m_window && !m_window->hasFocus())
        m_window->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- shape

bool CGridCtrl::SetRowCount(int n)
{
    // Adds or removes rows at the bottom. From 5 rows to 3, rows 3 and 4 are cleared and deleted;
    // from 3 to 5 they are made with the default height and one cell per column.
    if (n < 0) {
        DSP_ASSERT(n >= 0);
        return false;
    }
    if (n == m_rowCount)
        return true;
    // Keeps the fixed rows within the rows that remain; GetFixedRowsHeight indexes m_rowHeights on
    // that basis.
    if (n < m_fixedRowCount)
        m_fixedRowCount = n;
    // The focus is taken away while its cell still exists.
    if (m_focusCell.row >= n)
        SetFocusCell(-1, -1);
    const int old = m_rowCount;
    for (int row = n; row < old; ++row) {
        for (int col = 0; col < m_colCount; ++col) {
            if (CGridItem* cell = m_rows[std::size_t(row)][std::size_t(col)]) {
                // ClearCell finds the cell by position to take it out of the selection map, so it
                // must run before the delete and before m_rows shrinks.
                ClearCell(cell, row, col);
                delete cell;
            }
        }
    }
    // Count and storage take the new size before cells are made, because NewCell looks up the cell
    // above, which may itself be new. The format thus runs down from the last old row.
    m_rowCount = n;
    m_rows.resize(std::size_t(n));
    m_rowHeights.resize(std::size_t(n));
    for (int row = old; row < n; ++row) {
        m_rowHeights[std::size_t(row)] = m_defaultRowHeight;
        m_rows[std::size_t(row)].assign(std::size_t(m_colCount), nullptr);
        for (int col = 0; col < m_colCount; ++col)
            m_rows[std::size_t(row)][std::size_t(col)] = NewCell(row, col);
    }
    // Skipped while SetRedraw has drawing off, so many changes in a row need only one update at
    // the end.
    if (IsWindow() && m_drawAllowed) {
        UpdateScrollBars();
        Invalidate();
    }
    return true;
}

bool CGridCtrl::SetColumnCount(int n)
{
    if (n < 0) {
        DSP_ASSERT(n >= 0);
        return false;
    }
    if (n == m_colCount)
        return true;
    if (n < m_fixedColCount)
        m_fixedColCount = n;
    if (m_focusCell.col >= n)
        SetFocusCell(-1, -1);
    const int old = m_colCount;
    // Each row loses cells at its right end: from 4 columns to 2, cells 2 and 3 go. The old count
    // still stands here, as ClearCell looks cells up by position.
    for (int row = 0; row < m_rowCount; ++row) {
        for (int col = n; col < old; ++col) {
            if (CGridItem* cell = m_rows[std::size_t(row)][std::size_t(col)]) {
                ClearCell(cell, row, col);
                delete cell;
            }
        }
    }
    // Must precede the NewCell calls: NewCell compares the column with m_colCount and would not
    // copy the format from above for a column outside it.
    m_colCount = n;
    m_colWidths.resize(std::size_t(n));
    for (int col = old; col < n; ++col)
        m_colWidths[std::size_t(col)] = m_defaultColWidth;
    for (int row = 0; row < m_rowCount; ++row) {
        auto& cells = m_rows[std::size_t(row)];
        cells.resize(std::size_t(n), nullptr);
        for (int col = old; col < n; ++col)
            cells[std::size_t(col)] = NewCell(row, col);
    }
    if (IsWindow() && m_drawAllowed) {
        UpdateScrollBars();
        Invalidate();
    }
    return true;
}

bool CGridCtrl::SetFixedRowCount(int n)
{
    if (n < 0) {
        DSP_ASSERT(n >= 0);
        return false;
    }
    // A fixed count above the row count enlarges the grid: 2 fixed rows on an empty grid first
    // make 2 rows. Lowering the count deletes nothing; the rows just become ordinary ones.
    if (n > m_rowCount && !SetRowCount(n))
        return false;
    // The focus may not stay in the fixed area: with n = 2 a focus in row 1 is dropped, one in row
    // 2 stays.
    if (m_focusCell.row >= 0 && m_focusCell.row < n)
        SetFocusCell(-1, -1);
    m_fixedRowCount = n;
    if (IsWindow() && m_drawAllowed)
        Invalidate();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int n)
{
    if (n < 0) {
        DSP_ASSERT(n >= 0);
        return false;
    }
    // With 3 columns and n = 5 the grid grows to 5 columns, all of them fixed.
    if (n > m_colCount && !SetColumnCount(n))
        return false;
    if (m_focusCell.col >= 0 && m_focusCell.col < n)
        SetFocusCell(-1, -1);
    m_fixedColCount = n;
    if (IsWindow() && m_drawAllowed)
        Invalidate();
    return true;
}

// A negative col appends; otherwise col must name an existing column, and the new one goes in
// front of it. With 3 columns, 0 to 2 insert, -1 appends and 3 is refused with -1. Returns the
// index of the new column.
int CGridCtrl::InsertColumn(const QString& heading, unsigned format, int col)
{
    if (col >= 0 && col >= m_colCount)
        return -1;
    // Selected cells are recorded by position, and the insertion shifts positions, so the
    // selection is dropped first.
    ClearSelection();
    // The heading is stored in row 0, so at least one row has to exist.
    if (m_rowCount < 1)
        SetRowCount(1);
    if (col < 0) {
        col = m_colCount;
        // The width 0 only holds the place until the heading has been measured below.
        m_colWidths.push_back(0);
        // m_colCount is still the old count, so NewCell takes no format from above here; the
        // SetItemFormat loop below sets it for the whole column.
        for (int row = 0; row < m_rowCount; ++row)
            m_rows[std::size_t(row)].push_back(NewCell(row, col));
    } else {
        m_colWidths.insert(m_colWidths.begin() + col, 0);
        for (int row = 0; row < m_rowCount; ++row) {
            auto& cells = m_rows[std::size_t(row)];
            cells.insert(cells.begin() + col, NewCell(row, col));
        }
    }
    // Raised before the text and format are set, since both reach the new cells through GetCell.
    ++m_colCount;
    SetItemText(0, col, heading);
    for (int row = 0; row < m_rowCount; ++row)
        SetItemFormat(row, col, format);
    m_colWidths[std::size_t(col)] = GetTextExtent(heading, true).width();
    // Keeps the focus on the same cell: with the focus in column 4, inserting at 2 moves it to 5.
    if (m_focusCell.col != -1 && m_focusCell.col > col)
        ++m_focusCell.col;
    UpdateScrollBars();
    return col;
}

// The row counterpart of InsertColumn, with the same meaning of a negative or too large index. The
// heading goes into column 0 and its measured height becomes the row height; the cells take their
// format from the row above.
int CGridCtrl::InsertRow(const QString& heading, int row)
{
    if (row >= 0 && row >= m_rowCount)
        return -1;
    ClearSelection();
    if (m_colCount < 1)
        SetColumnCount(1);
    if (row < 0) {
        row = m_rowCount;
        m_rowHeights.push_back(0);
        m_rows.emplace_back();
    } else {
        m_rowHeights.insert(m_rowHeights.begin() + row, 0);
        m_rows.insert(m_rows.begin() + row, std::vector<CGridItem*>());
    }
    ++m_rowCount;
    // Taken only after the insertion, which can move the elements of m_rows and would leave an
    // earlier reference dangling.
    auto& cells = m_rows[std::size_t(row)];
    cells.assign(std::size_t(m_colCount), nullptr);
    for (int col = 0; col < m_colCount; ++col)
        cells[std::size_t(col)] = NewCell(row, col);
    SetItemText(row, 0, heading);
    m_rowHeights[std::size_t(row)] = GetTextExtent(heading, true).height();
    if (m_focusCell.row != -1 && m_focusCell.row > row)
        ++m_focusCell.row;
    UpdateScrollBars();
    return row;
}

bool CGridCtrl::DeleteColumn(int col)
{
    if (col < 0 || col >= m_colCount)
        return false;
    ClearSelection();
    for (int row = 0; row < m_rowCount; ++row) {
        // ClearCell looks the cell up at (row, col), so it runs before the erase that moves the
        // next cell into that place.
        auto& cells = m_rows[std::size_t(row)];
        if (CGridItem* cell = cells[std::size_t(col)]) {
            ClearCell(cell, row, col);
            delete cell;
        }
        cells.erase(cells.begin() + col);
    }
    m_colWidths.erase(m_colWidths.begin() + col);
    --m_colCount;
    // Removing a fixed column shrinks the fixed area: with 2 fixed columns, deleting column 1
    // leaves 1.
    if (col < m_fixedColCount)
        --m_fixedColCount;
    // With the focus in column 5, deleting column 5 leaves no focus, deleting column 2 moves it to
    // 4, and deleting column 7 changes nothing.
    if (col == m_focusCell.col)
        m_focusCell = GridCellId(-1, -1);
    else if (col < m_focusCell.col)
        --m_focusCell.col;
    UpdateScrollBars();
    return true;
}

bool CGridCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return false;
    ClearSelection();
    // This reference ends with the erase below and must not be used after it.
    auto& cells = m_rows[std::size_t(row)];
    for (int col = 0; col < m_colCount; ++col) {
        if (CGridItem* cell = cells[std::size_t(col)]) {
            ClearCell(cell, row, col);
            delete cell;
        }
    }
    m_rows.erase(m_rows.begin() + row);
    m_rowHeights.erase(m_rowHeights.begin() + row);
    --m_rowCount;
    // Fixed count and focus row are corrected as in DeleteColumn, so both still mean the same rows
    // after the shift.
    if (row < m_fixedRowCount)
        --m_fixedRowCount;
    if (row == m_focusCell.row)
        m_focusCell = GridCellId(-1, -1);
    else if (row < m_focusCell.row)
        --m_focusCell.row;
    UpdateScrollBars();
    return true;
}

bool CGridCtrl::DeleteNonFixedRows()
{
    // Goes from the bottom up, because DeleteRow shifts the rows below it and an ascending index
    // would skip some.
    for (int row = m_rowCount - 1; row >= m_fixedRowCount; --row)
        DeleteRow(row);
    return true;
}

bool CGridCtrl::DeleteAllItems()
{
    ClearSelection();
    m_rowHeights.clear();
    m_colWidths.clear();
    for (int row = 0; row < int(m_rows.size()); ++row) {
        auto& cells = m_rows[std::size_t(row)];
        for (int col = 0; col < int(cells.size()); ++col) {
            if (CGridItem* cell = cells[std::size_t(col)]) {
                ClearCell(cell, row, col);
                delete cell;
            }
        }
    }
    m_rows.clear();
    m_focusCell = GridCellId(-1, -1);
    // The counts fall to zero only after the loop, since ClearCell still looks each cell up by
    // position. The fixed counts go as well, so a refill has to set them again.
    m_rowCount = m_colCount = m_fixedRowCount = m_fixedColCount = 0;
    m_selectedCells.clear();
    m_prevSelectedCells.clear();
    UpdateScrollBars();
    return true;
}

// The way to a cell for the accessors below. On null the setters return false and the getters
// return a stand-by value such as an empty string, 0 or -1.
CGridItem* CGridCtrl::GetCell(int row, int col) const
{
    if (!IsValidCell(row, col))
        return nullptr;
    return m_rows[std::size_t(row)][std::size_t(col)];
}

// Stores just the pointer: the former cell is not deleted here. The grid later deletes the new one
// with its row or column, so it must come from new and have no other owner.
bool CGridCtrl::SetCell(int row, int col, CGridItem* cell)
{
    if (!IsValidCell(row, col))
        return false;
    m_rows[std::size_t(row)][std::size_t(col)] = cell;
    return true;
}

// A new cell copies the format of the cell above it, so columns keep their alignment as rows are
// added. Row 0 has nothing above and keeps the default. The caller stores and owns the result.
CGridItem* CGridCtrl::NewCell(int row, int col)
{
    auto* cell = new CGridItem;
    if (row > 0 && col >= 0 && col < m_colCount)
        if (const CGridItem* above = GetCell(row - 1, col))
            cell->m_format = above->m_format;
    cell->m_font = m_logFont;
    return cell;
}

// Resets the state through SetItemState rather than directly, so that a selected cell also leaves
// m_selectedCells. It does not free the cell; callers delete it afterwards.
void CGridCtrl::ClearCell(CGridItem* cell, int row, int col)
{
    if (!cell)
        return;
    SetItemState(row, col, 0);
    cell->m_text.clear();
}

// Both corners must lie inside the grid and be in order: in a grid of 3 rows and 4 columns the
// largest corner is row 2, column 3.
bool CGridCtrl::IsValidRange(const GridCellRange& r) const
{
    return r.GetMinRow() >= 0 && r.GetMinCol() >= 0 && r.GetMaxRow() >= 0 && r.GetMaxCol() >= 0 &&
           r.GetMaxRow() < m_rowCount && r.GetMaxCol() < m_colCount && r.GetMinRow() <= r.GetMaxRow() &&
           r.GetMinCol() <= r.GetMaxCol();
}

void CGridCtrl::SetEditable(bool flag)
{
    m_editable = flag;
    SetFocusCellId(m_focusCell);
}

bool CGridCtrl::IsCellEditable(int row, int col) const
{
    // The grid's flag outranks the cell's state: with m_editable off, no cell can be edited.
    return m_editable && !(GetItemState(row, col) & CellReadOnly);
}

// ---------------------------------------------------------------- attributes

bool CGridCtrl::SetItem(const GridItemRecord* item)
{
    // The mask decides which fields are taken over; the others keep their values. Unlike
    // SetItemText, this requests no repaint.
    if (!item)
        return false;
    CGridItem* cell = GetCell(item->row, item->col);
    if (!cell)
        return false;
    if (item->mask & ItemText)
        cell->m_text = item->text;
    if (item->mask & ItemData)
        cell->m_data = item->data;
    if (item->mask & ItemImage)
        cell->m_image = item->image;
    if (item->mask & ItemState)
        SetItemState(item->row, item->col, item->state); // keeps the selection map in step
    if (item->mask & ItemFormat)
        cell->m_format = item->format;
    if (item->mask & ItemBkColor)
        cell->m_bkColor = item->bkColor;
    if (item->mask & ItemFgColor)
        cell->m_fgColor = item->fgColor;
    if (item->mask & ItemFont)
        cell->m_font = item->font;
    return true;
}

// The caller fills in row, col and mask; only the masked fields are written, and the rest of the
// record stays as it was.
bool CGridCtrl::GetItem(GridItemRecord* item) const
{
    if (!item)
        return false;
    const CGridItem* cell = GetCell(item->row, item->col);
    if (!cell)
        return false;
    if (item->mask & ItemText)
        item->text = GetItemText(item->row, item->col);
    if (item->mask & ItemData)
        item->data = cell->m_data;
    if (item->mask & ItemImage)
        item->image = cell->m_image;
    if (item->mask & ItemState)
        item->state = cell->m_state;
    if (item->mask & ItemFormat)
        item->format = cell->m_format;
    if (item->mask & ItemBkColor)
        item->bkColor = cell->m_bkColor;
    if (item->mask & ItemFgColor)
        item->fgColor = cell->m_fgColor;
    if (item->mask & ItemFont)
        item->font = cell->m_font;
    return true;
}

bool CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    // Both texts are replaced, so a differing second text has to be set with SetItemText2 after
    // this call, not before.
    cell->m_text = text;
    cell->m_text2 = text;
    Invalidate();
    return true;
}

QString CGridCtrl::GetItemText(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_text : QString();
}

bool CGridCtrl::SetItemText2(int row, int col, const QString& text)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_text2 = text;
    return true;
}

QString CGridCtrl::GetItemText2(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_text2 : QString();
}

bool CGridCtrl::SetItemData(int row, int col, GridLParam data)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_data = data;
    return true;
}

// A missing cell gives 0, which cannot be told from a stored 0.
GridLParam CGridCtrl::GetItemData(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_data : 0;
}

bool CGridCtrl::SetItemImage(int row, int col, int image)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_image = image;
    return true;
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_image : -1;
}

// Packs the row into the upper 32 bits and the column into the lower: row 2, column 3 gives 2 *
// 4294967296 + 3 = 8589934595. The casts to unsigned keep a negative column from spreading its
// sign bits into the row half.
unsigned long long CGridCtrl::SelectionKey(int row, int col)
{
    return (static_cast<unsigned long long>(static_cast<unsigned>(row)) << 32) | static_cast<unsigned>(col);
}

// Replaces the whole state and does not merge: to add one flag, pass it together with the current
// state, or the others are lost.
bool CGridCtrl::SetItemState(int row, int col, unsigned state)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    const auto key = SelectionKey(row, col);
    const bool was = cell->m_state & CellSelected;
    const bool now = state & CellSelected;
    // The map changes only when the selected bit does. A selected cell given a state without
    // CellSelected is erased from it; one that stays selected is left alone.
    if (was && !now)
        m_selectedCells.erase(key);
    else if (!was && now)
        m_selectedCells[key] = GridCellId(row, col);
    cell->m_state = state;
    return true;
}

unsigned CGridCtrl::GetItemState(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_state : 0;
}

bool CGridCtrl::SetItemFormat(int row, int col, unsigned format)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_format = format;
    return true;
}

unsigned CGridCtrl::GetItemFormat(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_format : 0;
}

bool CGridCtrl::SetItemBkColor(int row, int col, COLORREF c)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_bkColor = c;
    return true;
}

COLORREF CGridCtrl::GetItemBkColor(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_bkColor : 0;
}

bool CGridCtrl::SetItemTextColor(int row, int col, COLORREF c)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_fgColor = c;
    return true;
}

COLORREF CGridCtrl::GetItemTextColor(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? cell->m_fgColor : 0;
}

bool CGridCtrl::SetItemFont(int row, int col, const QFont& font)
{
    CGridItem* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->m_font = font;
    return true;
}

// Points into the cell, so it is valid only while that cell lives. It is never null: a missing
// cell gives the grid's own font.
const QFont* CGridCtrl::GetItemFont(int row, int col) const
{
    const CGridItem* cell = GetCell(row, col);
    return cell ? &cell->m_font : &m_logFont;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return row >= 0 && row < m_rowCount ? m_rowHeights[std::size_t(row)] : -1;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < m_colCount ? m_colWidths[std::size_t(col)] : -1;
}

// Accepts 0 but no negative height. It neither repaints nor updates the scroll bars, which is left
// to the caller.
bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rowCount || height < 0)
        return false;
    m_rowHeights[std::size_t(row)] = height;
    return true;
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_colCount || width < 0)
        return false;
    m_colWidths[std::size_t(col)] = width;
    return true;
}

// Sums all columns, the fixed ones included; GetFixedColumnsWidth gives just that part.
int CGridCtrl::GetTotalWidth() const
{
    int w = 0;
    for (int v : m_colWidths)
        w += v;
    return w;
}

int CGridCtrl::GetTotalHeight() const
{
    int h = 0;
    for (int v : m_rowHeights)
        h += v;
    return h;
}

// Indexes without a check and relies on m_fixedColCount not exceeding the column count, which the
// setters and DeleteColumn maintain.
int CGridCtrl::GetFixedColumnsWidth() const
{
    int w = 0;
    for (int c = 0; c < m_fixedColCount; ++c)
        w += m_colWidths[std::size_t(c)];
    return w;
}

int CGridCtrl::GetFixedRowsHeight() const
{
    int h = 0;
    for (int r = 0; r < m_fixedRowCount; ++r)
        h += m_rowHeights[std::size_t(r)];
    return h;
}

// A row or column of 0 or less addresses the grid as a whole. Marking one cell also marks the
// grid, while clearing one cell leaves the grid's flag as it is.
void CGridCtrl::SetModified(bool flag, int row, int col)
{
    if (row <= 0 || col <= 0) {
        m_modified = flag;
    } else if (CGridItem* cell = GetCell(row, col)) {
        if (flag) {
            cell->m_state |= CellModified;
            m_modified = true;
        } else {
            cell->m_state &= ~CellModified;
        }
    }
    // An unmodified grid may hold no modified cell, so the cell flags are wiped whenever the
    // grid's flag is off at this point.
    if (!m_modified)
        for (auto& cells : m_rows)
            for (CGridItem* cell : cells)
                if (cell)
                    cell->m_state &= ~CellModified;
}

// Uses the same rule as SetModified: a row or column of 0 or less asks for the grid's flag.
bool CGridCtrl::GetModified(int row, int col) const
{
    if (row <= 0 || col <= 0)
        return m_modified;
    return (GetItemState(row, col) & CellModified) != 0;
}

// Searches from the given cell, which is itself left out, and returns the first cell with at least
// one of the wanted state bits, or (-1, -1). The combined directions are tested before the single
// ones, because FindBelow alone would otherwise catch a search down and to the right.
GridCellId CGridCtrl::FindNextCell(GridCellId cell, unsigned flags) const
{
    // The low byte of flags carries the state bits, the rest the direction. Without any state bit
    // nothing matches.
    const unsigned stateMask = flags & 0xFF;
    auto matches = [&](int r, int c) { return (GetItemState(r, c) & stateMask) != 0; };
    // For the two combined searches, a start row of 0 or less means the first row below the fixed
    // ones.
    const int firstRow = cell.row <= 0 ? m_fixedRowCount : cell.row;
    if ((flags & FindAll) == FindAll) {
        for (int r = firstRow; r < m_rowCount; ++r) {
            // Reading order: from (2, 3) the search takes row 2 from column 4 on, then each later
            // row from the first non-fixed column.
            const int c0 = r == firstRow ? cell.col + 1 : m_fixedColCount;
            for (int c = std::max(c0, 0); c < m_colCount; ++c)
                if (matches(r, c))
                    return {r, c};
        }
    } else if ((flags & (FindBelow | FindToRight)) == (FindBelow | FindToRight)) {
        for (int r = firstRow; r < m_rowCount; ++r) {
            // Here the left border holds for all rows: from (2, 3) only columns 4 and up are
            // looked at, in row 2 and below. A column of -1 starts at the first non-fixed one.
            const int c0 = cell.col + 1 <= 0 ? m_fixedColCount : cell.col + 1;
            for (int c = c0; c < m_colCount; ++c)
                if (matches(r, c))
                    return {r, c};
        }
    } else if (flags & FindAbove) {
        // Upward and leftward searches stop at the fixed area, so headings are not returned.
        for (int r = cell.row - 1; r >= m_fixedRowCount; --r)
            if (matches(r, cell.col))
                return {r, cell.col};
    } else if (flags & FindBelow) {
        for (int r = cell.row + 1; r < m_rowCount; ++r)
            if (matches(r, cell.col))
                return {r, cell.col};
    } else if (flags & FindToLeft) {
        for (int c = cell.col - 1; c >= m_fixedColCount; --c)
            if (matches(cell.row, c))
                return {cell.row, c};
    } else if (flags & FindToRight) {
        for (int c = cell.col + 1; c < m_colCount; ++c)
            if (matches(cell.row, c))
                return {cell.row, c};
    }
    return {-1, -1};
}
