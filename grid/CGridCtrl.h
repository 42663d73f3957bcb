/*
 * Keeps a table of cell pointers with row heights, column widths, one focus cell and a map of
 * selected cells, and offers the operations that read and change them. An edit runs from
 * BeginCellEdit through CreateCellEditor to the editor widget, and comes back through
 * OnEditorNotify, OnEditorDone and EndCellEdit to SetItemText. Cut, paste, drag and drop and
 * loading write through the same cell methods, so a derived class can change their effect by
 * overriding the virtual ones. The Qt window is optional and is held by a guarded pointer, which
 * code must test before using it. Rows and columns count from 0, with the headings included.
 */
#pragma once
// A table of text cells with fixed heading rows and columns: the machine-preset
// list. The grid is a model and controller that works without a window (cells,
// shape, focus and selection, the mouse-mode machine, keys, notifications, the
// clipboard text, sorting, comma-separated files, print layout); GridWindow gives
// it a Qt window for painting, scrolling and input. The On... handlers take the
// events in client pixels, so tests drive the grid exactly as the window does.

#include "grid/CGridItem.h"
#include "grid/GridCellRange.h"
#include "grid/GridDefs.h"
#include "grid/GridOwner.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CGridDropTarget;
class CTitleTip;
class GridWindow;
class QMimeData;
class QPainter;
class QPixmap;
class QPrinter;


// What the print job hands to the print steps (the framework's print info).
struct GridPrintInfo {
    // A fresh record describes a job of one page: first, last and current page are all 1.
    int minPage = 1;
    int maxPage = 1;
    int curPage = 1;
    QRect drawRect; // in logical units of the page
};

// One item of the grid's popup menu.
struct GridPopupItem {
    // An id of 0 cannot be told apart from no choice, because a PopupRunner returns 0 when nothing
    // was picked.
    unsigned id = 0;
    QString text;
};

// The system colours the grid starts from and follows while they are unchanged.
struct GridSystemColours {
    // These defaults are plain constants and are not read from the desktop. OnSysColorChange
    // receives the current colours in the same kind of record.
    COLORREF windowText = grid::RGB(0, 0, 0);
    COLORREF window = grid::RGB(255, 255, 255);
    COLORREF btnFace = grid::RGB(240, 240, 240);
    COLORREF btnShadow = grid::RGB(160, 160, 160);
};

class CGridCtrl {
public:
    // Shows the popup at a screen point and gives back the chosen command (0: none).
    using PopupRunner = std::function<unsigned(const std::vector<GridPopupItem>&, QPoint)>;
    // Cell user-value compare of SortRowsWithCompare (list-view callback convention).
    using CompareFunc = int (*)(GridLParam, GridLParam, GridLParam);

    // With the default arguments the grid has 0 rows and 0 columns, so IsValidCell fails for every
    // index until rows and columns are added.
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    // Defined out of line because CTitleTip and CGridDropTarget are only declared here: the
    // unique_ptr members need the complete types at the point where they are destroyed.
    virtual ~CGridCtrl();
    // A member-wise copy would leave two grids holding the same raw cell pointers in m_rows, so
    // copying is ruled out.
    CGridCtrl(const CGridCtrl&) = delete;
    CGridCtrl& operator=(const CGridCtrl&) = delete;
    // The object comes from plain new and the grid keeps no record of it, so the caller has to
    // delete it.
    static CGridCtrl* CreateObject() { return new CGridCtrl(); }
    // Qt needs no window class; kept for callers that register it first.
    static bool RegisterWindowClass() { return true; }

    // ---- window ----
    bool Create(const QRect& rect, QWidget* parent, int id, unsigned style = 0);
    // Takes the place of a template control (its geometry, id and parent); the
    // placeholder is hidden.
    bool SubclassWindow(QWidget* placeholder);
    bool IsWindow() const;
    GridWindow* GetWindow() const;
    // Only records the number; an existing window is not told about it here.
    void SetDlgCtrlID(int id) { m_ctrlId = id; }
    int GetDlgCtrlID() const { return m_ctrlId; }
    // The pointer is kept raw and the grid does not own it. It must stay valid until another owner
    // or null is set.
    void SetOwner(GridOwner* owner) { m_owner = owner; }
    GridOwner* GetOwner() const { return m_owner; }
    // The client area; the window keeps it up to date. Without a window a test
    // may set it.
    QRect GetClientRect() const { return QRect(QPoint(0, 0), m_clientSize); }
    // Stores the size and nothing else: no scroll range is worked out again and nothing is
    // repainted by this call.
    void SetClientSize(QSize size) { m_clientSize = size; }
    void SetPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }
    // The popup's language: the program's language flag g_chineseUi.
    static bool IsChineseUi();
    void SetRedraw(bool allow, bool resetScrollBars = false);

    // ---- shape ----
    int GetRowCount() const { return m_rowCount; }
    int GetColumnCount() const { return m_colCount; }
    // Heading rows are part of GetRowCount. With 10 rows of which 1 is fixed, row 0 is the heading
    // and the data rows are 1 to 9.
    int GetFixedRowCount() const { return m_fixedRowCount; }
    int GetFixedColumnCount() const { return m_fixedColCount; }
    bool SetRowCount(int n);
    bool SetColumnCount(int n);
    bool SetFixedRowCount(int n);
    bool SetFixedColumnCount(int n);
    // Load calls this once for each field of the first record with col at -1 and later writes
    // field c into column c, so it depends on -1 adding the column at the end.
    int InsertColumn(const QString& heading, unsigned format = grid::DT_CENTER | grid::DT_VCENTER | grid::DT_SINGLELINE,
                     int col = -1);
    // Load uses the returned value as the row index for the remaining fields of the record, so it
    // must be the place where the row really went.
    int InsertRow(const QString& heading, int row = -1);
    bool DeleteColumn(int col);
    bool DeleteRow(int row);
    bool DeleteNonFixedRows();
    bool DeleteAllItems();
    // The result can be null, and the copy, cut and paste code tests it before touching the cell.
    CGridItem* GetCell(int row, int col) const;
    // Must not free the cell it replaces. The sorts exchange two rows with a pair of calls, and
    // the pointer overwritten by the first call is stored again by the second.
    bool SetCell(int row, int col, CGridItem* cell);

    // Heading cells count as valid too; use IsCellFixed to tell them apart from data cells.
    bool IsValidCell(int row, int col) const { return row >= 0 && row < m_rowCount && col >= 0 && col < m_colCount; }
    bool IsValidCellId(const GridCellId& c) const { return IsValidCell(c.row, c.col); }
    bool IsValidRange(const GridCellRange& r) const;
    // For an empty grid this gives (0, 0, -1, -1), a range whose end lies before its start.
    GridCellRange GetCellRange() const { return {0, 0, m_rowCount - 1, m_colCount - 1}; }
    // One matching index is enough, so the corner cells are fixed as well. There is no bounds
    // check: row -1 counts as fixed even without heading rows, since -1 < 0.
    bool IsCellFixed(int row, int col) const { return row < m_fixedRowCount || col < m_fixedColCount; }
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool flag);
    bool IsCellEditable(int row, int col) const;
    bool IsCellEditableId(const GridCellId& c) const { return IsCellEditable(c.row, c.col); }

    // ---- cell attributes ----
    virtual bool SetItem(const GridItemRecord* item);
    bool GetItem(GridItemRecord* item) const;
    // Finished edits, pasted text and the data fields of a loaded file all arrive through this
    // method, so an override sees each of them.
    virtual bool SetItemText(int row, int col, const QString& text);
    // Text sorting, Save, the clipboard copy and the in-place editor all read through this method.
    // An override that formats the text therefore also changes the sort order and the saved file.
    virtual QString GetItemText(int row, int col) const;
    bool SetItemText2(int row, int col, const QString& text);
    QString GetItemText2(int row, int col) const;
    // The grid gives the value no meaning of its own; SortRowRangeWithCompare hands it to the
    // compare callback as the sort key.
    bool SetItemData(int row, int col, GridLParam data);
    GridLParam GetItemData(int row, int col) const;
    bool SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    // Writes the whole set of state bits. To change one bit, read the old state first, as the drag
    // handlers do when they add or remove CellDropHilited; otherwise the other bits, such as
    // CellSelected, are lost.
    bool SetItemState(int row, int col, unsigned state);
    unsigned GetItemState(int row, int col) const;
    bool SetItemFormat(int row, int col, unsigned format);
    unsigned GetItemFormat(int row, int col) const;
    bool SetItemBkColor(int row, int col, COLORREF c);
    COLORREF GetItemBkColor(int row, int col) const;
    bool SetItemTextColor(int row, int col, COLORREF c);
    COLORREF GetItemTextColor(int row, int col) const;
    bool SetItemFont(int row, int col, const QFont& font);
    const QFont* GetItemFont(int row, int col) const;

    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetTotalWidth() const;
    int GetTotalHeight() const;
    int GetFixedColumnsWidth() const;
    int GetFixedRowsHeight() const;

    void SetModified(bool flag = true, int row = -1, int col = -1);
    bool GetModified(int row = -1, int col = -1) const;
    GridCellId FindNextCell(GridCellId cell, unsigned flags) const;

    // ---- colours, lines, flags ----
    void SetTextColor(COLORREF c) { m_textColor = c; }
    COLORREF GetTextColor() const { return m_textColor; }
    // Like the other colour setters, this stores the value without asking for a repaint. A caller
    // that wants to see it at once has to call Invalidate.
    void SetTextBkColor(COLORREF c) { m_textBkColor = c; }
    COLORREF GetTextBkColor() const { return m_textBkColor; }
    void SetBkColor(COLORREF c) { m_bkColor = c; }
    COLORREF GetBkColor() const { return m_bkColor; }
    void SetFixedTextColor(COLORREF c) { m_fixedTextColor = c; }
    COLORREF GetFixedTextColor() const { return m_fixedTextColor; }
    void SetFixedBkColor(COLORREF c) { m_fixedBkColor = c; }
    COLORREF GetFixedBkColor() const { return m_fixedBkColor; }
    void SetGridLineColour(COLORREF c) { m_gridLineColor = c; }
    COLORREF GetGridLineColour() const { return m_gridLineColor; }
    // Fill of selected cells (the system highlight unless a dialog picks its own).
    void SetHighlightColour(COLORREF c) { m_highlightColor = c; }
    COLORREF GetHighlightColour() const { return m_highlightColor; }
    void SetGridLines(int lines) { m_gridLines = lines; }
    int GetGridLines() const { return m_gridLines; }
    void SetListMode(bool on) { m_listMode = on; }
    bool GetListModeFlag() const { return m_listMode; }
    void SetRowSelectFlag(bool on) { m_singleRowSelect = on; }
    bool GetRowSelectFlag() const { return m_singleRowSelect; }
    void SetRowResize(bool on) { m_rowResizeAllowed = on; }
    bool GetRowResize() const { return m_rowResizeAllowed; }
    void SetColumnResize(bool on) { m_colResizeAllowed = on; }
    // Turning selection off does not empty m_selectedCells; call ClearSelection as well if the
    // present selection should go. The flag also decides whether Select All is offered.
    void EnableSelection(bool on) { m_selectionEnabled = on; }
    bool IsSelectable() const { return m_selectionEnabled; }
    // OnBeginDrag, OnDragEnter, OnDragOver and OnDrop each test this flag, so switching it off in
    // the middle of a drag makes the next step refuse.
    void EnableDragAndDrop(bool on) { m_dragDropAllowed = on; }
    void SetHeaderSort(bool on) { m_sortOnHeaderClick = on; }
    void SetHandleTabKey(bool on) { m_handleTabKey = on; }
    void SetDoubleBuffering(bool on) { m_doubleBuffer = on; }
    bool GetDoubleBuffering() const { return m_doubleBuffer; }
    void EnableTitleTips(bool on) { m_titleTips = on; }
    bool GetTitleTips() const { return m_titleTips; }
    int GetMargin() const { return m_margin; }
    int GetDefaultRowHeight() const { return m_defaultRowHeight; }
    int GetDefaultColWidth() const { return m_defaultColWidth; }
    int GetMouseMode() const { return m_mouseMode; }
    int GetWheelLines() const { return m_wheelLines; }
    // Refers to the grid's own list; take a copy if it has to outlast the grid or a change of the
    // menu.
    const std::vector<GridPopupItem>& GetPopupMenu() const { return m_popupMenu; }
    // The grid keeps ownership, so the caller must not delete the pointer. The same goes for
    // GetDropTarget.
    CTitleTip* GetTitleTip() const { return m_titleTip.get(); }
    CGridDropTarget* GetDropTarget() const { return m_dropTarget.get(); }
    // Becomes null by itself once the editor widget has been destroyed, so test it on each use.
    QWidget* GetCellEditor() const { return m_editor.data(); }

    // ---- fonts and system colours (WM_SETFONT, WM_GETFONT, WM_SYSCOLORCHANGE) ----
    void OnSetFont(const QFont& font);
    QFont GetFont() const { return m_font; }
    void OnSysColorChange(const GridSystemColours& now);

    // ---- painting ----
    virtual void OnDraw(QPainter* dc, const QRect& clip);
    virtual bool DrawFixedCell(QPainter* dc, int row, int col, QRect rect, bool erase = false);
    // Draw inside `rect`, not at the cell's place in the window: MakeDragImage calls this with a
    // rectangle moved to (0, 0) and a painter on a small pixmap.
    virtual bool DrawCell(QPainter* dc, int row, int col, QRect rect, bool erase = false);
    bool RedrawCell(int row, int col, QPainter* dc = nullptr);
    bool RedrawCellId(const GridCellId& c, QPainter* dc = nullptr) { return RedrawCell(c.row, c.col, dc); }
    bool RedrawRow(int row);
    bool RedrawColumn(int col);
    bool InvalidateCell(const GridCellId& c);
    bool InvalidateRange(const GridCellRange& r);
    void Invalidate();
    void InvalidateRect(const QRect& r);

    // ---- focus and selection ----
    GridCellId SetFocusCell(int row, int col) { return SetFocusCellId(GridCellId(row, col)); }
    // The sorts pass (-1, -1), which is no valid cell, to drop the focus before rows change
    // places.
    GridCellId SetFocusCellId(GridCellId cell);
    GridCellId GetFocusCell() const { return m_focusCell; }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool redrawNow = false);
    void SetSelectedRangeOf(const GridCellRange& r, bool redrawNow = false)
    {
        SetSelectedRange(r.GetMinRow(), r.GetMinCol(), r.GetMaxRow(), r.GetMaxCol(), redrawNow);
    }
    // The range may also enclose cells that are not selected, which is why the copy code tests
    // CellSelected for each cell inside it.
    GridCellRange GetSelectedCellRange() const;
    // Counts cells, not rows: two rows with five selected cells each give 10.
    int GetSelectedCount() const { return int(m_selectedCells.size()); }
    bool IsCellSelected(int row, int col) const;
    void SelectAllCells();
    void SelectColumns(GridCellId cell);
    void SelectRows(GridCellId cell);
    void SelectCells(GridCellId cell);
    void OnSelecting(const GridCellId& cell);
    void ClearSelection();
    GridCellId GetRightClickCell() const { return m_rightClickCell; }
    virtual void OnHeaderRowClick(GridCellId cell);
    virtual void OnHeaderColumnClick(GridCellId cell);
    bool IsOverRowDivider(QPoint pt) const;
    bool IsOverColumnDivider(QPoint pt) const;
    // The editing, paste, cut and drag code ignores the result, so an owner cannot refuse one of
    // these actions through its return value.
    plat::LParam SendMessageToParent(int row, int col, int code) const;

    // ---- input (flags: grid::MK_SHIFT | grid::MK_CONTROL) ----
    void OnLButtonDown(unsigned flags, QPoint pt);
    void OnLButtonUp(unsigned flags, QPoint pt);
    void OnLButtonDblClk(unsigned flags, QPoint pt);
    void OnRButtonDown(unsigned flags, QPoint pt);
    void OnMouseMove(unsigned, QPoint) {}
    // Returns whether the key was handled (false: default handling).
    bool OnKeyDown(int vk, unsigned flags = 0);
    void OnChar(int ch, unsigned flags = 0);
    // Ctrl+Tab is not claimed even with the flag on, which leaves a key for moving out of the
    // grid.
    bool WantsTab(unsigned flags = 0) const { return m_handleTabKey && !(flags & grid::MK_CONTROL); }
    void OnCaptureChanged();
    void OnTimer(int id, QPoint cursor);

    // ---- editing ----
    virtual void BeginCellEdit(int row, int col, int firstChar);
    // An override can supply another kind of editor, or return null for none. The grid remembers
    // the widget only through a QPointer, and expects it to report back by OnEditorNotify.
    virtual QWidget* CreateCellEditor(const QRect& rect, unsigned style, int id, int row, int col,
                                      const QString& text, int firstChar);
    virtual void EndCellEdit(int row, int col, const QString& text);
    // WM_NOTIFY from an in-place editor; the grid acts on code LVN_ENDLABELEDIT
    // from control kInPlaceEditId.
    plat::LParam OnEditorNotify(const GridEditNotify& nm);
    void OnEditorDone(const GridEditNotify& nm);

    // ---- clipboard ----
    // The clipboard text of the selection ("" and false when nothing is selected).
    bool CopySelectionText(std::string& out) const;
    // Gives null when there is no valid selection. The caller owns the result until it hands it to
    // the clipboard or to a drag.
    virtual std::unique_ptr<QMimeData> CopySelectionToDataSource() const;
    virtual bool PasteFromDataObject(GridCellId cell, const QMimeData* data);
    bool PasteFromText(GridCellId cell, const std::string& text);
    virtual void CutSelection();
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    bool OnUpdateEditCut() const;
    bool OnUpdateEditCopy() const;
    bool OnUpdateEditPaste() const;
    bool OnUpdateEditSelectAll() const { return m_selectionEnabled; }

    // ---- drag and drop ----
    void OnBeginDrag();
    virtual std::unique_ptr<QPixmap> MakeDragImage(QPoint* hotSpot);
    grid::DropEffect OnDragEnter(const QMimeData* data, unsigned keyState, QPoint pt);
    grid::DropEffect OnDragOver(const QMimeData* data, unsigned keyState, QPoint pt);
    void OnDragLeave();
    // The effect and the point are not used; the target is the cell that the last OnDragEnter or
    // OnDragOver recorded.
    bool OnDrop(const QMimeData* data, grid::DropEffect effect, QPoint pt);

    // ---- sorting ----
    bool SortRowsByText(int col, bool ascending);
    // Both ends are included, and a `high` of -1 stands for the last row. The selection and the
    // focus are left as they are, unlike in SortRowsByText.
    bool SortRowRangeByText(int col, bool ascending, int low, int high = -1);
    bool SortRowsWithCompare(CompareFunc compare, int col, bool ascending, GridLParam data);
    bool SortRowRangeWithCompare(CompareFunc compare, int col, bool ascending, GridLParam data, int low, int high = -1);

    // ---- text files ----
    bool Save(const QString& path);
    bool Load(const QString& path);

    // ---- printing ----
    // The print dialog, then the job. Nothing of the program calls it.
    void Print();
    // The job on a printer that is set up already (a PDF file in the tests).
    bool PrintTo(QPrinter& printer);
    virtual void OnBeginPrinting(QPainter* dc, GridPrintInfo* info);
    virtual void OnPrint(QPainter* dc, GridPrintInfo* info);
    virtual void OnEndPrinting(QPainter* dc, GridPrintInfo* info);
    virtual void PrintColumnHeadings(QPainter* dc, GridPrintInfo* info);
    virtual void PrintHeader(QPainter* dc, GridPrintInfo* info);
    virtual void PrintFooter(QPainter* dc, GridPrintInfo* info);
    int GetPrintPageHeight() const { return m_printPageHeight; }
    QSize GetPrintCharSize() const { return m_printCharSize; }

    // ---- geometry ----
    bool GetCellOrigin(int row, int col, QPoint* p) const;
    bool GetCellOriginId(const GridCellId& c, QPoint* p) const { return GetCellOrigin(c.row, c.col, p); }
    bool GetCellRect(int row, int col, QRect* r) const;
    bool GetCellRectId(const GridCellId& c, QRect* r) const { return GetCellRect(c.row, c.col, r); }
    bool GetTextRect(int row, int col, QRect* r) const;
    bool GetTextRectId(const GridCellId& c, QRect* r) const { return GetTextRect(c.row, c.col, r); }
    bool GetCellRangeRect(const GridCellRange& range, QRect* r) const;
    // The drag handlers pass false for `allowFixed`, as a heading is not wanted as a drop target.
    GridCellId GetCellFromPoint(QPoint pt, bool allowFixed = true) const;
    GridCellId GetFirstScrolledCell() const;
    GridCellRange GetVisibleCellRange(QRect* rect = nullptr) const;
    GridCellRange GetFullyVisibleCellRange() const;
    bool IsCellVisible(int row, int col) const;
    bool IsCellVisibleId(const GridCellId& c) const { return IsCellVisible(c.row, c.col); }
    QSize GetTextExtent(const QString& text, bool semibold = false) const;
    virtual QSize GetCellExtent(int row, int col, QPainter* dc = nullptr) const;

    // ---- scrolling and sizing ----
    void UpdateScrollBars();
    int GetScrollPosition(int bar, bool track = false) const;
    void SetScrollPosition(int bar, int pos, bool redraw = true);
    // A value other than SB_HORZ is treated as the vertical bar; there is no error result.
    // GetScrollPage follows the same rule.
    int GetScrollMax(int bar) const { return bar == grid::SB_HORZ ? m_hScrollMax : m_vScrollMax; }
    int GetScrollPage(int bar) const { return bar == grid::SB_HORZ ? m_hPage : m_vPage; }
    void OnHScroll(int code, int trackPos = 0);
    void OnVScroll(int code, int trackPos = 0);
    void OnMouseWheel(int delta);
    void EnsureVisible(int row, int col);
    void EnsureCellVisible(const GridCellId& c) { EnsureVisible(c.row, c.col); }
    bool AutoSizeColumn(int col);
    bool AutoSizeRow(int row);
    void AutoSizeColumns();
    void AutoSizeRows();
    void AutoSize();
    void StretchColumnsToClient();
    void StretchRowsToClient();
    void StretchToClient();
    int GetMouseScrollLines() const;
    void OnSize(QSize client);

    // The printing flag of the drawing functions (a printer DC).
    bool IsPrinting() const { return m_printing; }

protected:
    // Together with ClearCell this lets a derived grid use its own cell type. CutSelection empties
    // cells through ClearCell and leaves them in the table.
    virtual CGridItem* NewCell(int row, int col);
    virtual void ClearCell(CGridItem* cell, int row, int col);
    // Runs `fn` after the current event has been handled (PostMessage to itself).
    void PostToSelf(std::function<void()> fn);
    void PostCommandToOwner(plat::WParam wParam, plat::LParam lParam);
    void TakeFocus();
    // The 64-bit result has room for both 32-bit indices, so no bits of the row or column need to
    // be dropped.
    static unsigned long long SelectionKey(int row, int col);
    void RedrawFocusHeadings(const GridCellId& cell, bool colChanged, bool rowChanged);
    void MarkFocused(const GridCellId& cell);
    bool RunKeyMove(int vk, unsigned flags, bool* handled);
    void ScrollBy(int bar, int code, int trackPos);
    void BuildPopupMenu();
    void PrintGridLines(QPainter* dc, const QRect& rect, int row, int col, bool firstRowOfPage, bool headings);

    // The window and the drop target work directly on the protected members, so a change to these
    // members can affect both classes.
    friend class GridWindow;
    friend class CGridDropTarget;

    // Colours.
    COLORREF m_textColor;
    COLORREF m_textBkColor;
    COLORREF m_bkColor;
    COLORREF m_fixedTextColor;
    COLORREF m_fixedBkColor;
    COLORREF m_gridLineColor;
    // GridSystemColours has no highlight entry, so OnSysColorChange gets no new value for this
    // one; it is changed with SetHighlightColour.
    COLORREF m_highlightColor = grid::RGB(0, 120, 215);
    GridSystemColours m_sys;

    int m_gridLines = grid::GridLinesBoth;
    // The master switch for user changes: cut, the paste command and OnDragEnter stop at once when
    // it is false. Paste and BeginCellEdit also ask IsCellEditable for the single cell.
    bool m_editable = true;
    bool m_modified = false;
    bool m_dragDropAllowed = false;
    bool m_listMode = false;
    bool m_singleRowSelect = false;
    bool m_drawAllowed = true;
    bool m_selectionEnabled = true;
    bool m_sortOnHeaderClick = true;
    bool m_handleTabKey = true;
    bool m_doubleBuffer = true;
    bool m_titleTips = true;
    std::vector<GridPopupItem> m_popupMenu;

    int m_rowCount = 0;
    int m_fixedRowCount = 0;
    int m_colCount = 0;
    int m_fixedColCount = 0;
    // Indexed by row. The sorts swap these entries along with the cells, so a tall row keeps its
    // height at its new place.
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_margin = 0;
    int m_defaultColWidth = 30;
    int m_defaultRowHeight = 10;
    int m_vScrollMax = 0;
    int m_hScrollMax = 0;
    int m_hScrollPos = 0;
    int m_vScrollPos = 0;
    int m_hPage = 0;
    int m_vPage = 0;
    int m_trackPos = 0;
    QFont m_logFont;
    QFont m_printerFont;
    QFont m_font;
    // Raw pointers, so sorting moves cells between rows without copying them. Each pointer must
    // stay in exactly one slot once an operation has finished.
    std::vector<std::vector<CGridItem*>> m_rows;

    // OnBeginDrag sets MouseDragging for as long as the drag lasts and then returns to MouseIdle;
    // an accepted drop on this grid sets MouseIdle too.
    int m_mouseMode = grid::MouseIdle;
    QPoint m_downPoint;
    // The focus cell may be invalid, for example after a sort, so check it with IsValidCellId
    // before using it as an index.
    GridCellId m_downCell, m_selectionStart, m_rightClickCell, m_focusCell;
    int m_timerId = 0;
    int m_timerInterval = grid::kAutoScrollInterval;
    int m_resizeCaptureRange = 3;
    bool m_rowResizeAllowed = true;
    bool m_colResizeAllowed = true;
    int m_wheelLines = grid::kDefaultWheelLines;
    // Keyed by (row, col) in full: the selection map never mixes up two cells.
    std::map<unsigned long long, GridCellId> m_selectedCells, m_prevSelectedCells;
    std::unique_ptr<CTitleTip> m_titleTip;
    // The cell that carries the drop highlight. The handlers take the highlight off the old cell
    // before they mark a new one, and OnDrop pastes here.
    GridCellId m_lastDragOverCell;
    std::unique_ptr<CGridDropTarget> m_dropTarget;
    QSize m_printCharSize;
    int m_printPageHeight = 0;
    QSize m_printLogicalSize;
    QSize m_printPaperSize;
    bool m_sortAscending = true;
    int m_sortColumn = -1;

    bool m_printing = false;
    bool m_capture = false;
    int m_ctrlId = 0;
    QSize m_clientSize;
    GridOwner* m_owner = nullptr;
    PopupRunner m_popupRunner;
    // Turns null when the Qt window is destroyed, which may happen before the grid itself goes
    // away.
    QPointer<GridWindow> m_window;
    QPointer<QWidget> m_editor;
    // As the last member it is destroyed first, while the members a queued call might use still
    // exist.
    QObject m_postContext; // queued calls die with the grid
};
