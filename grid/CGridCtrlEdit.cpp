// In-place editing, clipboard, drag and drop, sorting and comma-separated files.

#include "grid/CGridCtrl.h"

#include "grid/CInPlaceEdit.h"
#include "grid/GridText.h"
#include "grid/GridWindow.h"
#include "platform/UserNotice.h"

#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

using namespace grid;

// ---------------------------------------------------------------- editing

void CGridCtrl::BeginCellEdit(int row, int col, int firstChar)
{
    // Scrolling comes first because the visibility test below would refuse a cell that is merely
    // out of view.
    EnsureVisible(row, col);
    if (!IsValidCell(row, col) || !IsCellEditable(row, col) || !IsCellVisible(row, col))
        return;
    QRect rect;
    if (!GetCellRect(row, col, &rect))
        return;
    // The owner is told before text and format are read, so a change it makes to the cell while
    // handling the message still reaches the editor.
    SendMessageToParent(row, col, LVN_BEGINLABELEDIT);
    const QString text = GetItemText(row, col);
    const unsigned format = GetItemFormat(row, col);
    // Right alignment wins over centring, and anything else is left. The default column format
    // DT_CENTER | DT_VCENTER | DT_SINGLELINE gives ES_CENTER.
    const unsigned style = (format & DT_RIGHT) ? ES_RIGHT : (format & DT_CENTER) ? ES_CENTER : ES_LEFT;
    m_editor = CreateCellEditor(rect, style, kInPlaceEditId, row, col, text, firstChar);
}

QWidget* CGridCtrl::CreateCellEditor(const QRect& rect, unsigned style, int id, int row, int col, const QString& text,
                                     int firstChar)
{
    // A grid without a window still sends the begin notification, but gets no editor.
    if (!m_window)
        return nullptr;
    return new CInPlaceEdit(this, rect, style, id, row, col, text, firstChar);
}

void CGridCtrl::EndCellEdit(int row, int col, const QString& text)
{
    // Leaving the editor with unchanged text neither marks the cell as modified nor writes it.
    if (text != GetItemText(row, col)) {
        SetModified(true, row, col);
        SetItemText(row, col, text);
    }
}

plat::LParam CGridCtrl::OnEditorNotify(const GridEditNotify& nm)
{
    if (nm.hdr.idFrom == kInPlaceEditId && nm.hdr.code == LVN_ENDLABELEDIT)
        OnEditorDone(nm);
    return 0;
}

void CGridCtrl::OnEditorDone(const GridEditNotify& nm)
{
    if (!IsWindow())
        return;
    const GridItemRecord& item = nm.item;
    // Row and column come from the notification and not from m_focusCell, so the text lands in the
    // edited cell even if the focus has moved since.
    EndCellEdit(item.row, item.col, item.text);
    InvalidateCell(GridCellId(item.row, item.col));
    // Sent after the text is stored, so an owner that reads the cell now gets the new text. It is
    // sent for an unchanged text as well.
    SendMessageToParent(item.row, item.col, LVN_ENDLABELEDIT);
    // The data field of the record carries the key that ended the edit, not the cell's user value.
    const int key = int(item.data);
    // VK_PRIOR to VK_DOWN is one run of key codes, 33 to 40: Page Up, Page Down, End, Home and the
    // four arrows. Another key, such as Enter, ends the edit without opening a new one.
    if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) {
        // The move must come first: BeginCellEdit then opens the cell that OnKeyDown has made the
        // focus. In the other order the old cell would open again.
        OnKeyDown(key, 0);
        BeginCellEdit(m_focusCell.row, m_focusCell.col, key);
    }
}

// ---------------------------------------------------------------- clipboard

bool CGridCtrl::CopySelectionText(std::string& out) const
{
    out.clear();
    const GridCellRange range = GetSelectedCellRange();
    if (!IsValidRange(range))
        return false;
    for (int r = range.GetMinRow(); r <= range.GetMaxRow(); ++r) {
        // Separators go between rows and columns and not after the last one, so a single cell is
        // copied without a trailing line break.
        if (r > range.GetMinRow())
            out += '\n';
        for (int c = range.GetMinCol(); c <= range.GetMaxCol(); ++c) {
            if (c > range.GetMinCol())
                out += '\t';
            const CGridItem* cell = GetCell(r, c);
            // An unselected cell inside the range adds no text but keeps its tab, so the columns
            // stay aligned: A and C selected around an unselected B give A, two tabs, C. A
            // selected empty cell gives one space instead, which keeps the two cases apart.
            if (cell && (cell->m_state & CellSelected)) {
                const QString text = GetItemText(r, c);
                out += text.isEmpty() ? std::string(" ") : text.toStdString();
            }
        }
    }
    return true;
}

std::unique_ptr<QMimeData> CGridCtrl::CopySelectionToDataSource() const
{
    std::string text;
    if (!CopySelectionText(text))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(text));
    return data;
}

bool CGridCtrl::PasteFromDataObject(GridCellId cell, const QMimeData* data)
{
    if (!data || !data->hasText())
        return false;
    return PasteFromText(cell, data->text().toStdString());
}

bool CGridCtrl::PasteFromText(GridCellId cell, const std::string& text)
{
    // The start cell itself must be editable; otherwise nothing is pasted, even if cells further
    // on could take text.
    if (!IsValidCellId(cell) || !IsCellEditableId(cell))
        return false;
    const auto lines = gridtext::TokenisePaste(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        for (std::size_t k = 0; k < lines[n].size(); ++k) {
            // The block is laid out from the start cell. Pasting at (2, 1), the first token of the
            // second line has n = 1 and k = 0 and goes to (3, 1).
            const int row = cell.row + int(n);
            const int col = cell.col + int(k);
            // Read-only cells keep their text; the next token still goes one
            // column further, so the pasted block keeps its shape.
            if (!GetCell(row, col) || !IsCellEditable(row, col))
                continue;
            SendMessageToParent(row, col, LVN_BEGINLABELEDIT);
            SetItemText(row, col, QString::fromStdString(lines[n][k]));
            SetModified(true, row, col);
            SendMessageToParent(row, col, LVN_ENDLABELEDIT);
            SetItemState(row, col, GetItemState(row, col) & ~CellSelected);
        }
    }
    Invalidate();
    // True means that the start cell was accepted. It does not promise that a cell was changed, as
    // tokens over missing or read-only cells are skipped.
    return true;
}

void CGridCtrl::CutSelection()
{
    if (!m_editable)
        return;
    // Works on a copy, because an owner reacting to the notifications may change the selection,
    // and that would invalidate the iterator of a loop over the map itself.
    const auto selected = m_selectedCells;
    for (const auto& [key, id] : selected) {
        CGridItem* cell = GetCell(id.row, id.col);
        if (!cell || !IsCellEditable(id.row, id.col))
            continue;
        SendMessageToParent(id.row, id.col, LVN_BEGINLABELEDIT);
        ClearCell(cell, id.row, id.col);
        SetModified(true, id.row, id.col);
        SendMessageToParent(id.row, id.col, LVN_ENDLABELEDIT);
    }
    Invalidate();
}

void CGridCtrl::OnEditCopy()
{
    auto data = CopySelectionToDataSource();
    // The clipboard takes ownership of the data, hence the release.
    if (data)
        QGuiApplication::clipboard()->setMimeData(data.release());
}

void CGridCtrl::OnEditCut()
{
    if (!m_editable)
        return;
    auto data = CopySelectionToDataSource();
    if (!data)
        return;
    // The text is on the clipboard before a cell is cleared. Read-only cells of the selection are
    // copied too, but CutSelection leaves them as they are.
    QGuiApplication::clipboard()->setMimeData(data.release());
    CutSelection();
}

void CGridCtrl::OnEditPaste()
{
    if (!m_editable)
        return;
    // Without a focus cell, as after a sort, the text goes to the first scrolled cell. In an empty
    // grid neither is valid and nothing happens.
    GridCellId target = m_focusCell;
    if (!IsValidCellId(target))
        target = GetFirstScrolledCell();
    if (!IsValidCellId(target))
        return;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        PasteFromDataObject(target, data);
}

void CGridCtrl::OnEditSelectAll() { SelectAllCells(); }

bool CGridCtrl::OnUpdateEditCopy() const
{
    const GridCellRange r = GetSelectedCellRange();
    return IsValidRange(r) && r.Count() > 0;
}

bool CGridCtrl::OnUpdateEditCut() const { return m_editable && OnUpdateEditCopy(); }

bool CGridCtrl::OnUpdateEditPaste() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return IsValidCellId(m_focusCell) && IsCellEditableId(m_focusCell) && data && data->hasText();
}

// ---------------------------------------------------------------- drag and drop

void CGridCtrl::OnBeginDrag()
{
    if (!m_dragDropAllowed || !m_window)
        return;
    auto data = CopySelectionToDataSource();
    if (!data)
        return;
    SendMessageToParent(GetSelectedCellRange().GetMinRow(), GetSelectedCellRange().GetMinCol(), LVN_BEGINDRAG);
    m_mouseMode = MouseDragging;
    auto* drag = new QDrag(m_window);
    drag->setMimeData(data.release());
    // exec blocks until the drag ends but keeps handling events, so a drop on this same grid runs
    // OnDrop before this call returns. Qt owns the mime data and disposes of the drag object
    // itself.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    // Only a move clears the source; after a copy or a cancelled drag the cells stay. The dragged
    // text was taken beforehand and does not depend on them.
    if (result == Qt::MoveAction)
        CutSelection();
    m_mouseMode = MouseIdle;
}

std::unique_ptr<QPixmap> CGridCtrl::MakeDragImage(QPoint* hotSpot)
{
    QRect rect;
    if (!m_window || !GetCellRectId(m_focusCell, &rect))
        return nullptr;
    // The pixmap has its own coordinates, so the cell rectangle is moved to its corner. For a cell
    // of 80 by 20 the hot spot is then (79, 19), since QRect's bottom right is the last pixel
    // inside.
    rect.moveTo(0, 0);
    if (hotSpot)
        *hotSpot = rect.bottomRight();
    auto image = std::make_unique<QPixmap>(rect.size());
    // A new pixmap has undefined contents until it is filled.
    image->fill(Qt::transparent);
    QPainter p(image.get());
    DrawCell(&p, m_focusCell.row, m_focusCell.col, rect);
    return image;
}

DropEffect CGridCtrl::OnDragEnter(const QMimeData* data, unsigned keyState, QPoint pt)
{
    if (!m_dragDropAllowed || !m_editable || !data || !data->hasText())
        return DROPEFFECT_NONE;
    const GridCellId cell = GetCellFromPoint(pt, false);
    if (!IsValidCellId(cell)) {
        // Must run before the cell is reset, since OnDragLeave finds the highlighted cell through
        // m_lastDragOverCell.
        OnDragLeave();
        m_lastDragOverCell = GridCellId(-1, -1);
        return DROPEFFECT_NONE;
    }
    if (!IsCellEditableId(cell))
        return DROPEFFECT_NONE;
    // Only a change of cell touches the highlight, and then just the old and the new cell are
    // redrawn.
    if (cell != m_lastDragOverCell) {
        if (IsValidCellId(m_lastDragOverCell)) {
            SetItemState(m_lastDragOverCell.row, m_lastDragOverCell.col,
                         GetItemState(m_lastDragOverCell.row, m_lastDragOverCell.col) & ~CellDropHilited);
            RedrawCellId(m_lastDragOverCell);
        }
        m_lastDragOverCell = cell;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | CellDropHilited);
        RedrawCellId(cell);
    }
    // Ctrl asks for a copy; without it the drop is a move, after which a grid that started the
    // drag cuts its selection.
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DropEffect CGridCtrl::OnDragOver(const QMimeData* data, unsigned keyState, QPoint pt)
{
    if (!m_dragDropAllowed || !data || !data->hasText())
        return DROPEFFECT_NONE;
    const GridCellId cell = GetCellFromPoint(pt, false);
    if (cell != m_lastDragOverCell && IsValidCellId(m_lastDragOverCell)) {
        SetItemState(m_lastDragOverCell.row, m_lastDragOverCell.col,
                     GetItemState(m_lastDragOverCell.row, m_lastDragOverCell.col) & ~CellDropHilited);
        RedrawCellId(m_lastDragOverCell);
    }
    // Recorded even when the cell cannot take a drop, so that OnDrop judges the cell last under
    // the pointer and not an earlier one.
    m_lastDragOverCell = cell;
    if (!IsValidCellId(cell) || !IsCellEditableId(cell))
        return DROPEFFECT_NONE;
    SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | CellDropHilited);
    RedrawCellId(cell);
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CGridCtrl::OnDragLeave()
{
    // Removes only the highlight. m_lastDragOverCell keeps its value, and OnDrop relies on that
    // when it pastes after this call.
    if (IsValidCellId(m_lastDragOverCell)) {
        SetItemState(m_lastDragOverCell.row, m_lastDragOverCell.col,
                     GetItemState(m_lastDragOverCell.row, m_lastDragOverCell.col) & ~CellDropHilited);
        RedrawCellId(m_lastDragOverCell);
    }
}

bool CGridCtrl::OnDrop(const QMimeData* data, DropEffect, QPoint)
{
    if (!m_dragDropAllowed || !IsCellEditableId(m_lastDragOverCell))
        return false;
    m_mouseMode = MouseIdle;
    OnDragLeave();
    return PasteFromDataObject(m_lastDragOverCell, data);
}

// ---------------------------------------------------------------- sorting

bool CGridCtrl::SortRowsByText(int col, bool ascending)
{
    // Selection and focus are stored by position. They are dropped before the rows move, or they
    // would end up on the contents of other rows.
    ClearSelection();
    SetFocusCell(-1, -1);
    return SortRowRangeByText(col, ascending, m_fixedRowCount, -1);
}

namespace {
// The quicksort of whole rows both sorts share; `cmp` (a, b) < 0, 0, > 0.
template <typename Key, typename Cmp>
bool sortRows(CGridCtrl& g, int col, bool ascending, int low, int high, Key key, Cmp cmp,
              const std::function<void(int, int)>& swapRows)
{
    if (col >= g.GetColumnCount())
        return false;
    if (high == -1)
        high = g.GetRowCount() - 1;
    // A range of one row or none also ends here, so false need not mean that something failed.
    if (low >= high)
        return false;
    // Holds the key by value and not by row number, because the swaps below may move the pivot
    // row.
    const auto pivot = key((low + high) / 2);
    int lo = low, hi = high;
    // Partitions around the pivot. Ascending keys 3, 1, 2 have pivot 1: hi steps back to the
    // middle row, the swap gives 1, 3, 2, and lo = 1, hi = 0 end the loop. The second call below
    // then sorts rows 1 and 2 into 2, 3.
    while (lo <= hi) {
        if (ascending) {
            // The tests against `low` and `high` keep the indices inside the range even if a
            // caller's compare function gives inconsistent answers.
            while (lo < high && cmp(key(lo), pivot) < 0)
                ++lo;
            while (hi > low && cmp(key(hi), pivot) > 0)
                --hi;
        } else {
            while (lo < high && cmp(key(lo), pivot) > 0)
                ++lo;
            while (hi > low && cmp(key(hi), pivot) < 0)
                --hi;
        }
        if (lo <= hi) {
            // Rows with equal keys are not exchanged with each other here, yet their order may
            // still change through swaps with other rows.
            if (cmp(key(lo), key(hi)) != 0)
                swapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    if (low < hi)
        sortRows(g, col, ascending, low, hi, key, cmp, swapRows);
    if (lo < high)
        sortRows(g, col, ascending, lo, high, key, cmp, swapRows);
    return true;
}
} // namespace

bool CGridCtrl::SortRowRangeByText(int col, bool ascending, int low, int high)
{
    // Keys are compared as text, so "10" sorts before "9", and with case sensitivity "B" comes
    // before "a". Sort numbers through the user value and SortRowsWithCompare.
    auto key = [this, col](int row) { return GetItemText(row, col); };
    auto cmp = [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); };
    auto swapRows = [this](int a, int b) {
        // Swapping the cell pointers moves whatever belongs to a cell at once. Heading columns are
        // included, so a row's heading stays with its data.
        for (int c = 0; c < m_colCount; ++c) {
            CGridItem* t = GetCell(a, c);
            SetCell(a, c, GetCell(b, c));
            SetCell(b, c, t);
        }
        std::swap(m_rowHeights[std::size_t(a)], m_rowHeights[std::size_t(b)]);
    };
    return sortRows(*this, col, ascending, low, high, key, cmp, swapRows);
}

bool CGridCtrl::SortRowsWithCompare(CompareFunc compare, int col, bool ascending, GridLParam data)
{
    ClearSelection();
    SetFocusCell(-1, -1);
    return SortRowRangeWithCompare(compare, col, ascending, data, m_fixedRowCount, -1);
}

bool CGridCtrl::SortRowRangeWithCompare(CompareFunc compare, int col, bool ascending, GridLParam data, int low,
                                        int high)
{
    if (!compare)
        return false;
    // Sorts by the user value of the cells in `col`; the text shown plays no part. The caller's
    // `data` goes unchanged to each compare call as the third argument.
    auto key = [this, col](int row) { return GetItemData(row, col); };
    auto cmp = [compare, data](GridLParam a, GridLParam b) { return compare(a, b, data); };
    auto swapRows = [this](int a, int b) {
        for (int c = 0; c < m_colCount; ++c) {
            CGridItem* t = GetCell(a, c);
            SetCell(a, c, GetCell(b, c));
            SetCell(b, c, t);
        }
        std::swap(m_rowHeights[std::size_t(a)], m_rowHeights[std::size_t(b)]);
    };
    return sortRows(*this, col, ascending, low, high, key, cmp, swapRows);
}

// ---------------------------------------------------------------- text files

bool CGridCtrl::Save(const QString& path)
{
    QFile file(path);
    // Opening already empties an existing file. If a later write fails, the result is false and
    // the file holds only what was written up to then.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        plat::requestNotice("Cannot open the file " + path.toStdString() + ": " + file.errorString().toStdString(),
                            plat::MB_OK, 0);
        return false;
    }
    // Starts at row 0, headings included, because Load takes the first record as the column
    // headings.
    for (int r = 0; r < m_rowCount; ++r) {
        std::vector<std::string> fields;
        for (int c = 0; c < m_colCount; ++c)
            fields.push_back(GetItemText(r, c).toStdString());
        // CR LF, as the files were always written.
        const std::string line = gridtext::JoinRecord(fields) + "\r\n";
        if (file.write(line.data(), qint64(line.size())) != qint64(line.size()))
            return false;
    }
    // Writes are buffered, so an error such as a full disk may show up only at the flush.
    return file.flush();
}

bool CGridCtrl::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        plat::requestNotice("Cannot open the file " + path.toStdString() + ": " + file.errorString().toStdString(),
                            plat::MB_OK, 0);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The file is read in full before the grid is cleared, so a failed open or read leaves the old
    // contents in place.
    if (file.error() != QFileDevice::NoError)
        return false;
    const auto records = gridtext::ParseRecords(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    DeleteAllItems();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& fields = records[i];
        // The first record makes the columns and each later one a row. Records (Name, Speed) and
        // (A, 5) give two columns, then a row with A in column 0 and 5 in column 1.
        if (i == 0) {
            for (const auto& f : fields)
                InsertColumn(QString::fromStdString(f), DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
            continue;
        }
        // The first field becomes the row's heading, which relies on a record having at least one
        // field.
        const int row = InsertRow(QString::fromStdString(fields.front()), -1);
        // Fields beyond the number of headings are dropped, and a short record leaves the
        // remaining cells of its row without text from the file.
        for (std::size_t c = 1; c < fields.size() && int(c) < m_colCount; ++c)
            SetItemText(row, int(c), QString::fromStdString(fields[c]));
    }
    // Comes last, when all the text that the widths are to fit is in place.
    AutoSizeColumns();
    return true;
}
